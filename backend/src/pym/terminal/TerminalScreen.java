package pym.terminal;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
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
 * The whole terminal as the front end: the windows' text pictures at the top (on the
 * terminal's alternate screen), a one-line hint below them, and under that the console, a
 * scrolling region in which text is printed and lines are typed. The picture is brought up to
 * date within a moment of a change, at once when the program pauses (so that a flash is seen),
 * and only the character cells that changed are written.
 *
 * The picture's scale follows the terminal's width, so that a wide terminal shows a whole
 * window; the console gets the rows that the picture leaves, at least CONSOLE_ROWS. A picture
 * larger than its area scrolls by the picture keys, and the frozen bands of a single window (its
 * header rows and columns, see TextPicture) stay in view meanwhile (see PictureView). The
 * console shows its text wrapped at blanks (see SessionText) and scrolls back through the
 * session by the console keys while a line is typed. A terminal smaller than
 * MIN_ROWS by MIN_COLUMNS gets the console alone, as a line console on the normal screen, until
 * it is made large enough again. Whenever the alternate screen is left (too small, suspended,
 * the session's end), the console's text that the normal screen does not have yet is written
 * there, as a line program would have left it.
 */
public final class TerminalScreen {
    /** Console rows: eight lines of output and the line being typed, and one more. */
    static final int CONSOLE_ROWS = 10;
    /** The smallest terminal with a useful view: a few picture rows above the console. */
    static final int MIN_ROWS = CONSOLE_ROWS + 1 + 3;
    static final int MIN_COLUMNS = 30;
    /**
     * How far a narrow terminal stretches the picture: a column at most this many times as wide
     * as a character of the 12-point monospaced font, so that a label's characters still lie
     * close to where the window shows them, and a sheet's cell (94 pixels inside its grid
     * lines) keeps at least 11 columns: 10 for a value of 10 characters and the blank that
     * parts it from the next cell.
     */
    static final double MAX_STRETCH = 1.2;
    private static final String ESC = "\033[";
    private static final String LEAVE = ESC + "r" + ESC + "0m" + ESC + "?25h" + ESC + "?1049l";
    private static final long REFRESH_MS = 40;

    /** A window and its text picture, in creation order. */
    private static final class Shown {
        final Win win;
        final int number;
        final TextPicture text;

        Shown(Win win, TextPicture text) {
            this.win = win;
            this.number = win.number;
            this.text = text;
        }
    }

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
    private final List<Shown> all = new CopyOnWriteArrayList<>();
    /** Wakes the refresh thread; changePending is guarded by it. */
    private final Object refresh = new Object();
    private boolean changePending;
    private final Colors.Depth colors;
    /** The console's text, which the screen shows below the picture. */
    private final SessionText consoleText;
    private int rows;
    private int columns;
    /** Picture rows on the screen (the hint follows them, then the console). */
    private int pictureRows;
    /** Whether the alternate screen shows the picture now (not too small, not suspended). */
    private volatile boolean showing;
    private boolean suspended;
    /** Set when the picture has grown past its rows: the refresh loop lays the screen out. */
    private boolean grown;
    /** What the picture area shows of the pictures: its scroll position, its bands. */
    private final PictureView view = new PictureView();
    private int pictureHeight;
    /** What the screen shows of the picture and hint now; null after a resize. */
    private String[] shownText;
    private long[] shownStyle;
    private String shownHint;
    private long shownSignature = Long.MIN_VALUE;
    /**
     * The console's rows on the screen (from 1) and its width, for what is printed under the
     * terminal's lock; and how many rows the console is scrolled back from its end (0: it shows
     * its end), under the terminal's lock.
     */
    private volatile int consoleTop;
    private volatile int consoleBottom;
    private volatile int consoleColumns;
    private int consoleBack;
    /** Whether every row must be compared again (after a scroll, a resize, a new window). */
    private boolean everything = true;
    private String shownWindows = "";
    private boolean ended;

    private TerminalScreen(Tty tty, Model model, LockOrder locks, SessionText consoleText,
            int rows, int columns) {
        this.tty = tty;
        this.model = model;
        this.locks = locks;
        this.consoleText = consoleText;
        this.colors = colorsOf(tty);
        this.rows = rows;
        this.columns = columns;
    }

    /**
     * A new window's text picture, its columns the width in pixels of a character of the font,
     * or more, up to MAX_STRETCH times that, so that the window fits the terminal's width;
     * add shows it once the window exists.
     */
    public Drawn pictureFor(int width, int height) {
        return new Drawn(new TextPicture(width, height,
                scale(width, columns, TextPicture.fontCellWidth())));
    }

    /** Shows the window's picture from now on, below those of the windows made before it. */
    public void add(Win win, Drawn picture) {
        all.add(new Shown(win, picture.text));
        win.watch(picture);
        changed();
    }

    /**
     * Something the screen shows has changed (a picture, a window closed or gone): the
     * refresh thread brings the screen up to date within REFRESH_MS.
     */
    public void changed() {
        synchronized (refresh) {
            if (!changePending) {
                changePending = true;
                refresh.notifyAll();
            }
        }
    }

    static double scale(int width, int columns, double base) {
        double fit = width / (double) Math.max(1, columns);
        return Math.max(base, Math.min(base * MAX_STRETCH, fit));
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
        Tty.onResize(s::resizeLater);
        s.arrange(true);
        return s;
    }

    /** Whether text printed now lands on the alternate screen, not the normal one. */
    public boolean showing() {
        return showing;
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
        return Math.max(0, Math.min(pictureHeight, rows - 1 - CONSOLE_ROWS));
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
                measure();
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
                synchronized (tty.lock) {
                    consoleTop = first;
                    consoleBottom = rows;
                    consoleColumns = columns;
                    consoleBack = 0;
                    b.append(consoleRows(new int[] {0}, !tty.editing()));
                }
                shownText = null;
                shownStyle = null;
                shownHint = null;
                everything = true;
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
     * The console's rows from its text (under the terminal's lock), for the console's place on
     * the screen: the cursor to its first row, the rows below it cleared, then the rows of the
     * text's whole lines that end back[0] rows before its last (see SessionText.rows, which
     * sets back[0] to where they end), as many as leave room for the line being typed, and,
     * withPartial, the text after the last line end; the cursor is left where that ends.
     */
    private String consoleRows(int[] back, boolean withPartial) {
        int width = consoleColumns;
        List<String> partial = withPartial
                ? SessionText.wrap(consoleText.lastPartial(), width) : List.of("");
        int room = Math.max(0, consoleBottom - consoleTop + 1 - partial.size());
        StringBuilder b = new StringBuilder();
        b.append(ESC).append(consoleTop).append(";1H").append(ESC).append("0m").append(ESC)
                .append('J');
        for (String row : consoleText.rows(width, back, room)) {
            b.append(row).append("\r\n");
        }
        if (withPartial) {
            b.append(String.join("\r\n", partial));
        }
        return b.toString();
    }

    /**
     * Scrolls the console back (1) or on (-1) by a page (its rows less two) through the text of
     * the session, while a line is typed: the rows above the line being typed show the text
     * from there, and the line is drawn again below them. Printing brings the console back to
     * its end (see print).
     */
    private void scrollConsole(int direction) {
        assert locks.mayTake(model.lock);
        synchronized (model.lock) {
            if (ended || !showing) {
                return;
            }
            synchronized (tty.lock) {
                int page = Math.max(1, consoleBottom - consoleTop - 1);
                int[] back = {Math.max(0, consoleBack + direction * page)};
                String drawn = consoleRows(back, false);
                if (back[0] == consoleBack) {
                    return;
                }
                consoleBack = back[0];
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
        synchronized (tty.lock) {
            if (!showing) {
                return tty.write(shown);
            }
            if (consoleBack > 0) {
                consoleBack = 0;
                tty.writeRaw(bytes(consoleRows(new int[] {0}, true)));
            }
            return tty.write(consoleText.continuation(shown, consoleColumns));
        }
    }

    /** Moves the view in the direction given (see PictureView.scroll). */
    private void scroll(int down, int right) {
        assert locks.mayTake(model.lock);
        synchronized (model.lock) {
            view.scroll(down, right);
            everything = true;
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
                if (signature() != shownSignature) {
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

    /** The windows shown: open ones with a picture, in the order they were created. */
    private List<Shown> shownWindows() {
        List<Shown> out = new ArrayList<>();
        for (Shown w : all) {
            if (!w.win.closed && !w.win.deleted) {
                out.add(w);
            }
        }
        return out;
    }

    private long signature() {
        long sig = 17;
        for (Shown w : shownWindows()) {
            sig = sig * 31 + w.number;
            sig = sig * 31 + w.text.version();
        }
        return sig;
    }

    /**
     * Brings the pictures to the terminal's scale and measures them: the height of the windows
     * stacked (a blank row between two).
     */
    private List<TextPicture> measure() {
        List<TextPicture> pictures = new ArrayList<>();
        double base = TextPicture.fontCellWidth();
        pictureHeight = 0;
        for (Shown w : shownWindows()) {
            w.text.rescale(scale(w.text.pixelWidth(), columns, base));
            pictureHeight += (pictureHeight > 0 ? 1 : 0) + w.text.rows();
            pictures.add(w.text);
        }
        return pictures;
    }

    /** Writes the cells of the picture and hint that differ from what the screen shows. */
    private void render() {
        if (ended || !showing) {
            return;
        }
        List<TextPicture> pictures = measure();
        shownSignature = signature();
        if (wantedPictureRows() > pictureRows) {
            grown = true;
        }
        long placement = view.placement();
        view.layout(pictures, pictureRows, columns);
        StringBuilder names = new StringBuilder();
        for (Shown w : shownWindows()) {
            names.append(w.number).append(' ');
        }
        if (!names.toString().equals(shownWindows) || view.placement() != placement) {
            shownWindows = names.toString();
            everything = true;
        }
        int cells = pictureRows * columns;
        if (shownText == null || shownText.length != cells) {
            shownText = new String[cells];
            shownStyle = new long[cells];
            java.util.Arrays.fill(shownStyle, -2);
            everything = true;
        }
        // The screen rows to compare: those showing picture rows that changed.
        boolean[] compare = new boolean[pictureRows];
        for (int i = 0; i < pictures.size(); i++) {
            int[] changed = pictures.get(i).takeChangedRows();
            for (int y = 0; y < pictureRows; y++) {
                if (view.windowOf(y) == i && view.rowOf(y) >= changed[0]
                        && view.rowOf(y) < changed[1]) {
                    compare[y] = true;
                }
            }
        }
        if (everything) {
            java.util.Arrays.fill(compare, true);
            everything = false;
        }

        StringBuilder out = new StringBuilder();
        String[] text = new String[columns];
        int[] fg = new int[columns];
        int[] bg = new int[columns];
        long style = -3;
        int cursor = -1;
        for (int y = 0; y < pictureRows; y++) {
            if (!compare[y]) {
                continue;
            }
            view.row(y, text, fg, bg);
            for (int x = 0; x < columns; x++) {
                String ch = text[x];
                long st = styleOf(fg[x], bg[x]);
                int i = y * columns + x;
                if (ch.equals(shownText[i]) && shownStyle[i] == st) {
                    continue;
                }
                shownText[i] = ch;
                shownStyle[i] = st;
                if (ch.isEmpty()) {
                    // The second column of a wide character, written with the first.
                    continue;
                }
                if (cursor != i) {
                    out.append(ESC).append(y + 1).append(';').append(x + 1).append('H');
                }
                if (st != style) {
                    out.append(sgr(st));
                    style = st;
                }
                out.append(ch);
                cursor = i + Math.max(1, pym.wire.Text.columns(ch));
            }
        }
        String hint = PictureView.hint(view.where(), columns);
        if (!hint.equals(shownHint)) {
            shownHint = hint;
            out.append(ESC).append(pictureRows + 1).append(";1H").append(ESC).append("0;7m")
                    .append(hint).append(ESC).append("0m");
        }
        if (out.length() > 0) {
            // The cursor and its attributes are the console's: kept and put back.
            tty.writeLater(
                    bytes("\0337" + ESC + "?25l" + out + ESC + "0m" + "\0338" + ESC + "?25h"));
        }
    }

    /** A cell's colours as one value: foreground and background, -1 for the default. */
    private long styleOf(int fg, int bg) {
        return ((long) fg << 32) ^ (bg & 0xFFFFFFFFL);
    }

    private String sgr(long st) {
        return Colors.terminalStyle(colors, (int) (st >> 32), (int) st);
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
            synchronized (tty.lock) {
                showing = false;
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
            if (!fits()) {
                // Whatever was printed meanwhile.
                tty.write(consoleText.takeUnshown(!tty.editing()));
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
