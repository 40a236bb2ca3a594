package pym.session;

import java.util.concurrent.locks.LockSupport;

/**
 * Waiting until a deadline as exactly as the machine allows: asleep while more than a margin
 * is left, then spinning, since sleeps overshoot and a flashed cell pauses this way hundreds
 * of times in a row. The margin is the machine's, so it is one for the whole process.
 */
public final class Pauses {
    /**
     * How long before a pause's deadline the wait stops sleeping and spins: the sleep's
     * overshoot as measured on this machine (see measureSleepOvershoot), so that the pause
     * ends on time without burning more of a core than that needs. Until the measurement is
     * done, a margin that covers a loaded machine.
     */
    private static volatile long spinMarginNs = 1_200_000L;

    private Pauses() {}

    /**
     * Measures how late a short sleep wakes up and sets the spinning margin to cover all but
     * the worst tenth of those overshoots, plus a little; at least 0.1 ms and at most 1.2 ms.
     */
    static void measureSleepOvershoot() {
        final int samples = 30;
        long[] late = new long[samples];
        for (int i = 0; i < samples; i++) {
            long start = System.nanoTime();
            LockSupport.parkNanos(1_000_000L);
            late[i] = System.nanoTime() - start - 1_000_000L;
        }
        java.util.Arrays.sort(late);
        long margin = late[samples * 9 / 10] + 50_000L;
        spinMarginNs = Math.max(100_000L, Math.min(1_200_000L, margin));
    }

    /**
     * The program's pause of ms milliseconds, counted from start (System.nanoTime() when its
     * request was read, which the program sent it before): first everything changed is put on
     * the screen, so that what the pause is for (a flashed cell) shows for all of it; then the
     * wait, unless the session answers pauses at once.
     */
    static void pause(Session s, long start, double ms, boolean waitsOut)
            throws InterruptedException {
        boolean waits = ms > 0 && !Double.isNaN(ms) && waitsOut;
        long deadline = waits ? start + (long) (Math.min(ms, 1e9) * 1e6) : start;
        s.showPending(deadline);
        if (waits) {
            until(deadline, ms > 100 ? s : null);
        }
    }

    /**
     * Waits until the deadline (System.nanoTime()); stops early when watched says the input
     * has ended (null: never).
     */
    static void until(long deadline, Session watched) throws InterruptedException {
        long left;
        while ((left = deadline - System.nanoTime()) > 0) {
            if (watched != null && watched.inputEnded()) {
                return;
            }
            long margin = spinMarginNs;
            if (left > margin) {
                LockSupport.parkNanos(Math.min(200_000_000L, left - margin));
                if (Thread.interrupted()) {
                    throw new InterruptedException();
                }
            } else {
                Thread.onSpinWait();
            }
        }
    }
}
