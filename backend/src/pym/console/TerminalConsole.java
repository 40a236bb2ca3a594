package pym.console;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import pym.terminal.SessionText;
import pym.terminal.TerminalScreen;
import pym.terminal.Tty;
import pym.wire.Text;

/**
 * The console on the program's terminal: it edits typed lines as a shell does (JLine, see
 * Tty), below the full-screen picture when there is one (screen). One thread edits the typed
 * lines, one at a time as the program asks for them.
 *
 * <p>It keeps the session's text as shown (printed text and typed lines, SessionText), so
 * that the picture's screen can draw the console's last lines again and leave the session on
 * the normal screen, and it suspends the session as a terminal program does (Ctrl-Z, or the
 * TSTP signal): the terminal given back, the session stopped, and all taken back on SIGCONT,
 * unless the program has gone meanwhile, when the session just ends.
 */
public final class TerminalConsole extends Console {
    private final Tty tty;
    private final TerminalScreen screen;
    private final SessionText text;
    /** The text printed since the last line end: the prompt of the next typed line. */
    private final StringBuilder partial = new StringBuilder();
    /** Whether a line is asked for and not yet edited (under this). */
    private boolean asked;
    private Thread editor;
    /**
     * Whether the session is suspended, or being suspended; set and cleared on the terminal's
     * signal thread only.
     */
    private volatile boolean suspended;
    /** Set once the session ends: a continued session does not stop again then. */
    private volatile boolean ending;

    /**
     * The console on the terminal, its text kept in text (which the screen, if any, shows);
     * Ctrl-C while no line is edited is as closing the last window.
     */
    public TerminalConsole(Tty tty, TerminalScreen screen, SessionText text, Runnable lastWindowClosed) {
        this.tty = tty;
        this.screen = screen;
        this.text = text;
        // Ctrl-C while no line is being typed ends the session at once (while a line is
        // typed, the line reader reports it as the end of typing).
        tty.onKeySignal(org.jline.terminal.Terminal.Signal.INT, lastWindowClosed);
        // Ctrl-Z, and the signal itself (sent to this process, or passed on by the program,
        // which gets it when it is the one named), and continuation: done on the terminal's
        // signal thread, in the order the signals came.
        tty.onKeySignal(org.jline.terminal.Terminal.Signal.TSTP, () -> tty.later(this::suspend));
        tty.onSignal("TSTP", () -> tty.later(this::suspend));
        tty.onSignal("CONT", () -> tty.later(this::resume));
        // The program has gone: the terminal is given back at once, not once the requests
        // still running are done.
        tty.onInputEnd(this::end);
    }

    @Override
    protected void show(String shown) {
        synchronized (partial) {
            int nl = shown.lastIndexOf('\n');
            if (nl >= 0) {
                partial.setLength(0);
            }
            partial.append(shown, nl + 1, shown.length());
        }
        if (!scripted()) {
            assert locks.mayTake(tty.lock);
            synchronized (tty.lock) {
                boolean normal = screen == null || screen.linesOnNormalScreen();
                boolean written = screen != null ? screen.print(shown) : tty.write(shown);
                text.record(shown, normal && written);
            }
        }
    }

    @Override
    protected void showTyped(String line) {
        // Scripted runs do not write to the terminal.
    }

    @Override
    protected byte[] nextTyped() throws InterruptedException {
        askForLine();
        return super.nextTyped();
    }

    /** Has the line reader edit one line, unless it is still editing the last one asked for. */
    private void askForLine() {
        assert locks.mayTake(this);
        synchronized (this) {
            if (asked) {
                return;
            }
            asked = true;
            if (editor == null) {
                editor = new Thread(this::editLines, "line editing");
                editor.setDaemon(true);
                editor.start();
            }
            notifyAll();
        }
    }

    /**
     * The line editing thread: one line each time one is asked for, until typing ends. A line
     * is handed on cut to PipedConsole.LONGEST bytes, as a piped session's, which the program
     * refuses as too long just as the whole line. Whatever ends the editing, the program is
     * told that typing has ended.
     */
    private void editLines() {
        try {
            while (true) {
                assert locks.mayTake(this);
                synchronized (this) {
                    while (!asked) {
                        wait();
                    }
                }
                String prompt;
                synchronized (partial) {
                    prompt = partial.toString();
                }
                String line = tty.readLine(prompt);
                assert locks.mayTake(this);
                synchronized (this) {
                    asked = false;
                }
                if (line == null) {
                    break;
                }
                synchronized (partial) {
                    partial.setLength(0);
                }
                byte[] bytes = line.getBytes(StandardCharsets.UTF_8);
                if (bytes.length > PipedConsole.LONGEST) {
                    bytes = Arrays.copyOf(bytes, PipedConsole.LONGEST);
                }
                assert locks.mayTake(tty.lock);
                synchronized (tty.lock) {
                    // The line reader showed the line where the console is: on the normal
                    // screen only when that is where it was edited.
                    String shown = Text.forConsole(bytes);
                    text.record(shown + "\n", screen == null || screen.linesOnNormalScreen());
                    if (screen != null && !shown.equals(line)) {
                        screen.typedLineEnded();
                    }
                }
                typed.add(bytes);
            }
        } catch (InterruptedException e) {
            // The back end is ending.
        } finally {
            typed.add(END);
        }
    }

    @Override
    public void inputEnded() {
        super.inputEnded();
        tty.inputEnded();
    }

    @Override
    public void end() {
        ending = true;
        if (screen != null) {
            screen.end();
        } else {
            // A line still being edited (the program has gone) is ended for the shell.
            tty.end(tty.editing() ? "\r\n" : "");
        }
    }

    /**
     * Gives the terminal back (the screen's text left on the normal screen, the settings as
     * they were), then has this process and the program stopped. A second request while the
     * first is under way is the same suspension.
     */
    private void suspend() {
        if (suspended) {
            return;
        }
        suspended = true;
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
     * stops again, as a program that reads its terminal there does. Continued once the program
     * has gone (killed while the session was stopped, whose group the system then continues)
     * or while the session ends, it takes nothing back and stops no more: the terminal stays
     * the shell's, and the session ends.
     */
    private void resume() {
        if (!suspended || ending || Tty.programGone()) {
            return;
        }
        if (!Tty.inForeground()) {
            tty.stopSession("TTIN");
            return;
        }
        tty.takeBack();
        if (screen != null) {
            screen.resume();
        } else {
            tty.write(text.takeUnshown(!tty.editing()));
            tty.redrawLine();
        }
        suspended = false;
    }
}
