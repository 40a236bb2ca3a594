package pym;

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
 *
 * On the terminal it also keeps the session's text as shown (printed text and typed lines),
 * so that the picture's screen can draw the console's last lines again and leave the session
 * on the normal screen, and it suspends the session as a terminal program does (Ctrl-Z, or the
 * TSTP signal): the terminal given back, the session stopped, and all taken back on SIGCONT.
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
    /** The session's text as shown: its last SESSION_KEPT characters or more (tty.lock). */
    private final StringBuilder session = new StringBuilder();
    /** How much of session the normal screen shows already (under tty.lock). */
    private int onNormalScreen;
    /** Whether the session is suspended, or being suspended (under suspension). */
    private boolean suspended;
    private final Object suspension = new Object();
    /** Room for a long session; more than a terminal keeps to scroll back to. */
    private static final int SESSION_KEPT = 1 << 20;

    TerminalConsole() {
        this(null, null, null);
    }

    /** The console on the terminal; Ctrl-C or the end of typing is as closing the last window. */
    TerminalConsole(Tty tty, TerminalScreen screen, Runnable lastWindowClosed) {
        this.tty = tty;
        this.screen = screen;
        if (tty != null) {
            org.jline.terminal.Terminal t = tty.reader().getTerminal();
            // Ctrl-C while no line is being typed ends the session at once (while a line is
            // typed, the line reader reports it as the end of typing).
            t.handle(org.jline.terminal.Terminal.Signal.INT, signal -> lastWindowClosed.run());
            // Ctrl-Z, and the signal itself (sent to this process, or passed on by the
            // program, which gets it when it is the one named).
            t.handle(org.jline.terminal.Terminal.Signal.TSTP, signal -> suspendLater());
            Tty.onSignal("TSTP", this::suspendLater);
            Tty.onSignal("CONT", this::resume);
            // The program has gone: the terminal is given back at once, not once the requests
            // still running are done.
            tty.onInputEnd(this::end);
            if (screen != null) {
                screen.attach(this);
            }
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
                synchronized (tty.lock) {
                    boolean normal = screen == null || !screen.showing();
                    boolean written = tty.write(text);
                    record(text, normal && written);
                }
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

    /** Adds shown text to the session; onNormal: the normal screen shows it already. */
    private void record(String text, boolean onNormal) {
        synchronized (tty.lock) {
            session.append(text);
            if (onNormal) {
                onNormalScreen = session.length();
            }
            if (session.length() > 2 * SESSION_KEPT) {
                int cut = session.indexOf("\n", session.length() - SESSION_KEPT) + 1;
                if (cut <= 0) {
                    cut = session.length() - SESSION_KEPT;
                }
                session.delete(0, cut);
                onNormalScreen = Math.max(0, onNormalScreen - cut);
            }
        }
    }

    /**
     * The session's text that the normal screen does not show yet, which from now on counts as
     * shown there; withPartial false: only whole lines (a line being edited is drawn by the line
     * reader).
     */
    String takeUnshown(boolean withPartial) {
        synchronized (tty.lock) {
            int end = withPartial ? session.length() : session.lastIndexOf("\n") + 1;
            if (end <= onNormalScreen) {
                return "";
            }
            String s = session.substring(onNormalScreen, end);
            onNormalScreen = end;
            return s;
        }
    }

    /** The last n whole lines of the session, each with its line end. */
    String lastLines(int n) {
        synchronized (tty.lock) {
            int end = session.lastIndexOf("\n");
            if (end < 0 || n <= 0) {
                return "";
            }
            int start = end;
            for (int i = 0; i < n && start >= 0; i++) {
                start = start == 0 ? -1 : session.lastIndexOf("\n", start - 1);
            }
            return session.substring(start + 1, end + 1);
        }
    }

    /** The text after the session's last line end: a prompt, or a line not yet ended. */
    String lastPartial() {
        synchronized (tty.lock) {
            return session.substring(session.lastIndexOf("\n") + 1);
        }
    }

    /** Whether the session's text ends with a line end (or is empty). */
    boolean endsLine() {
        synchronized (tty.lock) {
            return session.length() == 0 || session.charAt(session.length() - 1) == '\n';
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
            byte[] bytes = line.getBytes(StandardCharsets.UTF_8);
            synchronized (tty.lock) {
                // The line reader showed the line where the console is.
                record(Text.forConsole(bytes) + "\n", screen == null || !screen.showing());
            }
            typed.add(bytes);
        }, "line editing");
        t.setDaemon(true);
        t.start();
    }

    @Override
    void inputEnded() {
        super.inputEnded();
        if (tty != null) {
            tty.inputEnded();
        }
    }

    @Override
    void end() {
        if (screen != null) {
            screen.end();
        } else if (tty != null) {
            // A line still being edited (the program has gone) is ended for the shell.
            tty.end(tty.editing() ? "\r\n" : "");
        }
    }

    /** Suspends the session from a thread of its own, so that the caller never waits. */
    private void suspendLater() {
        Thread t = new Thread(this::suspend, "suspension");
        t.setDaemon(true);
        t.start();
    }

    /**
     * Gives the terminal back (the screen's text left on the normal screen, the settings as
     * they were), then stops this process and the program; returns once they are continued.
     * A second request while the first is under way is the same suspension.
     */
    private void suspend() {
        synchronized (suspension) {
            if (suspended) {
                return;
            }
            suspended = true;
        }
        if (screen != null) {
            screen.suspend();
        } else {
            tty.giveBack(tty.editing() ? "\r\n" : "");
        }
        tty.stopSession("TSTP");
    }

    /**
     * Continued (fg): takes the terminal over again and draws the picture and the line being
     * edited. Continued in the background, where it may not read the terminal, the session
     * stops again, as a program that reads its terminal there does.
     */
    private void resume() {
        synchronized (suspension) {
            if (!suspended) {
                return;
            }
        }
        if (!Tty.inForeground()) {
            Thread t = new Thread(() -> tty.stopSession("TTIN"), "suspension");
            t.setDaemon(true);
            t.start();
            return;
        }
        tty.takeBack();
        if (screen != null) {
            screen.resume();
        } else {
            tty.write(takeUnshown(!tty.editing()));
            tty.redrawLine();
        }
        synchronized (suspension) {
            suspended = false;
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
        try {
            LineReader lines = new LineReader(in, 1 << 12);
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
