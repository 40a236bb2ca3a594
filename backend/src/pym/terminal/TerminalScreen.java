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
 * header rows and columns, see TextPicture) stay in view meanwhile. A terminal smaller than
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
     * close to where the window shows them.
     */
    static final double MAX_STRETCH = 1.25;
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
    /** The first row and column of the scrolled part of the picture that the screen shows. */
    private int viewTop;
    private int viewLeft;
    private int pictureHeight;
    private int pictureWidth;
    /** The frozen bands in use: rows and columns of the picture that never scroll. */
    private int topBand;
    private int leftBand;
    /** What the screen shows of the picture and hint now; null after a resize. */
    private char[] shownText;
    private long[] shownStyle;
    private String shownHint;
    private long shownSignature = Long.MIN_VALUE;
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
        Tty.onResize(s::resized);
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
                b.append(ESC).append(first).append(";1H");
                if (!clear) {
                    b.append(ESC).append("0m").append(ESC).append('J');
                }
                // The console's last lines again; the line being edited is drawn by the reader.
                String lines = consoleText.lastLines(rows - first);
                if (!tty.editing()) {
                    lines += consoleText.lastPartial();
                }
                b.append(lines.replace("\n", "\r\n"));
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
        };
        int[][] moves = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        KeyMap<Binding> main = reader.getKeyMaps().get(LineReader.MAIN);
        for (int i = 0; i < keys.length; i++) {
            int[] m = moves[i];
            reader.getWidgets().put(keys[i][0], () -> {
                scroll(m[0], m[1]);
                return true;
            });
            for (int k = 1; k < keys[i].length; k++) {
                main.bind(new Reference(keys[i][0]), keys[i][k]);
            }
        }
    }

    /**
     * Moves the view in the direction given: up and down by a page (the scrolled rows less
     * one, so that one row stays in view), left and right by half the scrolled columns.
     */
    private void scroll(int down, int right) {
        assert locks.mayTake(model.lock);
        synchronized (model.lock) {
            viewTop += down * Math.max(1, pictureRows - topBand - 1);
            viewLeft += right * Math.max(1, (columns - leftBand) / 2);
            everything = true;
            render();
        }
    }

    private void resized() {
        int[] size = tty.size();
        if (size == null) {
            return;
        }
        assert locks.mayTake(model.lock);
        synchronized (model.lock) {
            if (ended) {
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
     * Brings the pictures to the terminal's scale and measures them: the height and width of
     * the windows stacked (a blank row between two), and the bands of a single window.
     */
    private List<Shown> measure() {
        List<Shown> windows = shownWindows();
        double base = TextPicture.fontCellWidth();
        pictureHeight = 0;
        pictureWidth = 0;
        for (Shown w : windows) {
            w.text.rescale(scale(w.text.pixelWidth(), columns, base));
            pictureHeight += (pictureHeight > 0 ? 1 : 0) + w.text.rows();
            pictureWidth = Math.max(pictureWidth, w.text.columns());
        }
        topBand = 0;
        leftBand = 0;
        if (windows.size() == 1) {
            topBand = windows.get(0).text.topBand();
            leftBand = windows.get(0).text.leftBand();
        }
        return windows;
    }

    /** Writes the cells of the picture and hint that differ from what the screen shows. */
    private void render() {
        if (ended || !showing) {
            return;
        }
        List<Shown> windows = measure();
        shownSignature = signature();
        if (wantedPictureRows() > pictureRows) {
            grown = true;
        }
        // Bands that would fill the screen's picture area are no use.
        if (topBand >= pictureRows) {
            topBand = 0;
        }
        if (leftBand >= columns) {
            leftBand = 0;
        }
        StringBuilder names = new StringBuilder();
        for (Shown w : windows) {
            names.append(w.number).append(' ');
        }
        int oldTop = viewTop;
        int oldLeft = viewLeft;
        viewTop = Math.max(0, Math.min(viewTop, pictureHeight - pictureRows));
        viewLeft = Math.max(0, Math.min(viewLeft, pictureWidth - columns));
        if (!names.toString().equals(shownWindows) || viewTop != oldTop || viewLeft != oldLeft) {
            shownWindows = names.toString();
            everything = true;
        }
        int cells = pictureRows * columns;
        if (shownText == null || shownText.length != cells) {
            shownText = new char[cells];
            shownStyle = new long[cells];
            java.util.Arrays.fill(shownStyle, -2);
            everything = true;
        }
        // Each screen row's window and row in it (window -1 for a blank row).
        int[] windowOf = new int[pictureRows];
        int[] rowOf = new int[pictureRows];
        for (int y = 0; y < pictureRows; y++) {
            int stacked = y < topBand ? y : y + viewTop;
            windowOf[y] = -1;
            for (int i = 0; i < windows.size(); i++) {
                int n = windows.get(i).text.rows();
                if (stacked < n) {
                    windowOf[y] = i;
                    rowOf[y] = stacked;
                    break;
                }
                stacked -= n + 1;
                if (stacked < 0) {
                    break;
                }
            }
        }
        // The screen rows to compare: those showing picture rows that changed.
        boolean[] compare = new boolean[pictureRows];
        for (int i = 0; i < windows.size(); i++) {
            int[] changed = windows.get(i).text.takeChangedRows();
            for (int y = 0; y < pictureRows; y++) {
                if (windowOf[y] == i && rowOf[y] >= changed[0] && rowOf[y] < changed[1]) {
                    compare[y] = true;
                }
            }
        }
        if (everything) {
            java.util.Arrays.fill(compare, true);
            everything = false;
        }

        StringBuilder out = new StringBuilder();
        long style = -3;
        int cursor = -1;
        for (int y = 0; y < pictureRows; y++) {
            TextPicture p = windowOf[y] < 0 ? null : windows.get(windowOf[y]).text;
            int r = rowOf[y];
            for (int x = 0; compare[y] && x < columns; x++) {
                int c = x < leftBand ? x : x + viewLeft;
                char ch = ' ';
                long st = styleOf(-1, -1);
                if (p != null && c < p.columns()) {
                    ch = p.charAt(r, c);
                    st = styleOf(p.colorAt(r, c), p.backgroundAt(r, c));
                }
                int i = y * columns + x;
                if (shownText[i] == ch && shownStyle[i] == st) {
                    continue;
                }
                shownText[i] = ch;
                shownStyle[i] = st;
                if (cursor != i) {
                    out.append(ESC).append(y + 1).append(';').append(x + 1).append('H');
                }
                if (st != style) {
                    out.append(sgr(st));
                    style = st;
                }
                out.append(ch);
                cursor = i + 1;
            }
        }
        String hint = hint(windows.size() == 1 ? windows.get(0).text : null);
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

    /**
     * The keys, and what is in view: in the sheet's own labels (the text of the bands) when the
     * picture has bands, else in picture rows and columns.
     */
    private String hint(TextPicture single) {
        String keys = " PgUp PgDn Alt-Left Alt-Right: scroll the picture";
        String where = "";
        if (pictureHeight > 0) {
            int lastRow = Math.min(pictureHeight, viewTop + pictureRows);
            int lastColumn = Math.min(pictureWidth, viewLeft + columns);
            String rowsInView = null;
            String columnsInView = null;
            if (single != null && (topBand > 0 || leftBand > 0)) {
                rowsInView = rowLabels(single, topBand + viewTop, lastRow);
                columnsInView = columnLabels(single, leftBand + viewLeft, lastColumn);
            }
            if (rowsInView == null) {
                rowsInView = (viewTop + 1) + "-" + lastRow + " of " + pictureHeight;
            }
            if (columnsInView == null) {
                columnsInView = (viewLeft + 1) + "-" + lastColumn + " of " + pictureWidth;
            }
            where = "   rows " + rowsInView + ", columns " + columnsInView;
        }
        StringBuilder sb = new StringBuilder(keys + where);
        if (sb.length() > columns) {
            sb.setLength(columns);
        }
        while (sb.length() < columns) {
            sb.append(' ');
        }
        return sb.toString();
    }

    /** "5-34": the left band's labels of the first and last picture rows in [from, to). */
    private String rowLabels(TextPicture p, int from, int to) {
        if (leftBand == 0) {
            return null;
        }
        String first = null;
        String last = null;
        for (int r = from; r < Math.min(to, p.rows()); r++) {
            StringBuilder sb = new StringBuilder();
            for (int c = 0; c < leftBand; c++) {
                sb.append(p.charAt(r, c));
            }
            String label = sb.toString().trim();
            if (!label.isEmpty()) {
                if (first == null) {
                    first = label;
                }
                last = label;
            }
        }
        return first == null ? null : first.equals(last) ? first : first + "-" + last;
    }

    /**
     * "A-J": the first and last labels of the top band that lie wholly in the picture columns
     * [from, to), read from the band's row nearest to the scrolled rows that has text.
     */
    private String columnLabels(TextPicture p, int from, int to) {
        for (int r = topBand - 1; r >= 0; r--) {
            String first = null;
            String last = null;
            int c = leftBand;
            int end = p.columns();
            while (c < end) {
                if (p.charAt(r, c) == ' ') {
                    c++;
                    continue;
                }
                int start = c;
                while (c < end && p.charAt(r, c) != ' ') {
                    c++;
                }
                if (start >= from && c <= to) {
                    StringBuilder sb = new StringBuilder();
                    for (int k = start; k < c; k++) {
                        sb.append(p.charAt(r, k));
                    }
                    if (first == null) {
                        first = sb.toString();
                    }
                    last = sb.toString();
                }
            }
            if (first != null) {
                return first.equals(last) ? first : first + "-" + last;
            }
        }
        return null;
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

    /** Takes the terminal over again after a suspension, the picture drawn anew. */
    public void resume() {
        int[] size = tty.size();
        assert locks.mayTake(model.lock);
        synchronized (model.lock) {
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
