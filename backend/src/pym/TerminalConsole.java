package pym;

import java.io.ByteArrayOutputStream;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;

/**
 * The console without a display. On the program's terminal (given as tty) it edits typed
 * lines as a shell does, below the full-screen picture when there is one (screen). Without
 * either it is the plain line console: the controlling terminal read and written as bytes,
 * when the process has one and no script supplies the typed lines, and nothing at all else.
 */
final class TerminalConsole extends Console {
    private final Tty tty;
    private final TerminalScreen screen;
    /** The text printed since the last line end: the prompt of the next typed line. */
    private final StringBuilder partial = new StringBuilder();
    private boolean asked;
    private OutputStream out;
    private boolean triedOut;
    private boolean readerStarted;

    TerminalConsole() {
        this(null, null);
    }

    TerminalConsole(Tty tty, TerminalScreen screen) {
        this.tty = tty;
        this.screen = screen;
        if (tty != null) {
            // Ctrl-C while no line is being typed ends the session at once (while a line is
            // typed, the line reader reports it as the end of typing).
            tty.reader().getTerminal().handle(org.jline.terminal.Terminal.Signal.INT,
                    signal -> Main.lastWindowClosed());
        }
    }

    /** The console device: the controlling terminal, or the Windows console. */
    private static String device(boolean input) {
        String os = System.getProperty("os.name", "");
        if (os.startsWith("Windows")) {
            return input ? "CONIN$" : "CONOUT$";
        }
        return "/dev/tty";
    }

    private synchronized OutputStream terminal() {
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

    @Override
    protected void show(String text) {
        if (tty != null) {
            synchronized (partial) {
                int nl = text.lastIndexOf('\n');
                if (nl >= 0) {
                    partial.setLength(0);
                }
                partial.append(text, nl + 1, text.length());
            }
            if (!scripted()) {
                tty.write(text);
            }
            return;
        }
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
        if (tty != null) {
            askForLine();
        } else {
            startReader();
        }
        return super.nextTyped();
    }

    /** Has the line reader edit one line, unless it is still editing the last one asked for. */
    private synchronized void askForLine() {
        if (asked) {
            return;
        }
        asked = true;
        String prompt;
        synchronized (partial) {
            prompt = partial.toString();
        }
        Thread t = new Thread(() -> {
            String line = tty.readLine(prompt);
            synchronized (TerminalConsole.this) {
                asked = false;
            }
            if (line == null) {
                typed.add(END);
                return;
            }
            synchronized (partial) {
                partial.setLength(0);
            }
            typed.add(line.getBytes(StandardCharsets.UTF_8));
        }, "line editing");
        t.setDaemon(true);
        t.start();
    }

    @Override
    void end() {
        if (screen != null) {
            screen.end();
        } else if (tty != null) {
            tty.end("");
        }
    }

    private synchronized void startReader() {
        if (readerStarted) {
            return;
        }
        readerStarted = true;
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
