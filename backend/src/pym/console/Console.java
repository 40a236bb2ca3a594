package pym.console;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayDeque;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import pym.wire.LineReader;
import pym.wire.LockOrder;
import pym.wire.Text;

/**
 * The console the program prints to and reads typed lines from. For a transcript file it
 * keeps the whole text as shown (printed text and typed lines); otherwise nothing of it. Typed
 * lines come from a script file when one is given, otherwise from the user.
 *
 * <p>A console's own lock is the console itself, at its rank in the session's lock order
 * (useLockOrder); the text kept for the transcript has a lock of its own, which takes no other.
 */
public abstract class Console {
    /** Marks the end of typed input in a queue of lines. */
    static final byte[] END = new byte[0];

    /** The text as shown, when something needs it; otherwise nothing of it is kept. */
    private static final class Shown {
        private final StringBuilder text = new StringBuilder();
        /** Set before the first text comes. */
        volatile boolean kept;

        Shown append(String s) {
            if (kept) {
                text.append(s);
            }
            return this;
        }

        Shown append(char c) {
            if (kept) {
                text.append(c);
            }
            return this;
        }

        @Override
        public String toString() {
            return text.toString();
        }
    }

    private final Shown shown = new Shown();
    private ArrayDeque<byte[]> script;
    /** Lines typed by the user, in order; END once the user can type no more. */
    protected final BlockingQueue<byte[]> typed = new LinkedBlockingQueue<>();
    /** The order the console's own lock is checked in; none until the session gives its own. */
    protected volatile LockOrder locks = new LockOrder();

    /**
     * Gives the console's own lock (the console itself) its rank in the session's lock order,
     * which is checked from now on. Called once the console is the session's.
     */
    public final void useLockOrder(LockOrder order) {
        order.add(LockOrder.Rank.CONSOLE, this);
        locks = order;
    }

    public void useScript(Path file) throws IOException {
        ArrayDeque<byte[]> lines = new ArrayDeque<>();
        try (java.io.InputStream in = Files.newInputStream(file)) {
            LineReader reader = new LineReader(in, 1 << 16);
            byte[] line;
            while ((line = reader.next()) != null) {
                lines.add(line);
            }
        }
        script = lines;
    }

    /** A script that could not be read: nothing will be typed. */
    public void useNoScript() {
        script = new ArrayDeque<>();
    }

    /** From now on the text as shown is kept, for transcript(). */
    public void keepShown() {
        shown.kept = true;
    }

    boolean scripted() {
        return script != null;
    }

    /** Whether readLine can answer at once. */
    public boolean lineReady() {
        return script != null || !typed.isEmpty();
    }

    public final void print(byte[] text) {
        String s = Text.forConsole(text);
        synchronized (shown) {
            shown.append(s);
        }
        show(s);
    }

    public final void println() {
        synchronized (shown) {
            shown.append('\n');
        }
        show("\n");
    }

    /** The next typed line without its line end, or null when no more can come. */
    public final byte[] readLine() throws InterruptedException {
        byte[] line;
        if (script != null) {
            line = script.poll();
            if (line == null) {
                return null;
            }
            showTyped(new String(line, StandardCharsets.UTF_8));
        } else {
            line = nextTyped();
            if (line == null) {
                return null;
            }
        }
        synchronized (shown) {
            shown.append(Text.forConsole(line)).append('\n');
        }
        return line;
    }

    /** Waits for a line in the typed queue; null at its end or when the program has gone. */
    protected byte[] nextTyped() throws InterruptedException {
        byte[] line = typed.take();
        if (line == END) {
            typed.add(END);
            return null;
        }
        return line;
    }

    /**
     * The program's requests have ended: nobody waits for typed lines any more. The lines
     * typed so far are still handed out, then none.
     */
    public void inputEnded() {
        typed.add(END);
    }

    /** The text as shown; empty unless keepShown was called. */
    public String transcript() {
        synchronized (shown) {
            return shown.toString();
        }
    }

    /** Shows printed text. */
    protected abstract void show(String text);

    /** Shows a scripted line as if the user had typed it, line end included. */
    protected abstract void showTyped(String line);

    /**
     * The session is over: writes out what is still held and gives back whatever the console
     * took (the terminal's modes and screen). Called once, before the back end ends.
     */
    public void end() {}

    /**
     * Why the console can go on no longer (its output cannot be written, its input cannot be
     * read), or null. A console that has failed hands on no more typed lines, and the back end
     * then ends with status 1.
     */
    public String failure() {
        return null;
    }

    /** The back end's exit status once the console has failed (see failure). */
    public int failureStatus() {
        return 1;
    }

    public void clear() {}

    public void setFont(String font) {}

    public void setSize(double width, double height) {}
}
