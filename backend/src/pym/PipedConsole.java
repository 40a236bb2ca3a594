package pym;

import java.io.BufferedOutputStream;
import java.io.ByteArrayOutputStream;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * The console of a session whose typed lines come from the program's standard input (a pipe
 * or a file): one line per typed line. The console text goes to the program's standard
 * output as the transcript has it (printed text, then each typed line and its line end), so
 * that a session can be kept in a file and compared.
 */
final class PipedConsole extends Console {
    private final InputStream in;
    private final OutputStream out;
    private boolean readerStarted;
    private boolean broken;

    private PipedConsole(InputStream in, OutputStream out) {
        this.in = in;
        this.out = out;
    }

    /** The console over the handed-on descriptors; null when the input cannot be opened. */
    static PipedConsole open() {
        InputStream in;
        try {
            in = new FileInputStream(Handover.IN.toFile());
        } catch (IOException | SecurityException e) {
            Wire.warn("cannot read the program's standard input: " + e.getMessage());
            return null;
        }
        OutputStream out = null;
        try {
            // Appending keeps a ">>" redirection intact; a fresh file or a pipe is the same.
            out = new BufferedOutputStream(new FileOutputStream(Handover.OUT.toFile(), true),
                    1 << 14);
        } catch (IOException | SecurityException e) {
            Wire.warn("cannot write the program's standard output: " + e.getMessage());
        }
        return new PipedConsole(in, out);
    }

    @Override
    protected synchronized void show(String text) {
        write(text);
    }

    @Override
    protected void showTyped(String line) {
        // Only scripted lines are shown this way; a piped console has no script.
    }

    @Override
    protected byte[] nextTyped() throws InterruptedException {
        startReader();
        flush();
        byte[] line = super.nextTyped();
        if (line != null) {
            synchronized (this) {
                write(Text.forConsole(line) + "\n");
            }
        }
        return line;
    }

    @Override
    void end() {
        flush();
    }

    /** Writes out whatever is still held. */
    synchronized void flush() {
        if (out == null || broken) {
            return;
        }
        try {
            out.flush();
        } catch (IOException e) {
            broken = true;
        }
    }

    private void write(String text) {
        if (out == null || broken) {
            return;
        }
        try {
            out.write(text.getBytes(StandardCharsets.UTF_8));
        } catch (IOException e) {
            // Whoever read the session has gone; the session itself goes on.
            broken = true;
        }
    }

    private synchronized void startReader() {
        if (readerStarted) {
            return;
        }
        readerStarted = true;
        Thread t = new Thread("piped input") {
            @Override
            public void run() {
                readLines();
            }
        };
        t.setDaemon(true);
        t.start();
    }

    private void readLines() {
        ByteArrayOutputStream line = new ByteArrayOutputStream();
        byte[] buf = new byte[1 << 14];
        try {
            int n;
            while ((n = in.read(buf)) > 0) {
                for (int i = 0; i < n; i++) {
                    if (buf[i] == '\n') {
                        typed.add(withoutReturn(line.toByteArray()));
                        line.reset();
                    } else {
                        line.write(buf[i]);
                    }
                }
            }
        } catch (IOException e) {
            Wire.warn("reading the program's standard input failed: " + e.getMessage());
        }
        if (line.size() > 0) {
            typed.add(withoutReturn(line.toByteArray()));
        }
        typed.add(END);
    }

    private static byte[] withoutReturn(byte[] l) {
        int n = l.length;
        return n > 0 && l[n - 1] == '\r' ? Arrays.copyOf(l, n - 1) : l;
    }
}
