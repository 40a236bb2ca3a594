package pym;

import static pym.Dispatcher.define;

import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.ThreadFactory;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Timers that tick at their delay; each tick is an event held for the program. Also whether
 * the program's pauses are waited out: they let the user see a flash or the last picture
 * before the windows close, so a session whose pictures nobody sees (a piped one) answers
 * them at once. The program sends the same pauses either way; only their timing differs.
 */
final class Timers {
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
     * stopped checks the flag under LOCK, so once stop has returned no tick of it is held.
     */
    private static final class Run {
        ScheduledFuture<?> future;
        boolean ticking = true;  // guarded by LOCK
    }

    /** Orders ticks against stops; taken before the event hub's own lock, never after it. */
    private static final Object LOCK = new Object();
    private static final Map<String, Timer> TIMERS = new ConcurrentHashMap<>();
    private static ScheduledExecutorService clock;
    private static volatile boolean pausesSeen = true;
    private static final AtomicLong SLEPT = new AtomicLong();
    private static final AtomicLong AT_ONCE = new AtomicLong();

    private Timers() {}

    private static synchronized ScheduledExecutorService clock() {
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
    static void answerPausesAtOnce() {
        pausesSeen = false;
    }

    /** Whether a pause of a positive length is to be waited out; counts it either way. */
    static boolean waitsOut() {
        (pausesSeen ? SLEPT : AT_ONCE).incrementAndGet();
        return pausesSeen;
    }

    /** The pauses so far, for the trace. */
    static String pauseCounts() {
        return "pauses: " + SLEPT.get() + " waited out, " + AT_ONCE.get() + " answered at once";
    }

    static void install() {
        define("GTimer.create", "ID", 0, RUN);
        define("GTimer.deleteTimer", "I", 0, RUN);
        define("GTimer.startTimer", "I", 0, RUN);
        define("GTimer.stopTimer", "I", 0, RUN);
    }

    /** The timer requests; one class for all, as in the catalogue. */
    private static final Dispatcher.Handler RUN = new Dispatcher.Handler() {
        @Override
        public String handle(Request r) throws Failure {
            switch (r.name) {
                case "GTimer.create": {
                    double delay = r.real(1);
                    if (!(delay >= 0)) {
                        throw new Failure("the delay must not be negative");
                    }
                    stop(TIMERS.put(r.id(0), new Timer(r.id(0), delay)));
                    return null;
                }
                case "GTimer.deleteTimer":
                    stop(TIMERS.remove(r.id(0)));
                    return null;
                case "GTimer.startTimer":
                    start(timer(r.id(0)));
                    return null;
                case "GTimer.stopTimer":
                    stop(timer(r.id(0)));
                    return null;
                default:
                    throw new Failure("no handler for " + r.name);
            }
        }
    };

    private static void start(Timer t) {
        if (t.running != null) {
            return;
        }
        Run run = new Run();
        run.future = clock().scheduleAtFixedRate(new Runnable() {
            @Override
            public void run() {
                synchronized (LOCK) {
                    if (run.ticking) {
                        EventHub.hold(EventHub.simple("timerTicked", t.id));
                    }
                }
            }
        }, t.delayMicros, t.delayMicros, TimeUnit.MICROSECONDS);
        t.running = run;
    }

    private static Timer timer(String id) throws Failure {
        Timer t = TIMERS.get(id);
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
    private static void stop(Timer t) {
        if (t == null || t.running == null) {
            return;
        }
        Run run = t.running;
        t.running = null;
        synchronized (LOCK) {
            run.ticking = false;
            run.future.cancel(false);
        }
        EventHub.withdraw("timerTicked(" + Wire.quote(t.id) + ", ");
    }
}
