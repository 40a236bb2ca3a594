package pym.terminal;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import pym.model.Colors;
import pym.model.Win;
import pym.picture.TextPicture;
import pym.wire.Text;

/**
 * The top of the terminal's alternate screen: the open windows' text pictures, stacked in the
 * order they were made, and a one-line hint below them. It keeps what the screen shows there,
 * so that bringing it up to date writes only the character cells that changed. The pictures'
 * scale follows the terminal's width, so that a wide terminal shows a whole window; a picture
 * larger than its area shows the part its view gives (PictureView).
 *
 * <p>Used under the model's lock, which the pictures are drawn under.
 */
final class PictureArea {
    /**
     * How far a narrow terminal stretches the picture: a column at most this many times as wide
     * as a character of the 12-point monospaced font, so that a label's characters still lie
     * close to where the window shows them, and a sheet's cell (94 pixels inside its grid
     * lines) keeps at least 11 columns: 10 for a value of 10 characters and the blank that
     * parts it from the next cell.
     */
    static final double MAX_STRETCH = 1.2;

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

    private final Colors.Depth colors;
    private final List<Shown> all = new CopyOnWriteArrayList<>();
    /** What the area shows of the pictures: its scroll position, its bands. */
    private final PictureView view = new PictureView();
    /** The windows stacked, in rows (a blank row between two), as last measured. */
    private int height;
    /** What the screen shows of the picture and hint now; null when unknown. */
    private String[] shownText;
    private long[] shownStyle;
    private String shownHint;
    private long shownSignature = Long.MIN_VALUE;
    /** Whether every row must be compared again (after a scroll, a resize, a new window). */
    private boolean everything = true;
    private String shownWindows = "";

    PictureArea(Colors.Depth colors) {
        this.colors = colors;
    }

    /**
     * The pixels of a picture's column for a window that wide on a terminal that many columns
     * wide: base (a character of the font), or more, up to MAX_STRETCH times that, so that the
     * window fits the terminal's width.
     */
    static double scale(int width, int columns, double base) {
        double fit = width / (double) Math.max(1, columns);
        return Math.max(base, Math.min(base * MAX_STRETCH, fit));
    }

    /** Shows the window's picture from now on, below those of the windows made before it. */
    void add(Win win, TextPicture text) {
        all.add(new Shown(win, text));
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

    /** Whether anything shown here changed since it was last drawn (a picture, a window). */
    boolean changedSinceDrawn() {
        return signature() != shownSignature;
    }

    /**
     * Brings the pictures to the scale of a terminal that many columns wide and measures them:
     * the height of the windows stacked (a blank row between two).
     */
    int measure(int columns) {
        measured(columns);
        return height;
    }

    /** The height of the windows stacked, as last measured. */
    int height() {
        return height;
    }

    private List<TextPicture> measured(int columns) {
        List<TextPicture> pictures = new ArrayList<>();
        double base = TextPicture.fontCellWidth();
        height = 0;
        for (Shown w : shownWindows()) {
            w.text.rescale(scale(w.text.pixelWidth(), columns, base));
            height += (height > 0 ? 1 : 0) + w.text.rows();
            pictures.add(w.text);
        }
        return pictures;
    }

    /** The screen shows nothing of the area any more (cleared, or laid out anew). */
    void forget() {
        shownText = null;
        shownStyle = null;
        shownHint = null;
        everything = true;
    }

    /** Moves the view in the direction given (see PictureView.scroll). */
    void scroll(int down, int right) {
        view.scroll(down, right);
        everything = true;
    }

    /**
     * What to write to bring the area's rows (the picture's, then the hint below them) up to
     * date on a terminal that many columns wide: the cells that differ from what it shows,
     * with the cursor and its attributes, which are the console's, kept and put back; empty
     * when nothing differs.
     */
    String draw(int rows, int columns) {
        List<TextPicture> pictures = measured(columns);
        shownSignature = signature();
        long placement = view.placement();
        view.layout(pictures, rows, columns);
        StringBuilder names = new StringBuilder();
        for (Shown w : shownWindows()) {
            names.append(w.number).append(' ');
        }
        if (!names.toString().equals(shownWindows) || view.placement() != placement) {
            shownWindows = names.toString();
            everything = true;
        }
        int cells = rows * columns;
        if (shownText == null || shownText.length != cells) {
            shownText = new String[cells];
            shownStyle = new long[cells];
            Arrays.fill(shownStyle, -2);
            everything = true;
        }
        // The screen rows to compare: those showing picture rows that changed.
        boolean[] compare = new boolean[rows];
        for (int i = 0; i < pictures.size(); i++) {
            int[] changed = pictures.get(i).takeChangedRows();
            for (int y = 0; y < rows; y++) {
                if (view.windowOf(y) == i && view.rowOf(y) >= changed[0]
                        && view.rowOf(y) < changed[1]) {
                    compare[y] = true;
                }
            }
        }
        if (everything) {
            Arrays.fill(compare, true);
            everything = false;
        }

        String esc = TerminalScreen.ESC;
        StringBuilder out = new StringBuilder();
        String[] text = new String[columns];
        int[] fg = new int[columns];
        int[] bg = new int[columns];
        long style = -3;
        int cursor = -1;
        for (int y = 0; y < rows; y++) {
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
                    out.append(esc).append(y + 1).append(';').append(x + 1).append('H');
                }
                if (st != style) {
                    out.append(sgr(st));
                    style = st;
                }
                out.append(ch);
                cursor = i + Math.max(1, Text.columns(ch));
            }
        }
        String hint = PictureView.hint(view.where(), columns);
        if (!hint.equals(shownHint)) {
            shownHint = hint;
            out.append(esc).append(rows + 1).append(";1H").append(esc).append("0;7m")
                    .append(hint).append(esc).append("0m");
        }
        if (out.length() == 0) {
            return "";
        }
        return "\0337" + esc + "?25l" + out + esc + "0m" + "\0338" + esc + "?25h";
    }

    /** A cell's colours as one value: foreground and background, -1 for the default. */
    private static long styleOf(int fg, int bg) {
        return ((long) fg << 32) ^ (bg & 0xFFFFFFFFL);
    }

    private String sgr(long st) {
        return Colors.terminalStyle(colors, (int) (st >> 32), (int) st);
    }
}
