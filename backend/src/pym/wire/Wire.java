package pym.wire;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.math.BigDecimal;
import java.nio.charset.StandardCharsets;

/**
 * The one writer of a session's reply lines. Standard output and standard error usually share
 * one pipe, so both go through the same lock and every line leaves whole in a single write.
 * Any thread may write: the request threads (results, warnings), the event thread (a closed
 * window's event) and the thread that ends the back end (lastWindowClosed). Nothing else is
 * locked while the lock is held except the trace, so writing never waits for the model; and
 * since a write may wait until the program reads, the terminal's locks are never held while
 * it is taken (see LockOrder).
 */
public final class Wire {
    private final Object lock = new Object();
    private final OutputStream out;
    private final OutputStream err;
    private final Trace trace;
    private volatile boolean broken;
    /** The order its lock is checked in; none until the session gives its own. */
    private volatile LockOrder locks = new LockOrder();

    /** The lines to the program go to out, warnings to err; both are noted in the trace. */
    public Wire(OutputStream out, OutputStream err, Trace trace) {
        this.out = out;
        this.err = err;
        this.trace = trace;
    }

    /** The process's standard output and error. */
    public static Wire standard(Trace trace) {
        return new Wire(new FileOutputStream(FileDescriptor.out),
                new FileOutputStream(FileDescriptor.err), trace);
    }

    /** The lock every line is written under. */
    public Object lock() {
        return lock;
    }

    /** Gives the wire's lock its rank in the session's lock order, which is checked from now on. */
    public void useLockOrder(LockOrder order) {
        order.add(LockOrder.Rank.WIRE, lock);
        locks = order;
    }

    public Trace trace() {
        return trace;
    }

    /** Notes a line read from the program in the trace. */
    void noteRead(byte[] line) {
        trace.note('>', line, line.length);
    }

    /** Writes "result:" and the text; line breaks inside the text become blanks. */
    void result(String text) {
        write(out, lineBytes("result:", text));
    }

    /** Writes "result:" followed by raw bytes (a typed line or a text field's text). */
    public void resultBytes(byte[] text) {
        byte[] head = "result:".getBytes(StandardCharsets.US_ASCII);
        byte[] all = new byte[head.length + text.length + 1];
        System.arraycopy(head, 0, all, 0, head.length);
        for (int i = 0; i < text.length; i++) {
            byte b = text[i];
            all[head.length + i] = (b == '\n' || b == '\r') ? (byte) ' ' : b;
        }
        all[all.length - 1] = '\n';
        write(out, all);
    }

    /** Writes "event:" and the payload. */
    void event(String payload) {
        write(out, lineBytes("event:", payload));
    }

    /** Writes several event lines and then one result line without anything in between. */
    void eventsThenResult(Iterable<String> events, String result) {
        assert locks.mayTake(lock);
        synchronized (lock) {
            for (String e : events) {
                event(e);
            }
            result(result);
        }
    }

    /** A diagnostic on standard error; never begins with "result:" or "event:". */
    public void warn(String message) {
        write(err, lineBytes("pym: ", message));
    }

    /** The bytes of one whole line: the head, the text on one line, and the line end. */
    public static byte[] lineBytes(String head, String text) {
        return (head + oneLine(text) + "\n").getBytes(StandardCharsets.UTF_8);
    }

    private void write(OutputStream to, byte[] bytes) {
        assert locks.mayTake(lock);
        synchronized (lock) {
            if (broken) {
                return;
            }
            try {
                to.write(bytes);
                to.flush();
                trace.note(to == out ? '<' : '!', bytes, bytes.length);
            } catch (IOException e) {
                // The program has gone: nothing can be told to it any more.
                broken = true;
            }
        }
    }

    private static String oneLine(String s) {
        if (s.indexOf('\n') < 0 && s.indexOf('\r') < 0) {
            return s;
        }
        return s.replace('\n', ' ').replace('\r', ' ');
    }

    /** A number as plain decimal text: 7, 0.5, -3, 1234567 (never an exponent). */
    public static String number(double d) {
        if (Double.isNaN(d) || Double.isInfinite(d)) {
            return "0";
        }
        if (d == Math.rint(d) && Math.abs(d) < 1e15) {
            return Long.toString((long) d);
        }
        return BigDecimal.valueOf(d).stripTrailingZeros().toPlainString();
    }

    public static String dimension(double w, double h) {
        return "GDimension(" + number(w) + ", " + number(h) + ")";
    }

    /** A string in double quotes with the escapes the program's decoder understands. */
    static String quote(byte[] bytes) {
        StringBuilder sb = new StringBuilder(bytes.length + 2);
        sb.append('"');
        for (int i = 0; i < bytes.length; i++) {
            int b = bytes[i] & 0xFF;
            switch (b) {
                case 7: sb.append("\\a"); break;
                case 8: sb.append("\\b"); break;
                case 9: sb.append("\\t"); break;
                case 10: sb.append("\\n"); break;
                case 11: sb.append("\\v"); break;
                case 12: sb.append("\\f"); break;
                case 13: sb.append("\\r"); break;
                case 34: sb.append("\\42"); break;
                case 92: sb.append("\\\\"); break;
                default:
                    if (b >= 32 && b <= 126) {
                        sb.append((char) b);
                    } else {
                        // Padded to three digits when a digit follows, so it reads back alone.
                        String oct = Integer.toOctalString(b);
                        int next = i + 1 < bytes.length ? bytes[i + 1] : -1;
                        if (next >= '0' && next <= '7') {
                            oct = "00".substring(0, 3 - oct.length()) + oct;
                        }
                        sb.append('\\').append(oct);
                    }
            }
        }
        return sb.append('"').toString();
    }

    public static String quote(String s) {
        return quote(s.getBytes(StandardCharsets.UTF_8));
    }
}
