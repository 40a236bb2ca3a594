package pym.wire;

import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/**
 * The order in which a session's locks are taken: where one is taken while another is held,
 * it is in this order and never the other way round, so that no two threads can each wait
 * for a lock the other holds. From first to last: the model's lock, the end's (Session), the
 * dispatcher's queue, the timers', the event hub's, a console's own, the terminal's (Tty:
 * its write queue, then its device), the wire's. A window's own lock (Win) and the trace's
 * are taken last of all and hold no other.
 *
 * <p>Where a lock of the order is taken, an assertion asks mayTake first (run with -ea, as
 * the back end's own tests are), which fails when the thread holds a lock that comes later,
 * or when the event thread takes the model's lock: a request may hold that lock while it
 * waits for the event thread.
 */
public final class LockOrder {
    /** The ranks, first to last. */
    public enum Rank { MODEL, END, QUEUE, TIMERS, EVENTS, CONSOLE, TERMINAL, WIRE }

    private static final class Ranked {
        final Rank rank;
        final Object lock;

        Ranked(Rank rank, Object lock) {
            this.rank = rank;
            this.lock = lock;
        }
    }

    private final List<Ranked> locks = new CopyOnWriteArrayList<>();

    /** Adds a lock of the session at its rank; several may share one. */
    public void add(Rank rank, Object lock) {
        locks.add(new Ranked(rank, lock));
    }

    /**
     * True when the current thread may take the lock now: it holds it already, or it holds
     * no lock that comes after it. Fails with an AssertionError naming both otherwise. A lock
     * not in the order may always be taken.
     */
    public boolean mayTake(Object lock) {
        Rank rank = null;
        for (Ranked r : locks) {
            if (r.lock == lock) {
                rank = r.rank;
                break;
            }
        }
        if (rank == null || Thread.holdsLock(lock)) {
            // Taken again by the thread that holds it: nothing to wait for.
            return true;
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
}
