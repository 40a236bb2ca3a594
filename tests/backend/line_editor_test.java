package pym.terminal;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.LinkedBlockingQueue;
import org.jline.reader.UserInterruptException;
import org.jline.terminal.Attributes;
import org.jline.terminal.Terminal;

import static pym.test.Checks.check;
import static pym.test.Checks.fail;
import static pym.test.Checks.finish;

/**
 * The terminal's line reader, as the session has it (Tty.editor on Tty.Settled), fed keys as
 * a terminal sends them: a paste with control keys in it, a line past the longest kept,
 * characters of several bytes, undo, Ctrl-C behind a long paste, and a resize that comes while
 * a line is being set up. Run as a program; prints each failed check and ends with status 1
 * when there was one.
 */
final class LineEditorTest {
    /** A guard against a hang, not a measure of speed. */
    private static final long WAIT_MS = 60_000;

    private LineEditorTest() {}

    public static void main(String[] args) throws Exception {
        typedKeysMakeTheLine();
        ctrlCBehindALongPasteIsAnswered();
        aResizeWhileALineIsSetUpIsTaken();
        finish();
    }

    /** Keys as a terminal sends them: blocks of bytes, as many as the test gives. */
    private static final class Keys extends InputStream {
        private final LinkedBlockingQueue<byte[]> blocks = new LinkedBlockingQueue<>();
        private byte[] block = new byte[0];
        private int at;

        void type(byte[] b) {
            blocks.add(b);
        }

        @Override
        public int read() throws IOException {
            while (at == block.length) {
                try {
                    block = blocks.take();
                } catch (InterruptedException e) {
                    throw new java.io.InterruptedIOException();
                }
                at = 0;
            }
            return block[at++] & 0xFF;
        }
    }

    /** What one line read gave: the line, or the exception that ended it. */
    private static final class Read {
        volatile String line;
        volatile Throwable failure;
    }

    /** Reads one line on a thread of its own while the keys are typed, all at once. */
    private static Read readLine(LineEditor editor, Keys keys, byte[] typed) {
        Read read = new Read();
        Thread t = new Thread(() -> {
            try {
                read.line = editor.readLine("");
            } catch (RuntimeException e) {
                read.failure = e;
            }
        });
        t.start();
        keys.type(typed);
        try {
            t.join(WAIT_MS);
        } catch (InterruptedException e) {
            fail("interrupted");
        }
        if (t.isAlive()) {
            read.failure = new IllegalStateException("no line within " + WAIT_MS + " ms");
        }
        return read;
    }

    private static Tty.Settled terminal(Keys keys) throws IOException {
        Tty.Settled t = new Tty.Settled("test", "xterm", keys, new ByteArrayOutputStream(),
                "UTF-8");
        t.enterRawMode();
        return t;
    }

    private static byte[] utf8(String s) {
        return s.getBytes(StandardCharsets.UTF_8);
    }

    private static String repeat(char c, int n) {
        return String.valueOf(c).repeat(n);
    }

    private static void typedKeysMakeTheLine() throws IOException {
        String longest = repeat('a', LineEditor.LONGEST);
        String[][] cases = {
            // what is typed, in one piece as a paste comes; the line read
            // Control keys inside a paste are taken in their place: Ctrl-A to the line's
            // start, Ctrl-E to its end.
            {"abc\u0001X\u0005yz\r", "Xabcyz"},
            // A line past the longest kept is cut there; what follows the cut is dropped.
            {longest + "bcd\r", longest},
            {repeat('a', 3 * LineEditor.LONGEST) + "\r", longest},
            // Characters of two, three and four bytes, the last one two chars.
            {"\u00e9 \u20ac \ud83d\ude00 ok\r", "\u00e9 \u20ac \ud83d\ude00 ok"},
            // Undo (Ctrl-_) takes typed text back, however it was taken in.
            {"abc\u001f\u001f\u001f\r", ""},
        };
        for (String[] c : cases) {
            Keys keys = new Keys();
            LineEditor editor = Tty.editor(terminal(keys));
            Read read = readLine(editor, keys, utf8(c[0]));
            String what = c[0].length() > 40 ? c[0].length() + " characters" : c[0];
            check("the line from " + what, c[1], read.line);
            if (read.failure != null) {
                fail("reading " + what + ": " + read.failure);
            }
        }
    }

    /**
     * Ctrl-C typed behind a paste is seen as it comes, not once the paste is taken in: the
     * line reader ends with it (the session's Ctrl-C) while characters still wait.
     */
    private static void ctrlCBehindALongPasteIsAnswered() throws IOException {
        Keys keys = new Keys();
        LineEditor editor = Tty.editor(terminal(keys));
        byte[] paste = utf8(repeat('p', 4_000_000) + "\u0003");
        Read read = readLine(editor, keys, paste);
        check("the line read", null, read.line);
        check("how the line ended", UserInterruptException.class,
                read.failure == null ? null : read.failure.getClass());
    }

    /** A terminal that changes its size while the line reader sets up a line (raw mode). */
    private static final class Resized extends Tty.Settled {
        volatile boolean resizeOnNextSettings;

        Resized(InputStream in) throws IOException {
            super("test", "xterm", in, new ByteArrayOutputStream(), "UTF-8");
        }

        @Override
        public void setAttributes(Attributes attr) {
            super.setAttributes(attr);
            if (resizeOnNextSettings) {
                resizeOnNextSettings = false;
                setSize(new org.jline.terminal.Size(50, 20));
                raise(Terminal.Signal.WINCH);
            }
        }
    }

    /**
     * JLine takes a new size as soon as a line is asked for but makes the line's display a
     * moment later: a resize in between is taken, not a failure of the line.
     */
    private static void aResizeWhileALineIsSetUpIsTaken() throws IOException {
        Keys keys = new Keys();
        Resized t = new Resized(keys);
        // As the session's terminal is: raw before any line (the line reader's settings then
        // change nothing while keys come).
        t.enterRawMode();
        LineEditor editor = Tty.editor(t);
        t.resizeOnNextSettings = true;
        Read read = readLine(editor, keys, utf8("set A1 = 1\r"));
        check("the line read after a resize as it was set up", "set A1 = 1", read.line);
        if (read.failure != null) {
            fail("a resize as the line was set up: " + read.failure);
        }
    }
}
