package pym.session;

import java.lang.management.ManagementFactory;
import javax.management.JMException;
import javax.management.ObjectName;

/**
 * Gives memory back while the user thinks. The back end's live data is small (a few MB), but
 * the Java machine lets its heap grow with the garbage of a burst of work (a load, a few
 * thousand commands) and keeps it until the next collection, which may not come for the rest
 * of the session. So once a wait for a typed line has lasted IDLE_NANOS after some work (the
 * start, or the commands since the last collection), the heap is collected in full, which
 * also hands its free part back to the system. The warm-up of the request path is let finish
 * first, so that its garbage goes too. A user who types again meanwhile finds the back end as
 * it was: the collection of a small heap takes milliseconds.
 *
 * <p>Its lock is a leaf: nothing else is taken while it is held.
 */
final class IdleCollection {
    /** How long a wait for a typed line lasts before it counts as idle. */
    static final long IDLE_NANOS = 500_000_000L;

    private final long idleNanos;
    private final Runnable collect;
    private final Object lock = new Object();
    /** Whether a wait for a typed line is going on, since when, and which one it is. */
    private boolean waiting;
    private long waitingSince;
    private long waitNumber;
    /** Whether work was done since the last collection (the start counts as work). */
    private boolean worked = true;
    private Thread thread;

    /** Collects the whole heap after IDLE_NANOS of an idle wait. */
    IdleCollection() {
        this(IDLE_NANOS, new FullCollection());
    }

    /** Runs collect once a wait has been idle for idleNanos after some work (for tests). */
    IdleCollection(long idleNanos, Runnable collect) {
        this.idleNanos = idleNanos;
        this.collect = collect;
    }

    /** A wait for a typed line begins. */
    void waitingForLine() {
        synchronized (lock) {
            waiting = true;
            waitingSince = System.nanoTime();
            waitNumber++;
            if (thread == null) {
                thread = new Watcher();
                thread.start();
            }
            lock.notifyAll();
        }
    }

    /** The wait ended: a line came (and with it, work), or the input ended. */
    void lineCame() {
        synchronized (lock) {
            waiting = false;
            worked = true;
        }
    }

    /** Runs on its own daemon thread: sleeps until a wait after work turns idle. */
    private void watch() throws InterruptedException {
        while (true) {
            long number;
            synchronized (lock) {
                while (!(waiting && worked)) {
                    lock.wait();
                }
                long left = waitingSince + idleNanos - System.nanoTime();
                if (left > 0) {
                    lock.wait(left / 1_000_000 + 1);
                    continue;
                }
                number = waitNumber;
            }
            if (Warmup.running()) {
                Thread.sleep(50);
                continue;
            }
            synchronized (lock) {
                // Still the same wait, and nothing typed meanwhile.
                if (!waiting || waitNumber != number) {
                    continue;
                }
                worked = false;
            }
            collect.run();
        }
    }

    private final class Watcher extends Thread {
        Watcher() {
            super("idle collection");
            setDaemon(true);
            setPriority(Thread.MIN_PRIORITY);
        }

        @Override
        public void run() {
            try {
                watch();
            } catch (InterruptedException e) {
                // Only asked for at the end of the process.
            }
        }
    }

    /**
     * A full collection of the heap, then the C library's heap trimmed: the memory that the
     * machine's own threads (its compilers above all) took for a burst of work and freed again
     * stays with the process until it is trimmed. The trimming is the virtual machine's own
     * diagnostic command; where it is missing, only the heap is collected.
     */
    static final class FullCollection implements Runnable {
        private volatile boolean trims = true;

        /** Whether the C library's heap is trimmed too (so far as is known). */
        boolean trims() {
            return trims;
        }

        @Override
        public void run() {
            System.gc();
            if (trims) {
                try {
                    ManagementFactory.getPlatformMBeanServer().invoke(
                            new ObjectName("com.sun.management:type=DiagnosticCommand"),
                            "systemTrimNativeHeap", new Object[] {new String[0]},
                            new String[] {String[].class.getName()});
                } catch (JMException | RuntimeException e) {
                    trims = false;
                }
            }
        }
    }
}
