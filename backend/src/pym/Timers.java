package pym;

import static pym.Dispatcher.define;

import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.TimeUnit;

/** Timers that tick at their delay; each tick is an event held for the program. */
final class Timers {
    private static final class Timer {
        final String id;
        final long delayMicros;
        ScheduledFuture<?> running;

        Timer(String id, double delay) {
            this.id = id;
            this.delayMicros = Math.max(1000, (long) (delay * 1000));
        }
    }

    private static final Map<String, Timer> TIMERS = new ConcurrentHashMap<>();
    private static ScheduledExecutorService clock;

    private Timers() {}

    private static synchronized ScheduledExecutorService clock() {
        if (clock == null) {
            clock = Executors.newSingleThreadScheduledExecutor(r -> {
                Thread t = new Thread(r, "timers");
                t.setDaemon(true);
                return t;
            });
        }
        return clock;
    }

    static void install() {
        define("GTimer.create", "ID", 0, r -> {
            double delay = r.real(1);
            if (!(delay >= 0)) {
                throw new Failure("the delay must not be negative");
            }
            stop(TIMERS.put(r.id(0), new Timer(r.id(0), delay)));
            return null;
        });
        define("GTimer.deleteTimer", "I", 0, r -> {
            stop(TIMERS.remove(r.id(0)));
            return null;
        });
        define("GTimer.startTimer", "I", 0, r -> {
            Timer t = timer(r.id(0));
            if (t.running == null) {
                t.running = clock().scheduleAtFixedRate(
                        () -> EventHub.hold(EventHub.simple("timerTicked", t.id)),
                        t.delayMicros, t.delayMicros, TimeUnit.MICROSECONDS);
            }
            return null;
        });
        define("GTimer.stopTimer", "I", 0, r -> {
            stop(timer(r.id(0)));
            return null;
        });
    }

    private static Timer timer(String id) throws Failure {
        Timer t = TIMERS.get(id);
        if (t == null) {
            throw new Failure("no timer with id \"" + id + "\"");
        }
        return t;
    }

    private static void stop(Timer t) {
        if (t != null && t.running != null) {
            t.running.cancel(false);
            t.running = null;
        }
    }
}
