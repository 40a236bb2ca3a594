package pym.terminal;

import org.jline.keymap.KeyMap;
import org.jline.reader.Binding;
import org.jline.reader.LineReader;
import org.jline.reader.Reference;
import org.jline.utils.InfoCmp;
import pym.model.Colors;
import pym.model.Model;
import pym.model.Picture;
import pym.model.Shape;
import pym.model.Win;
import pym.picture.TextPicture;
import pym.wire.LockOrder;

/**
 * The whole terminal as the front end: the windows' text pictures at the top of the terminal's
 * alternate screen with a one-line hint below them (PictureArea), and under that the console,
 * a scrolling region in which text is printed and lines are typed (ConsoleArea). This class
 * lays the screen out for the terminal's size and switches between its screens: the picture
 * is brought up to date within a moment of a change (every window's change tells it), at once
 * when the program pauses (so that a flash is seen); the console gets the rows that the
 * picture leaves, at least CONSOLE_ROWS. A terminal smaller than MIN_ROWS by MIN_COLUMNS gets
 * the console alone, as a line console on the normal screen, until it is made large enough
 * again. Whenever the alternate screen is left (too small, suspended, the session's end), the
 * console's text that the normal screen does not have yet is written there, as a line program
 * would have left it.
 *
 * <p>The screen's state is kept under the model's lock (the pictures are drawn under it), the
 * console's under the terminal's, taken after it. What the screen writes of the picture and
 * the layout goes through the terminal writer (Tty.writeLater), in order, so that no request
 * waits for the terminal; printed text is written at once, where the cursor is.
 */
public final class TerminalScreen {
    /** Console rows: eight lines of output and the line being typed, and one more. */
    static final int CONSOLE_ROWS = 10;
    /** The smallest terminal with a useful view: a few picture rows above the console. */
    static final int MIN_ROWS = CONSOLE_ROWS + 1 + 3;
    static final int MIN_COLUMNS = 30;
    static final String ESC = "\033[";
    private static final String LEAVE = ESC + "r" + ESC + "0m" + ESC + "?25h" + ESC + "?1049l";
    private static final long REFRESH_MS = 40;

    /**
     * What a window draws on the terminal: its text picture; the window's changes wake the
     * refresh thread.
     */
    public final class Drawn implements Picture, Win.Watcher {
        private final TextPicture text;

        private Drawn(TextPicture text) {
            this.text = text;
        }

        @Override
        public void clear() {
            text.clear();
        }

        @Override
        public void draw(Shape s) {
            text.draw(s);
        }

        @Override
        public void changed(java.awt.Rectangle area) {
            TerminalScreen.this.changed();
        }
    }

    private final Tty tty;
    private final Model model;
    private final LockOrder locks;
    /** Wakes the refresh thread; changePending is guarded by it. */
    private final Object refresh = new Object();
    private boolean changePending;
    /** The console's text, which the console area shows. */
    private final SessionText consoleText;
    private final PictureArea picture;
    /** Under the terminal's lock. */
    private final ConsoleArea console;
    private int rows;
    private int columns;
    /** Picture rows on the screen (the hint follows them, then the console). */
    private int pictureRows;
    /** Whether the alternate screen shows the picture now (not too small, not suspended). */
    private volatile boolean showing;
    /**
     * Whether the session was suspended while the picture showed, and has not been continued:
     * the console's lines are then neither on the screen nor on the normal screen, which gets
     * them once the picture is left for good (set and cleared under the terminal's lock).
     */
    private volatile boolean suspendedFromPicture;
    private boolean suspended;
    /** Set when the picture has grown past its rows: the refresh loop lays the screen out. */
    private boolean grown;
    private boolean ended;

    private TerminalScreen(Tty tty, Model model, LockOrder locks, SessionText consoleText,
            int rows, int columns) {
        this.tty = tty;
        this.model = model;
        this.locks = locks;
        this.consoleText = consoleText;
        picture = new PictureArea(colorsOf(tty));
        console = new ConsoleArea(consoleText);
        this.rows = rows;
        this.columns = columns;
    }

    /**
     * A new window's text picture, its columns the width in pixels of a character of the font,
     * or more, up to PictureArea.MAX_STRETCH times that, so that the window fits the
     * terminal's width; add shows it once the window exists.
     */
    public Drawn pictureFor(int width, int height) {
        return new Drawn(new TextPicture(width, height,
                PictureArea.scale(width, columns, TextPicture.fontCellWidth())));
    }

    /** Shows the window's picture from now on, below those of the windows made before it. */
    public void add(Win win, Drawn drawn) {
        picture.add(win, drawn.text);
        win.watch(drawn);
        changed();
    }

    /**
     * Something the screen shows has changed (a picture, a window closed or gone): the
     * refresh thread brings the screen up to date within REFRESH_MS.
     */
    private void changed() {
        synchronized (refresh) {
            if (!changePending) {
                changePending = true;
                refresh.notifyAll();
            }
        }
    }

    /**
     * Takes over the terminal: the picture on the alternate screen, or, while the terminal is
     * too small for a useful view, line editing only until it is made larger. Null when the
     * terminal's size is unknown (the console then stays a plain line console).
     */
    public static TerminalScreen start(Tty tty, Model model, LockOrder locks,
            SessionText consoleText) {
        int[] size = tty.openedSize;
        if (size == null) {
            return null;
        }
        TerminalScreen s = new TerminalScreen(tty, model, locks, consoleText, size[0], size[1]);
        s.bindKeys();
        Thread t = new Thread(s::refreshLoop, "terminal picture");
        t.setDaemon(true);
        t.start();
        tty.onResize(s::resizeLater);
        s.arrange(true);
        return s;
    }

    /** Whether text printed now lands on the alternate screen, not the normal one. */
    public boolean showing() {
        return showing;
    }

    /**
     * Whether the console is a line console on the normal screen now (the terminal too small
     * for the picture), so that a line printed or typed there is on the normal screen as it
     * comes. Not while the picture shows, nor while the session is suspended from it: a line
     * typed then (keys taken just before the suspension) is the picture's, and comes to the
     * normal screen with the others when the picture is left.
     */
    public boolean linesOnNormalScreen() {
        return !showing && !suspendedFromPicture;
    }

    private static Colors.Depth colorsOf(Tty tty) {
        String colorTerm = System.getenv("COLORTERM");
        if (colorTerm != null && (colorTerm.contains("truecolor") || colorTerm.contains("24bit"))) {
            return Colors.Depth.TRUE;
        }
        Integer n = tty.reader().getTerminal().getNumericCapability(InfoCmp.Capability.max_colors);
        if (n == null || n < 8) {
            return Colors.Depth.NONE;
        }
        return n >= 256 ? Colors.Depth.PALETTE : Colors.Depth.BASIC;
    }

    private boolean fits() {
        return rows >= MIN_ROWS && columns >= MIN_COLUMNS;
    }

    /** Picture rows for the picture's height: all of it, when CONSOLE_ROWS are left. */
    private int wantedPictureRows() {
        return Math.max(0, Math.min(picture.height(), rows - 1 - CONSOLE_ROWS));
    }

    /**
     * Lays the screen out for its size and the picture: the alternate screen with the picture,
     * hint and console (clear: drawn from a cleared screen, else over what is there), or the
     * normal screen when the terminal is too small; then tells the line reader its rows.
     */
    private void arrange(boolean clear) {
        int editRows;
        assert locks.mayTake(model.lock);
        synchronized (model.lock) {
            if (ended || suspended) {
                return;
            }
            grown = false;
            if (!fits()) {
                if (showing) {
                    leave();
                }
                editRows = rows;
            } else {
                picture.measure(columns);
                pictureRows = wantedPictureRows();
                int first = pictureRows + 2;
                StringBuilder b = new StringBuilder();
                if (!showing) {
                    b.append(ESC).append("?1049h");
                    clear = true;
                }
                if (clear) {
                    b.append(ESC).append("r").append(ESC).append("0m").append(ESC).append("2J");
                }
                b.append(ESC).append(first).append(';').append(rows).append('r');
                // The console's last rows again; the line being edited is drawn by the reader.
                assert locks.mayTake(tty.lock);
                synchronized (tty.lock) {
                    b.append(console.place(first, rows, columns, !tty.editing()));
                }
                picture.forget();
                // Through the same queue as the picture, so that nothing meant for the old
                // layout arrives after it.
                tty.writeLater(bytes(b.toString()));
                showing = true;
                render();
                editRows = rows - first + 1;
            }
        }
        try {
            tty.drain();
        } catch (InterruptedException e) {
            return;
        }
        tty.resized(editRows, columns);
    }

    /**
     * Leaves the alternate screen (under the model's lock) with the text the normal screen lacks
     * written there. The line being edited is drawn again by the reader, which edits on the
     * normal screen from now on.
     */
    private void leave() {
        drainQuietly();
        assert locks.mayTake(tty.lock);
        synchronized (tty.lock) {
            showing = false;
            String text = consoleText.takeUnshown(!tty.editing());
            tty.write(LEAVE + text);
        }
    }

    private void bindKeys() {
        LineReader reader = tty.reader();
        String[][] keys = {
            {"pym-picture-up", "\033[5~", "\033[1;3A", "\033\033[A"},
            {"pym-picture-down", "\033[6~", "\033[1;3B", "\033\033[B"},
            {"pym-picture-left", "\033[1;3D", "\033\033[D", "\033[1;2D"},
            {"pym-picture-right", "\033[1;3C", "\033\033[C", "\033[1;2C"},
            // Alt-PgUp and Alt-PgDn, as xterm and tmux send them (many terminals keep
            // Shift-PgUp and Shift-PgDn for their own scrolling).
            {"pym-console-up", "\033[5;3~", "\033\033[5~"},
            {"pym-console-down", "\033[6;3~", "\033\033[6~"},
        };
        Runnable[] moves = {
            () -> scroll(-1, 0), () -> scroll(1, 0), () -> scroll(0, -1), () -> scroll(0, 1),
            () -> scrollConsole(1), () -> scrollConsole(-1),
        };
        KeyMap<Binding> main = reader.getKeyMaps().get(LineReader.MAIN);
        for (int i = 0; i < keys.length; i++) {
            Runnable move = moves[i];
            reader.getWidgets().put(keys[i][0], () -> {
                move.run();
                return true;
            });
            for (int k = 1; k < keys[i].length; k++) {
                main.bind(new Reference(keys[i][0]), keys[i][k]);
            }
        }
    }

    /**
     * Scrolls the console back (1) or on (-1) by a page through the text of the session,
     * while a line is typed (see ConsoleArea.scroll), and has the line drawn again below the
     * rows. Printing brings the console back to its end (see print).
     */
    private void scrollConsole(int direction) {
        assert locks.mayTake(model.lock);
        synchronized (model.lock) {
            if (ended || !showing) {
                return;
            }
            assert locks.mayTake(tty.lock);
            synchronized (tty.lock) {
                String drawn = console.scroll(direction);
                if (drawn == null) {
                    return;
                }
                tty.writeLater(bytes(drawn));
            }
        }
        drainQuietly();
        tty.redrawLine();
    }

    /**
     * Writes console text at the cursor (called under the terminal's lock): while the picture
     * shows, wrapped at blanks to the console's width (the console brought back to its end
     * first, when it was scrolled back); else as it is. False when nothing was written (see
     * Tty.write).
     */
    public boolean print(String shown) {
        assert locks.mayTake(tty.lock);
        synchronized (tty.lock) {
            if (!showing) {
                return tty.write(shown);
            }
            String end = console.backToEnd();
            if (end != null) {
                tty.writeRaw(bytes(end));
            }
            return tty.write(console.continuation(shown));
        }
    }

    /**
     * A typed line has just been ended and recorded in the console's text in the console's
     * form, which differs from how the line editor showed it as typed (called under the
     * terminal's lock): while the picture shows, the console's rows are drawn again from that
     * text, so that the ended line shows in the same form as on every other console. The
     * cursor is left at the start of the row below, where the line editor left it.
     */
    public void typedLineEnded() {
        assert locks.mayTake(tty.lock);
        synchronized (tty.lock) {
            if (showing) {
                tty.writeRaw(bytes(console.again()));
            }
        }
    }

    /** Moves the view in the direction given (see PictureView.scroll). */
    private void scroll(int down, int right) {
        assert locks.mayTake(model.lock);
        synchronized (model.lock) {
            picture.scroll(down, right);
            render();
        }
    }

    /**
     * A new size (SIGWINCH): laid out on the terminal's signal thread, in order with
     * suspension and continuation. However many signals come while one is waiting there, it is
     * one resize, which reads the size when it is laid out.
     */
    private void resizeLater() {
        if (!resizeWaiting.getAndSet(true)) {
            tty.later(this::resized);
        }
    }

    private final java.util.concurrent.atomic.AtomicBoolean resizeWaiting =
            new java.util.concurrent.atomic.AtomicBoolean();

    private void resized() {
        // A signal from now on is a resize of its own: this one may read the size too soon.
        resizeWaiting.set(false);
        assert locks.mayTake(model.lock);
        synchronized (model.lock) {
            // Read once the lock is taken (a long request may hold it): what is laid out last
            // is the last size.
            int[] size = tty.size();
            if (ended || size == null) {
                return;
            }
            rows = size[0];
            columns = size[1];
        }
        arrange(true);
    }

    /**
     * Brings the picture up to date and has it written to the terminal before returning, or
     * before the deadline (System.nanoTime()) if the terminal takes longer.
     */
    public void showNow(long deadline) {
        assert locks.mayTake(model.lock);
        synchronized (model.lock) {
            render();
        }
        try {
            tty.drain(deadline);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    /**
     * Shows changes within a moment of their coming: waits for a change, then REFRESH_MS more,
     * so that however many changes come meanwhile the screen is updated once. Without changes
     * it does nothing at all.
     */
    private void refreshLoop() {
        while (true) {
            try {
                synchronized (refresh) {
                    while (!changePending) {
                        refresh.wait();
                    }
                }
                Thread.sleep(REFRESH_MS);
            } catch (InterruptedException e) {
                return;
            }
            synchronized (refresh) {
                changePending = false;
            }
            boolean layout;
            assert locks.mayTake(model.lock);
            synchronized (model.lock) {
                if (ended) {
                    return;
                }
                if (picture.changedSinceDrawn()) {
                    render();
                }
                layout = grown;
            }
            if (layout) {
                // Outside the lock: the line reader is told its new rows.
                arrange(false);
            }
        }
    }

    /**
     * Writes what changed in the picture and hint (under the model's lock), and notes when
     * the picture has grown past its rows.
     */
    private void render() {
        if (ended || !showing) {
            return;
        }
        String drawn = picture.draw(pictureRows, columns);
        if (wantedPictureRows() > pictureRows) {
            grown = true;
        }
        if (!drawn.isEmpty()) {
            tty.writeLater(bytes(drawn));
        }
    }

    /** Gives the terminal back for a suspension: the normal screen with the session's text. */
    public void suspend() {
        assert locks.mayTake(model.lock);
        synchronized (model.lock) {
            if (ended || suspended) {
                return;
            }
            suspended = true;
            if (!showing) {
                // Line editing on the normal screen: the shell's next line starts on its own.
                tty.giveBack(tty.editing() ? "\r\n" : "");
                return;
            }
            drainQuietly();
            assert locks.mayTake(tty.lock);
            synchronized (tty.lock) {
                showing = false;
                suspendedFromPicture = true;
                String text = consoleText.takeUnshown(false);
                // The prompt (or a line not yet ended) is written out but still counts as not
                // shown there: the whole line comes once it is typed.
                String partial = consoleText.lastPartial();
                String shown = LEAVE + text + partial + (partial.isEmpty() ? "" : "\n");
                tty.giveBack(shown.replace("\n", "\r\n"));
            }
        }
    }

    /**
     * Takes the terminal over again after a suspension, the picture drawn anew at the
     * terminal's size of now (read once the lock is taken, as a resize reads it).
     */
    public void resume() {
        assert locks.mayTake(model.lock);
        synchronized (model.lock) {
            int[] size = tty.size();
            suspended = false;
            if (size != null) {
                rows = size[0];
                columns = size[1];
            }
            assert locks.mayTake(tty.lock);
            synchronized (tty.lock) {
                // The terminal is taken back: what is edited from now on is on the normal
                // screen until the picture is drawn again.
                suspendedFromPicture = false;
                if (!fits()) {
                    // Whatever was printed or typed meanwhile.
                    tty.write(consoleText.takeUnshown(!tty.editing()));
                }
            }
        }
        arrange(true);
    }

    private void drainQuietly() {
        try {
            tty.drain();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    /**
     * Ends the session's use of the terminal: the alternate screen is left with the console's
     * text written to the normal screen, and the terminal's settings are given back.
     */
    public void end() {
        assert locks.mayTake(model.lock);
        synchronized (model.lock) {
            if (ended) {
                return;
            }
            ended = true;
            if (!showing) {
                // A line still being edited (the program has gone) is ended for the shell.
                tty.end(tty.editing() ? "\r\n" : "");
                return;
            }
            drainQuietly();
            assert locks.mayTake(tty.lock);
            synchronized (tty.lock) {
                showing = false;
                String text = consoleText.takeUnshown(true);
                boolean open = !consoleText.endsLine();
                tty.end(LEAVE + (text + (open ? "\n" : "")).replace("\n", "\r\n"));
            }
        }
    }

    /** From now on a copy of what is written to the terminal is kept (see takeWritten). */
    public void keepWritten() {
        tty.keepWritten();
    }

    /** The bytes written to the terminal since the last call, once keepWritten was called. */
    public byte[] takeWritten() {
        return tty.takeWritten();
    }

    private static byte[] bytes(String s) {
        return s.getBytes(java.nio.charset.StandardCharsets.UTF_8);
    }
}
