package pym;

import java.io.FileDescriptor;
import java.io.FileInputStream;
import java.io.IOException;
import java.util.ArrayDeque;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeSet;

/**
 * Reads request lines from standard input and carries them out in order. Requests are run on
 * the reading thread, which keeps the round trip short; one that may wait long (a typed line,
 * an event) runs on a worker thread while the reader goes on watching the input, so that the
 * end of the input is noticed at once. Lines that arrive meanwhile wait their turn.
 *
 * <p>So requests never overlap: at any moment at most one runs, on the reading thread or on
 * the worker ("request"), which runs the lines queued behind it before it ends. A request
 * that may wait long runs without Model.LOCK and only reads the model; every other one runs
 * under it. The threads of the back end and what each may touch:
 * <ul>
 * <li>the reading thread and the worker: the model, the windows' pictures (Win), the console,
 *     timers and sounds; Swing only through Gui, which hands the work to the event thread;
 * <li>the event thread (only with a display): every Swing component, painting (which reads
 *     the model without the lock, see Model), and the user's input, which becomes held events
 *     (EventHub.hold) or, for a closed window, an event sent at once;
 * <li>"timers": holds the ticks of running timers;
 * <li>on a terminal: "terminal picture" brings the windows' text pictures to the screen and
 *     the picture's keys and the terminal's resizing move or redraw them, all under Model.LOCK;
 *     "terminal writer" writes what they queued; "line editing" (or, for a plain or piped
 *     console, "terminal" and "piped input") reads typed lines into the console's queue;
 * <li>the end of the back end (Main.finish, on the reading thread, on "last window" or on the
 *     shutdown hook "finish"): writes the transcript and snapshots under Model.LOCK;
 * <li>the warm-up threads: objects of their own only.
 * </ul>
 * Every line to the program, from whichever thread, is written whole by Wire.
 */
final class Dispatcher {
    interface Handler {
        /** Carries out the request; for a waiting request, the result text or null if sent. */
        String handle(Request r) throws Failure, InterruptedException;
    }

    static final int WAITS = 1;
    static final int MAY_BLOCK = 2;

    static final class Entry {
        final String kinds;
        final int flags;
        final Handler handler;

        Entry(String kinds, int flags, Handler handler) {
            this.kinds = kinds;
            this.flags = flags;
            this.handler = handler;
        }

        boolean waits() {
            return (flags & WAITS) != 0;
        }
    }

    private static final Map<String, Entry> TABLE = new HashMap<>();
    /** Guards PENDING and busy, between the reading thread and the worker. */
    private static final Object QUEUE_LOCK = new Object();
    private static final ArrayDeque<byte[]> PENDING = new ArrayDeque<>();
    /** Whether the worker is running a request; lines read meanwhile go to PENDING. */
    private static boolean busy;

    private Dispatcher() {}

    static void define(String name, String kinds, int flags, Handler h) {
        TABLE.put(name, new Entry(kinds, flags, h));
    }

    static boolean known(String name) {
        return TABLE.containsKey(name);
    }

    /** The names of the requests defined so far, in ascending order. */
    static List<String> names() {
        return List.copyOf(new TreeSet<>(TABLE.keySet()));
    }

    /** Reads standard input to its end. */
    static void readInput() {
        LineReader in = new LineReader(new FileInputStream(FileDescriptor.in), 1 << 16);
        try {
            byte[] line;
            while ((line = in.next()) != null) {
                submit(line, in.readAt());
            }
        } catch (IOException e) {
            Wire.warn("reading requests failed: " + e.getMessage());
        }
        synchronized (QUEUE_LOCK) {
            Main.markInputEnded();
            // A request still running ends the back end once it is done.
            while (busy) {
                try {
                    QUEUE_LOCK.wait();
                } catch (InterruptedException e) {
                    break;
                }
            }
        }
        Main.exit();
    }

    private static void submit(byte[] line, long arrived) {
        Trace.note('>', line, line.length);
        synchronized (QUEUE_LOCK) {
            if (busy) {
                PENDING.add(line);
                return;
            }
        }
        dispatch(line, true, arrived);
    }

    /** The entry of a request name, or null for a name the back end does not know. */
    static Entry entry(String name) {
        return TABLE.get(name);
    }

    /**
     * Carries out one line. arrived is when it was read (System.nanoTime()): a pause counts
     * from then, since the line may have waited behind the lines read with it.
     */
    private static void dispatch(byte[] line, boolean onReader, long arrived) {
        String name = Request.nameOf(line);
        if (name.isEmpty()) {
            if (!isBlank(line)) {
                Wire.warn("unusable request line: " + Wire.quote(line));
            }
            return;
        }
        Entry e = TABLE.get(name);
        if (e == null) {
            Wire.warn("unknown request: " + Wire.quote(line));
            return;
        }
        Request r;
        try {
            r = Request.parse(line, name, e.kinds, arrived);
        } catch (Request.Malformed m) {
            if (e.waits()) {
                Wire.result(m.getMessage());
            } else {
                Wire.warn(m.getMessage());
            }
            return;
        }
        boolean blocks = (e.flags & MAY_BLOCK) != 0 && !answersAtOnce(r);
        if (blocks && onReader) {
            synchronized (QUEUE_LOCK) {
                busy = true;
            }
            Thread t = new Thread(() -> work(e, r), "request");
            t.setDaemon(true);
            t.start();
            return;
        }
        run(e, r);
    }

    /** Whether a request that may wait can be answered without waiting long. */
    private static boolean answersAtOnce(Request r) {
        switch (r.name) {
            case "GTimer.pause":
                return r.real(0) <= 100;
            case "PYMConsole.getLine":
                return Main.console.lineReady();
            case "GEvent.getNextEvent":
                return true;
            default:
                return false;
        }
    }

    private static void work(Entry first, Request r) {
        run(first, r);
        while (true) {
            byte[] next;
            synchronized (QUEUE_LOCK) {
                next = PENDING.poll();
                if (next == null) {
                    busy = false;
                    QUEUE_LOCK.notifyAll();
                    return;
                }
            }
            // A line that waited for a slow request counts from when its turn came.
            dispatch(next, false, System.nanoTime());
        }
    }

    private static void run(Entry e, Request r) {
        try {
            String result;
            if ((e.flags & MAY_BLOCK) != 0) {
                result = e.handler.handle(r);
            } else {
                synchronized (Model.LOCK) {
                    result = e.handler.handle(r);
                }
            }
            if (e.waits() && result != null) {
                Wire.result(result);
            }
        } catch (Failure f) {
            String message = r.name + ": " + f.getMessage();
            if (e.waits()) {
                Wire.result(message);
            } else {
                Wire.warn(message);
            }
        } catch (InterruptedException ie) {
            Thread.currentThread().interrupt();
        } catch (RuntimeException | Error x) {
            String message = r.name + ": " + x;
            Wire.warn(message);
            if (e.waits()) {
                Wire.result(message);
            }
        }
    }

    private static boolean isBlank(byte[] line) {
        for (byte b : line) {
            if (b != ' ' && b != '\t') {
                return false;
            }
        }
        return true;
    }
}
