package pym;

import java.util.ArrayList;
import java.util.List;
import org.jline.keymap.KeyMap;
import org.jline.reader.Binding;
import org.jline.reader.LineReader;
import org.jline.reader.Reference;
import org.jline.utils.InfoCmp;

/**
 * The whole terminal as the front end: the windows' text pictures at the top (on the
 * terminal's alternate screen), a one-line hint below them, and under that the console, a
 * scrolling region in which text is printed and lines are typed. The picture is brought up to
 * date within a moment of a change, at once when the program pauses (so that a flash is seen),
 * and only the character cells that changed are written.
 */
final class TerminalScreen {
    /** Console rows: eight lines of output and the line being typed, and one more. */
    static final int CONSOLE_ROWS = 10;
    /** The smallest terminal with a useful view: a few picture rows above the console. */
    static final int MIN_ROWS = CONSOLE_ROWS + 1 + 3;
    static final int MIN_COLUMNS = 30;
    private static final String ESC = "\033[";
    private static final long REFRESH_MS = 40;

    enum ColorDepth { NONE, BASIC, PALETTE, TRUE }

    private static volatile TerminalScreen current;

    private final Tty tty;
    private final ColorDepth colors;
    private int rows;
    private int columns;
    /** Picture rows on the screen (the hint follows them, then the console). */
    private int pictureRows;
    /** The first row and column of the picture that the screen shows. */
    private int viewTop;
    private int viewLeft;
    private int pictureHeight;
    private int pictureWidth;
    /** What the screen shows of the picture and hint now; null after a resize. */
    private char[] shownText;
    private long[] shownStyle;
    private String shownHint;
    private long shownSignature = Long.MIN_VALUE;
    /** Whether every row must be compared again (after a scroll, a resize, a new window). */
    private boolean everything = true;
    private String shownWindows = "";
    private boolean ended;
    /** The console text shown so far, for drawing its last lines again after a resize. */
    private java.util.function.Supplier<String> consoleText = () -> "";

    private TerminalScreen(Tty tty, int rows, int columns) {
        this.tty = tty;
        this.colors = colorsOf(tty);
        layout(rows, columns);
    }

    /** Whether windows get a text picture. */
    static boolean active() {
        return current != null;
    }

    /**
     * Takes over the terminal; null when it is too small for a useful view (the console then
     * stays a plain line console).
     */
    static TerminalScreen start(Tty tty) {
        int[] size = tty.openedSize;
        if (size == null || size[0] < MIN_ROWS || size[1] < MIN_COLUMNS) {
            return null;
        }
        TerminalScreen s = new TerminalScreen(tty, size[0], size[1]);
        s.bindKeys();
        tty.writeRaw(bytes(ESC + "?1049h" + ESC + "0m" + ESC + "2J"));
        s.enterRegion();
        current = s;
        Thread t = new Thread(s::refreshLoop, "terminal picture");
        t.setDaemon(true);
        t.start();
        Tty.onResize(s::resized);
        return s;
    }

    private static ColorDepth colorsOf(Tty tty) {
        String colorTerm = System.getenv("COLORTERM");
        if (colorTerm != null && (colorTerm.contains("truecolor") || colorTerm.contains("24bit"))) {
            return ColorDepth.TRUE;
        }
        Integer n = tty.reader().getTerminal().getNumericCapability(InfoCmp.Capability.max_colors);
        if (n == null || n < 8) {
            return ColorDepth.NONE;
        }
        return n >= 256 ? ColorDepth.PALETTE : ColorDepth.BASIC;
    }

    private void layout(int rows, int columns) {
        this.rows = rows;
        this.columns = columns;
        int console = Math.min(CONSOLE_ROWS, Math.max(1, rows - 1));
        pictureRows = Math.max(0, rows - console - 1);
        shownText = null;
        shownStyle = null;
        shownHint = null;
        everything = true;
    }

    /** The console's scrolling region under the hint, and the cursor in it. */
    private void enterRegion() {
        int first = pictureRows + 2;
        tty.writeRaw(bytes(ESC + first + ";" + rows + "r" + ESC + first + ";1H"));
        tty.resized(rows - first + 1, columns);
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

    /** Moves the view by half a screen in the direction given. */
    private void scroll(int down, int right) {
        synchronized (Model.LOCK) {
            viewTop += down * Math.max(1, pictureRows / 2);
            viewLeft += right * Math.max(1, columns / 2);
            everything = true;
            render();
        }
    }

    private void resized() {
        int[] size = Tty.size();
        if (size == null) {
            return;
        }
        int first;
        synchronized (Model.LOCK) {
            if (ended) {
                return;
            }
            layout(size[0], size[1]);
            first = pictureRows + 2;
            // Through the same queue as the picture, so that nothing meant for the old layout
            // arrives after the screen was cleared.
            StringBuilder redraw = new StringBuilder();
            redraw.append(ESC).append("r").append(ESC).append("0m").append(ESC).append("2J");
            redraw.append(ESC).append(first).append(';').append(rows).append('r');
            redraw.append(ESC).append(first).append(";1H");
            // The console's last lines again; the line being typed is drawn by the reader.
            String text = consoleText.get();
            int end = text.lastIndexOf('\n');
            if (end >= 0) {
                int start = end;
                for (int n = 0; n < rows - first && start > 0; n++) {
                    start = text.lastIndexOf('\n', start - 1);
                }
                redraw.append(text.substring(start + 1, end + 1).replace("\n", "\r\n"));
            }
            tty.writeLater(bytes(redraw.toString()));
            render();
        }
        try {
            tty.drain();
        } catch (InterruptedException e) {
            return;
        }
        tty.resized(rows - first + 1, columns);
    }

    void consoleTextFrom(java.util.function.Supplier<String> text) {
        consoleText = text;
    }

    /** Brings the picture up to date before returning. */
    static void showNow() {
        TerminalScreen s = current;
        if (s != null) {
            synchronized (Model.LOCK) {
                s.render();
            }
        }
    }

    /** Shows changes within a moment: at most one update every REFRESH_MS, however many. */
    private void refreshLoop() {
        while (true) {
            try {
                Thread.sleep(REFRESH_MS);
            } catch (InterruptedException e) {
                return;
            }
            synchronized (Model.LOCK) {
                if (ended) {
                    return;
                }
                if (signature() != shownSignature) {
                    render();
                }
            }
        }
    }

    /** The windows shown: open ones with a picture, in the order they were created. */
    private static List<Win> shownWindows() {
        List<Win> out = new ArrayList<>();
        for (Win w : Model.CREATED) {
            if (!w.closed && !w.deleted && w.text != null) {
                out.add(w);
            }
        }
        return out;
    }

    private static long signature() {
        long sig = 17;
        for (Win w : shownWindows()) {
            sig = sig * 31 + w.number;
            sig = sig * 31 + w.text.version();
        }
        return sig;
    }

    /** Writes the cells of the picture and hint that differ from what the screen shows. */
    private void render() {
        if (ended) {
            return;
        }
        List<Win> windows = shownWindows();
        shownSignature = signature();
        StringBuilder names = new StringBuilder();
        pictureHeight = 0;
        pictureWidth = 0;
        for (Win w : windows) {
            names.append(w.number).append(' ');
            pictureHeight += (pictureHeight > 0 ? 1 : 0) + w.text.rows();
            pictureWidth = Math.max(pictureWidth, w.text.columns());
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
        // The screen rows to compare: those of the picture rows that changed.
        boolean[] compare = new boolean[pictureRows];
        int offset = 0;
        for (Win w : windows) {
            int[] changed = w.text.takeChangedRows();
            int from = Math.max(0, offset + changed[0] - viewTop);
            int to = (int) Math.min(pictureRows, (long) offset + changed[1] - viewTop);
            for (int y = from; y < to; y++) {
                compare[y] = true;
            }
            offset += w.text.rows() + 1;
        }
        if (everything) {
            java.util.Arrays.fill(compare, true);
            everything = false;
        }

        StringBuilder out = new StringBuilder();
        long style = -3;
        int cursor = -1;
        int windowIndex = 0;
        int rowInWindow = viewTop;
        // Find the window and row the view starts at.
        while (windowIndex < windows.size()
                && rowInWindow >= windows.get(windowIndex).text.rows() + 1) {
            rowInWindow -= windows.get(windowIndex).text.rows() + 1;
            windowIndex++;
        }
        for (int y = 0; y < pictureRows; y++) {
            TextPicture p = windowIndex < windows.size() ? windows.get(windowIndex).text : null;
            boolean onRow = p != null && rowInWindow < p.rows();
            for (int x = 0; compare[y] && x < columns; x++) {
                int c = viewLeft + x;
                char ch = ' ';
                long st = styleOf(-1, -1);
                if (onRow && c < p.columns()) {
                    ch = p.charAt(rowInWindow, c);
                    st = styleOf(p.colorAt(rowInWindow, c), p.backgroundAt(rowInWindow, c));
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
            rowInWindow++;
            if (p != null && rowInWindow > p.rows()) {
                windowIndex++;
                rowInWindow = 0;
            }
        }
        String hint = hint();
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

    private String hint() {
        String keys = " PgUp PgDn Alt-Left Alt-Right: scroll the picture";
        String where = pictureHeight == 0 ? "" : "   rows " + (viewTop + 1) + "-"
                + Math.min(pictureHeight, viewTop + pictureRows) + " of " + pictureHeight
                + ", columns " + (viewLeft + 1) + "-" + Math.min(pictureWidth, viewLeft + columns)
                + " of " + pictureWidth;
        StringBuilder sb = new StringBuilder(keys + where);
        if (sb.length() > columns) {
            sb.setLength(columns);
        }
        while (sb.length() < columns) {
            sb.append(' ');
        }
        return sb.toString();
    }

    /** A cell's colours as one value: foreground and background, -1 for the default. */
    private long styleOf(int fg, int bg) {
        return ((long) fg << 32) ^ (bg & 0xFFFFFFFFL);
    }

    private String sgr(long st) {
        int fg = (int) (st >> 32);
        int bg = (int) st;
        StringBuilder sb = new StringBuilder(ESC).append('0');
        switch (colors) {
            case NONE:
                // Without colours any filled background stands out in reverse video.
                if (bg != -1 && bg != TextPicture.WHITE) {
                    sb.append(";7");
                }
                break;
            case TRUE:
                if (fg != -1) {
                    sb.append(";38;2;").append(fg >> 16 & 255).append(';').append(fg >> 8 & 255)
                            .append(';').append(fg & 255);
                }
                if (bg != -1) {
                    sb.append(";48;2;").append(bg >> 16 & 255).append(';').append(bg >> 8 & 255)
                            .append(';').append(bg & 255);
                }
                break;
            case PALETTE:
                if (fg != -1) {
                    sb.append(";38;5;").append(palette(fg));
                }
                if (bg != -1) {
                    sb.append(";48;5;").append(palette(bg));
                }
                break;
            default:
                if (fg != -1) {
                    int n = basic(fg);
                    sb.append(';').append(n < 8 ? 30 + n : 90 + n - 8);
                }
                if (bg != -1) {
                    int n = basic(bg);
                    sb.append(';').append(n < 8 ? 40 + n : 100 + n - 8);
                }
                break;
        }
        return sb.append('m').toString();
    }

    /** The nearest of the 6x6x6 colour cube or the grey ramp of a 256-colour terminal. */
    static int palette(int rgb) {
        int r = rgb >> 16 & 255;
        int g = rgb >> 8 & 255;
        int b = rgb & 255;
        int[] levels = {0, 95, 135, 175, 215, 255};
        int ri = nearest(levels, r);
        int gi = nearest(levels, g);
        int bi = nearest(levels, b);
        int cube = 16 + 36 * ri + 6 * gi + bi;
        int cubeError = sq(levels[ri] - r) + sq(levels[gi] - g) + sq(levels[bi] - b);
        int grey = Math.max(0, Math.min(23, (int) Math.round(((r + g + b) / 3.0 - 8) / 10)));
        int gv = 8 + 10 * grey;
        int greyError = sq(gv - r) + sq(gv - g) + sq(gv - b);
        return greyError < cubeError ? 232 + grey : cube;
    }

    /** The nearest of the sixteen basic colours (their usual xterm values). */
    static int basic(int rgb) {
        int[] values = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD,
            0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF,
            0xFFFFFF};
        int best = 0;
        int bestError = Integer.MAX_VALUE;
        for (int i = 0; i < values.length; i++) {
            int v = values[i];
            int e = sq((v >> 16 & 255) - (rgb >> 16 & 255)) + sq((v >> 8 & 255) - (rgb >> 8 & 255))
                    + sq((v & 255) - (rgb & 255));
            if (e < bestError) {
                bestError = e;
                best = i;
            }
        }
        return best;
    }

    private static int nearest(int[] levels, int v) {
        int best = 0;
        for (int i = 1; i < levels.length; i++) {
            if (Math.abs(levels[i] - v) < Math.abs(levels[best] - v)) {
                best = i;
            }
        }
        return best;
    }

    private static int sq(int v) {
        return v * v;
    }

    /** Leaves the alternate screen with the terminal as it was. */
    void end() {
        synchronized (Model.LOCK) {
            ended = true;
            current = null;
        }
        tty.end(ESC + "r" + ESC + "0m" + ESC + "?25h" + ESC + "?1049l");
    }

    private static byte[] bytes(String s) {
        return s.getBytes(java.nio.charset.StandardCharsets.UTF_8);
    }
}
