package pym;

import java.io.ByteArrayOutputStream;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;

/**
 * The console without a display: the controlling terminal, when the process has one and no
 * script supplies the typed lines. Without either, nothing can be typed.
 */
final class TerminalConsole extends Console {
    private OutputStream out;
    private boolean triedOut;
    private boolean readerStarted;

    private synchronized OutputStream terminal() {
        if (!triedOut && !scripted()) {
            triedOut = true;
            try {
                out = new FileOutputStream("/dev/tty");
            } catch (IOException | SecurityException e) {
                out = null;
            }
        }
        return out;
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

    private synchronized void startReader() {
        if (readerStarted) {
            return;
        }
        readerStarted = true;
        InputStream in;
        try {
            in = new FileInputStream("/dev/tty");
        } catch (IOException | SecurityException e) {
            typed.add(END);
            return;
        }
        Thread t = new Thread(() -> readLines(in), "terminal");
        t.setDaemon(true);
        t.start();
    }

    private void readLines(InputStream in) {
        ByteArrayOutputStream line = new ByteArrayOutputStream();
        try {
            int b;
            while ((b = in.read()) >= 0) {
                if (b == '\n') {
                    byte[] l = line.toByteArray();
                    int n = l.length;
                    if (n > 0 && l[n - 1] == '\r') {
                        l = java.util.Arrays.copyOf(l, n - 1);
                    }
                    typed.add(l);
                    line.reset();
                } else {
                    line.write(b);
                }
            }
        } catch (IOException e) {
            // Treated as the end of typing.
        }
        typed.add(END);
    }
}
