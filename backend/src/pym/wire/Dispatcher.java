package pym.wire;

import java.io.IOException;
import java.io.InputStream;
import java.util.ArrayDeque;
import java.util.Map;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.ThreadFactory;

/**
 * Reads a session's request lines and carries them out in order. Requests are run on the
 * reading thread, which keeps the round trip short; one that may wait long (a typed line, an
 * event) runs on the session's request thread while the reader goes on watching the input,
 * so that the end of the input is noticed at once. Lines that arrive meanwhile wait their
 * turn, and the request thread runs them before it takes the next request that waits long.
 *
 * <p>So requests never overlap: at any moment at most one runs, on the reading thread or on
 * the request thread. A request that may wait long runs without the model's lock and only
 * reads the model; every other one runs under it.
 */
public final class Dispatcher<S> {
    /** What the session does when its input has ended, and when it ends. */
    public interface Ends {
        void inputEnded();

        void exit();
    }

    private final S session;
    private final Map<String, ? extends RequestType<S>> table;
    private final Names<RequestType<S>> names;
    private final Object modelLock;
    private final Wire wire;
    private final Ends ends;
    private final LockOrder locks;
    /** Guards pending and busy, between the reading thread and the request thread. */
    private final Object queueLock = new Object();
    private final ArrayDeque<byte[]> pending = new ArrayDeque<>();
    /** Whether the request thread is running a request; lines read meanwhile go to pending. */
    private boolean busy;
    /** Runs the requests that may wait long, one at a time; made when first needed. */
    private ExecutorService requests;

    public Dispatcher(S session, Map<String, ? extends RequestType<S>> table, Object modelLock,
            Wire wire, Ends ends, LockOrder locks) {
        this.session = session;
        this.table = table;
        names = new Names<>(table);
        this.modelLock = modelLock;
        this.wire = wire;
        this.ends = ends;
        this.locks = locks;
    }

    public Object queueLock() {
        return queueLock;
    }

    /** Reads the input to its end, then ends the session once no request runs any more. */
    public void readInput(InputStream input) {
        LineReader in = new LineReader(PollingSource.forRequests(input), 1 << 16, Integer.MAX_VALUE);
        try {
            byte[] line;
            while ((line = in.next()) != null) {
                submit(line, in.readAt());
            }
        } catch (IOException e) {
            wire.warn("reading requests failed: " + e.getMessage());
        }
        assert locks.mayTake(queueLock);
        synchronized (queueLock) {
            ends.inputEnded();
            // A request still running ends the back end once it is done.
            while (busy) {
                try {
                    queueLock.wait();
                } catch (InterruptedException e) {
                    break;
                }
            }
        }
        if (requests != null) {
            requests.shutdown();
        }
        ends.exit();
    }

    /**
     * Carries out one line read at the time given (System.nanoTime()), or queues it behind the
     * request that runs.
     */
    public void submit(byte[] line, long arrived) {
        wire.noteRead(line);
        assert locks.mayTake(queueLock);
        synchronized (queueLock) {
            if (busy) {
                pending.add(line);
                return;
            }
        }
        dispatch(line, true, arrived);
    }

    /**
     * Carries out one line. arrived is when it was read (System.nanoTime()): a pause counts
     * from then, since the line may have waited behind the lines read with it.
     */
    private void dispatch(byte[] line, boolean onReader, long arrived) {
        RequestType<S> type = names.find(line);
        if (type == Names.OTHER) {
            // A name with blanks or control bytes around it.
            String name = Request.nameOf(line);
            if (name.isEmpty()) {
                if (!isBlank(line)) {
                    wire.warn("unusable request line: " + Wire.quote(line));
                }
                return;
            }
            type = table.get(name);
        }
        if (type == null) {
            wire.warn("unknown request: " + Wire.quote(line));
            return;
        }
        RequestType.Form form = type.form();
        String name = form.name;
        Request r;
        try {
            r = Request.parse(line, name, form.kinds, arrived);
        } catch (Request.Malformed m) {
            if (form.waits()) {
                wire.result(m.getMessage());
            } else {
                wire.warn(m.getMessage());
            }
            return;
        }
        if (onReader && form.mayBlock() && !type.answersAtOnce(session, r)) {
            assert locks.mayTake(queueLock);
            synchronized (queueLock) {
                busy = true;
                if (requests == null) {
                    requests = Executors.newSingleThreadExecutor(new RequestThreads());
                }
                requests.execute(new Work(type, r));
            }
            return;
        }
        run(type, r);
    }

    /** The request thread: one at a time, a daemon, so that it never keeps the back end up. */
    private static final class RequestThreads implements ThreadFactory {
        @Override
        public Thread newThread(Runnable r) {
            Thread t = new Thread(r, "request");
            t.setDaemon(true);
            return t;
        }
    }

    /** A request that may wait long, and then the lines queued behind it. */
    private final class Work implements Runnable {
        private final RequestType<S> first;
        private final Request request;

        Work(RequestType<S> first, Request request) {
            this.first = first;
            this.request = request;
        }

        @Override
        public void run() {
            Dispatcher.this.run(first, request);
            while (true) {
                byte[] next;
                assert locks.mayTake(queueLock);
                synchronized (queueLock) {
                    next = pending.poll();
                    if (next == null) {
                        busy = false;
                        queueLock.notifyAll();
                        return;
                    }
                }
                // A line that waited for a slow request counts from when its turn came.
                dispatch(next, false, System.nanoTime());
            }
        }
    }

    private void run(RequestType<S> type, Request r) {
        RequestType.Form form = type.form();
        try {
            String result;
            if (form.mayBlock()) {
                result = type.handle(session, r);
            } else {
                assert locks.mayTake(modelLock);
                synchronized (modelLock) {
                    result = type.handle(session, r);
                }
            }
            if (form.waits() && result != null) {
                wire.result(result);
            }
        } catch (Failure f) {
            String message = r.name + ": " + f.getMessage();
            if (form.waits()) {
                wire.result(message);
            } else {
                wire.warn(message);
            }
        } catch (InterruptedException ie) {
            Thread.currentThread().interrupt();
        } catch (RuntimeException | Error x) {
            String message = r.name + ": " + x;
            wire.warn(message);
            if (form.waits()) {
                wire.result(message);
            }
        }
    }

    /**
     * The requests by the bytes of their names, so that a line's request is found without
     * making a text of its name first: the name is what comes before the first '(' (or the
     * whole line). Only a name without blanks or control bytes at its ends is looked up here;
     * Request.nameOf trims those, and the dispatcher takes that way for them.
     */
    static final class Names<T> {
        /** What find gives for a name that it does not read. */
        static final RequestType<?> OTHER = new RequestType<Object>() {
            @Override
            public RequestType.Form form() {
                return null;
            }

            @Override
            public String handle(Object session, Request r) {
                return null;
            }
        };

        private final byte[][] keys;
        private final Object[] values;
        private final int mask;

        Names(Map<String, ? extends T> table) {
            int size = Integer.highestOneBit(Math.max(4, table.size() * 4) - 1) << 1;
            keys = new byte[size][];
            values = new Object[size];
            mask = size - 1;
            for (Map.Entry<String, ? extends T> e : table.entrySet()) {
                byte[] key = e.getKey().getBytes(java.nio.charset.StandardCharsets.ISO_8859_1);
                int h = 0;
                for (byte b : key) {
                    h = 31 * h + (b & 0xFF);
                }
                h &= mask;
                while (keys[h] != null) {
                    h = (h + 1) & mask;
                }
                keys[h] = key;
                values[h] = e.getValue();
            }
        }

        /** The line's request; null for a name that names none; OTHER for one not read here. */
        @SuppressWarnings("unchecked")
        T find(byte[] line) {
            int end = 0;
            int h = 0;
            while (end < line.length && line[end] != '(') {
                h = 31 * h + (line[end] & 0xFF);
                end++;
            }
            if (end == 0 || (line[0] & 0xFF) <= ' ' || (line[end - 1] & 0xFF) <= ' ') {
                return (T) OTHER;
            }
            for (int i = h & mask; keys[i] != null; i = (i + 1) & mask) {
                byte[] key = keys[i];
                if (key.length == end && java.util.Arrays.equals(key, 0, end, line, 0, end)) {
                    return (T) values[i];
                }
            }
            return null;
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
