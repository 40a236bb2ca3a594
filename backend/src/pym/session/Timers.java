package pym.session;

import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.ThreadFactory;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicLong;
import pym.wire.EventHub;
import pym.wire.Failure;
import pym.wire.LockOrder;
import pym.wire.Request;
import pym.wire.RequestType;
import pym.wire.Wire;

/**
 * A session's timers, which tick at their delay; each tick is an event held for the program.
 * Also the program's pauses, and whether they are waited out: they let the user see a flash
 * or the last picture before the windows close, so a session whose pictures nobody sees (a
 * piped one) answers them at once. The program sends the same pauses either way; only their
 * timing differs.
 */
public final class Timers {
    /** The requests of timers and pauses. */
    enum Requests implements RequestType<Session> {
        CREATE("GTimer.create", "ID", 0),
        DELETE("GTimer.deleteTimer", "I", 0),
        START("GTimer.startTimer", "I", 0),
        STOP("GTimer.stopTimer", "I", 0),
        PAUSE("GTimer.pause", "D", WAITS | MAY_BLOCK);

        private final Form form;

        Requests(String name, String kinds, int flags) {
            form = new Form(name, kinds, flags);
        }

        @Override
        public Form form() {
            return form;
        }

        @Override
        public boolean answersAtOnce(Session s, Request r) {
            return r.real(0) <= 100;
        }

        @Override
        public String handle(Session s, Request r) throws Failure, InterruptedException {
            Timers t = s.timers;
            return switch (this) {
                case CREATE -> {
                    double delay = r.real(1);
                    if (!(delay >= 0)) {
                        throw new Failure("the delay must not be negative");
                    }
                    t.stop(t.timers.put(r.id(0), new Timer(r.id(0), delay)));
                    yield null;
                }
                case DELETE -> {
                    t.stop(t.timers.remove(r.id(0)));
                    yield null;
                }
                case START -> {
                    t.start(t.timer(r.id(0)));
                    yield null;
                }
                case STOP -> {
                    t.stop(t.timer(r.id(0)));
                    yield null;
                }
                case PAUSE -> {
                    Pauses.pause(s, r.arrived, r.real(0), t.waitsOut());
                    yield "ok";
                }
            };
        }
    }

    private static final class Timer {
        final String id;
        final long delayMicros;
        /** The current run between start and stop; null while the timer is stopped. */
        Run running;

        Timer(String id, double delay) {
            this.id = id;
            this.delayMicros = Math.max(1000, (long) (delay * 1000));
        }
    }

    /**
     * One run of a timer. A tick that the clock thread has already begun when the run is
     * stopped checks the flag under the lock, so once stop has returned no tick of it is held.
     */
    private static final class Run {
        ScheduledFuture<?> future;
        boolean ticking = true;  // guarded by lock
    }

    /** Orders ticks against stops; taken before the event hub's own lock, never after it. */
    final Object lock = new Object();
    private final EventHub events;
    private final LockOrder locks;
    private final Map<String, Timer> timers = new ConcurrentHashMap<>();
    private ScheduledExecutorService clock;
    private volatile boolean pausesSeen = true;
    private final AtomicLong slept = new AtomicLong();
    private final AtomicLong atOnce = new AtomicLong();

    Timers(EventHub events, LockOrder locks) {
        this.events = events;
        this.locks = locks;
    }

    private synchronized ScheduledExecutorService clock() {
        if (clock == null) {
            clock = Executors.newSingleThreadScheduledExecutor(new ThreadFactory() {
                @Override
                public Thread newThread(Runnable r) {
                    Thread t = new Thread(r, "timers");
                    t.setDaemon(true);
                    return t;
                }
            });
        }
        return clock;
    }

    /** From now on pauses are answered at once: nobody sees this session's pictures. */
    public void answerPausesAtOnce() {
        pausesSeen = false;
    }

    /** Whether a pause of a positive length is to be waited out; counts it either way. */
    boolean waitsOut() {
        (pausesSeen ? slept : atOnce).incrementAndGet();
        return pausesSeen;
    }

    /** The pauses so far, for the trace. */
    String pauseCounts() {
        return "pauses: " + slept.get() + " waited out, " + atOnce.get() + " answered at once";
    }

    private void start(Timer t) {
        if (t.running != null) {
            return;
        }
        Run run = new Run();
        run.future = clock().scheduleAtFixedRate(new Runnable() {
            @Override
            public void run() {
                assert locks.mayTake(lock);
                synchronized (lock) {
                    if (run.ticking) {
                        events.hold(EventHub.simple("timerTicked", t.id));
                    }
                }
            }
        }, t.delayMicros, t.delayMicros, TimeUnit.MICROSECONDS);
        t.running = run;
    }

    private Timer timer(String id) throws Failure {
        Timer t = timers.get(id);
        if (t == null) {
            throw new Failure("no timer with id \"" + id + "\"");
        }
        return t;
    }

    /**
     * Stops the timer's run, if any. When this returns, no tick of the timer is held any more
     * and none will be: ticks held but not yet handed out are withdrawn too, since the program
     * has said it wants no more of them.
     */
    private void stop(Timer t) {
        if (t == null || t.running == null) {
            return;
        }
        Run run = t.running;
        t.running = null;
        assert locks.mayTake(lock);
        synchronized (lock) {
            run.ticking = false;
            run.future.cancel(false);
        }
        events.withdraw("timerTicked(" + Wire.quote(t.id) + ", ");
    }
}
