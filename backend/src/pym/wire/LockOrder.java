package pym.wire;

import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/**
 * The order in which a session's locks are taken: where one is taken while another is held,
 * it is in this order and never the other way round, so that no two threads can each wait
 * for a lock the other holds. Every lock that is ever held while another is taken has a rank
 * here (see Rank); a lock that takes no other while it is held (a leaf, listed in the back
 * end's README) needs none, since it cannot be part of a cycle.
 *
 * <p>Where a lock of the order is taken, an assertion asks mayTake first (run with -ea, as
 * the back end's own tests are), which fails when the thread holds a lock that comes later;
 * when the event thread takes the model's lock (a request may hold that lock while it waits
 * for the event thread); and when a signal's handler takes any of them (a handler hands its
 * work on, see signalHandler). A synchronized method cannot ask before its lock is taken, so a
 * ranked lock is taken in a synchronized block.
 */
public final class LockOrder {
    /** The ranks, first to last. */
    public enum Rank {
        /** The model's lock (Model.lock): every request that changes the model runs under it. */
        MODEL,
        /** The end's (Session): the console's last words, the transcript, snapshots, trace. */
        END,
        /** The dispatcher's queue of lines read while a long request runs. */
        QUEUE,
        /** The timers' (Timers.lock): a tick against a stop. */
        TIMERS,
        /** The event hub's (the hub itself): the events held for the program. */
        EVENTS,
        /** A console's own (the console itself): what it writes and reads. */
        CONSOLE,
        /**
         * The wire's: a reply line written whole. A write may wait until the program reads,
         * so none of the terminal's locks below is held then.
         */
        WIRE,
        /** The line reader's output on the terminal, held until it is flushed (Tty.Held). */
        EDITOR,
        /** The terminal's device and the console text kept with it (Tty.lock). */
        TERMINAL,
        /** The terminal writer's queue (Tty), taken for a moment with nothing after it. */
        WRITES
    }

    private static final class Ranked {
        final Rank rank;
        final Object lock;

        Ranked(Rank rank, Object lock) {
            this.rank = rank;
            this.lock = lock;
        }
    }

    private final List<Ranked> locks = new CopyOnWriteArrayList<>();
    /** Set on a thread while it runs a signal's handler (see signalHandler). */
    private final ThreadLocal<String> handlingSignal = new ThreadLocal<>();

    /** Adds a lock of the session at its rank; several may share one. */
    public void add(Rank rank, Object lock) {
        locks.add(new Ranked(rank, lock));
    }

    /** The lock's rank, or null for a lock not in the order. */
    private Rank rankOf(Object lock) {
        for (Ranked r : locks) {
            if (r.lock == lock) {
                return r.rank;
            }
        }
        return null;
    }

    /**
     * True when the current thread may take the lock now: it holds it already, or it holds
     * no lock that comes after it (and is neither the event thread taking the model's lock
     * nor a signal's handler). Fails with an AssertionError naming both otherwise. A lock not
     * in the order may always be taken.
     */
    public boolean mayTake(Object lock) {
        Rank rank = rankOf(lock);
        if (rank == null || Thread.holdsLock(lock)) {
            // Taken again by the thread that holds it: nothing to wait for.
            return true;
        }
        return inOrder(rank);
    }

    /**
     * True when the current thread may wait for another thread that takes the lock (as a
     * wait for the terminal writer, which takes the terminal's lock): it must not hold that
     * lock, nor any that comes after it. Fails with an AssertionError otherwise.
     */
    public boolean mayWaitFor(Object lock) {
        Rank rank = rankOf(lock);
        if (rank == null) {
            return true;
        }
        if (Thread.holdsLock(lock)) {
            throw new AssertionError("a wait for the " + rank + " lock while holding it");
        }
        return inOrder(rank);
    }

    private boolean inOrder(Rank rank) {
        String signal = handlingSignal.get();
        if (signal != null) {
            throw new AssertionError("the " + rank + " lock taken by the handler of " + signal);
        }
        if (rank == Rank.MODEL && java.awt.EventQueue.isDispatchThread()) {
            // A request may hold it while it waits for the event thread.
            throw new AssertionError("the MODEL lock taken on the event thread");
        }
        for (Ranked r : locks) {
            if (r.rank.compareTo(rank) > 0 && Thread.holdsLock(r.lock)) {
                throw new AssertionError("the " + rank + " lock taken while the " + r.rank
                        + " lock is held");
            }
        }
        return true;
    }

    /**
     * The handler of a signal (named as kill names it, or a key's signal), run so that it
     * takes no lock of the order: a handler does no work of its own but hands it on (to the
     * terminal signals thread, or to a thread of its own), so that no signal waits for a lock
     * that a long request holds, and the work of a storm of signals is done in order.
     */
    public Runnable signalHandler(String signal, Runnable handler) {
        return new Runnable() {
            @Override
            public void run() {
                String before = handlingSignal.get();
                handlingSignal.set(signal);
                try {
                    handler.run();
                } finally {
                    handlingSignal.set(before);
                }
            }
        };
    }
}
