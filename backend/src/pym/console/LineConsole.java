package pym.console;

import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.atomic.AtomicBoolean;
import pym.wire.LineReader;

/**
 * The plain line console: the controlling terminal (on Windows the console) read and written
 * as bytes, when the process has one and no script supplies the typed lines, and nothing at
 * all else. One thread reads the typed lines.
 */
public final class LineConsole extends Console {
    private OutputStream out;
    private boolean triedOut;
    private final AtomicBoolean readerStarted = new AtomicBoolean();

    /** The console device: the controlling terminal, or the Windows console. */
    private static String device(boolean input) {
        String os = System.getProperty("os.name", "");
        if (os.startsWith("Windows")) {
            return input ? "CONIN$" : "CONOUT$";
        }
        return "/dev/tty";
    }

    private OutputStream terminal() {
        assert locks.mayTake(this);
        synchronized (this) {
            if (!triedOut && !scripted()) {
                triedOut = true;
                try {
                    out = new FileOutputStream(device(false));
                } catch (IOException | SecurityException e) {
                    out = null;
                }
            }
            return out;
        }
    }

    @Override
    protected void show(String text) {
        OutputStream o = terminal();
        if (o == null) {
            return;
        }
        try {
            o.write(text.getBytes(StandardCharsets.UTF_8));
            o.flush();
        } catch (IOException e) {
            // The terminal went away; the transcript still has the text.
        }
    }

    @Override
    protected void showTyped(String line) {
        // Scripted runs do not write to the terminal.
    }

    @Override
    protected byte[] nextTyped() throws InterruptedException {
        startReader();
        return super.nextTyped();
    }

    private void startReader() {
        if (!readerStarted.compareAndSet(false, true)) {
            return;
        }
        InputStream in;
        try {
            in = new FileInputStream(device(true));
        } catch (IOException | SecurityException e) {
            typed.add(END);
            return;
        }
        Thread t = new Thread(() -> readLines(in), "terminal");
        t.setDaemon(true);
        t.start();
    }

    private void readLines(InputStream in) {
        try {
            // A line is kept to the piped console's longest: a longer one is handed on cut,
            // and the program refuses it as too long, as it would the whole line.
            LineReader lines = new LineReader(in::read, 1 << 12, PipedConsole.LONGEST);
            byte[] line;
            while ((line = lines.next()) != null) {
                typed.add(line);
            }
        } catch (IOException e) {
            // Treated as the end of typing.
        }
        // A line end first, so that whatever comes next starts on a line of its own.
        OutputStream o = terminal();
        if (o != null) {
            try {
                o.write('\n');
                o.flush();
            } catch (IOException e) {
                // Nothing more can be shown.
            }
        }
        typed.add(END);
    }
}
