package pym;

import java.lang.reflect.InvocationTargetException;
import java.util.concurrent.Callable;
import java.util.concurrent.atomic.AtomicReference;
import javax.swing.SwingUtilities;

/**
 * Whether real windows are shown, and running work on the event thread when they are. With
 * real windows every Swing component is touched on the event thread only; without them no
 * component is ever on a screen, and the work runs on the calling thread (a request thread).
 * call and run wait for the work, and requests call them while they hold Model.LOCK: work
 * handed to the event thread must therefore never wait for that lock.
 */
final class Gui {
    static volatile boolean windowsShown;

    private Gui() {}

    /** Runs the work on the event thread (with real windows) or right here, and waits. */
    static <T> T call(Callable<T> work) throws Failure {
        if (!windowsShown || SwingUtilities.isEventDispatchThread()) {
            try {
                return work.call();
            } catch (Failure | RuntimeException e) {
                throw e;
            } catch (Exception e) {
                throw new Failure(String.valueOf(e.getMessage()));
            }
        }
        AtomicReference<T> result = new AtomicReference<>();
        AtomicReference<Exception> failure = new AtomicReference<>();
        try {
            SwingUtilities.invokeAndWait(() -> {
                try {
                    result.set(work.call());
                } catch (Exception e) {
                    failure.set(e);
                }
            });
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new Failure("interrupted");
        } catch (InvocationTargetException e) {
            throw new Failure(String.valueOf(e.getCause()));
        }
        Exception e = failure.get();
        if (e instanceof Failure) {
            throw (Failure) e;
        }
        if (e instanceof RuntimeException) {
            throw (RuntimeException) e;
        }
        if (e != null) {
            throw new Failure(String.valueOf(e.getMessage()));
        }
        return result.get();
    }

    static void run(Runnable work) {
        try {
            call(() -> {
                work.run();
                return null;
            });
        } catch (Failure e) {
            Wire.warn(e.getMessage());
        }
    }

    /** Runs the work on the event thread later, or right here without real windows. */
    static void later(Runnable work) {
        if (windowsShown) {
            SwingUtilities.invokeLater(work);
        } else {
            work.run();
        }
    }
}
