package pym.terminal;

import java.util.ArrayList;
import java.util.List;
import pym.picture.TextPicture;

/**
 * What the terminal's picture area shows of the windows' text pictures: the pictures stacked
 * (a blank row between two), the frozen bands of a single window (see TextPicture) kept in
 * view, and the rest from the view's scroll position on.
 *
 * A view never shows a part of a label's text. When the picture has a sheet's columns (the
 * boxes of its top band's labels, TextPicture.bandColumns), the scrolled part starts at the
 * left edge of one of them and shows only those that fit in it whole: a column that would be
 * cut at the right edge is left blank, its letter too. Any other label that the view's edges
 * cut shows shortened with an ellipsis, or not at all (TextPicture.view).
 */
final class PictureView {
    private List<TextPicture> windows = new ArrayList<>();
    /** Picture rows and columns of the screen. */
    private int rows;
    private int columns;
    private int pictureHeight;
    private int pictureWidth;
    private int topBand;
    private int leftBand;
    /** The first row and column of the scrolled part, counted from the bands' ends. */
    private int viewTop;
    private int viewLeft;
    /** The sheet's columns of a single window, as [from, to) picture columns; else empty. */
    private List<int[]> sheetColumns = new ArrayList<>();
    /** The picture columns [shownFrom, shownTo) that the scrolled part shows. */
    private int shownFrom;
    private int shownTo;
    /** Each screen row's window (-1 for a blank row between two) and row in it. */
    private int[] windowOf = new int[0];
    private int[] rowOf = new int[0];

    /**
     * Lays the view out for the pictures (at their scale) on a screen area of the given rows
     * and columns; keeps the scroll position, moved back to where the pictures still fill the
     * area and, with a sheet's columns, to the start of one.
     */
    void layout(List<TextPicture> pictures, int rows, int columns) {
        windows = pictures;
        this.rows = rows;
        this.columns = columns;
        pictureHeight = 0;
        pictureWidth = 0;
        for (TextPicture p : pictures) {
            pictureHeight += (pictureHeight > 0 ? 1 : 0) + p.rows();
            pictureWidth = Math.max(pictureWidth, p.columns());
        }
        topBand = 0;
        leftBand = 0;
        sheetColumns = new ArrayList<>();
        if (pictures.size() == 1) {
            topBand = pictures.get(0).topBand();
            leftBand = pictures.get(0).leftBand();
        }
        // Bands that would fill the area are no use.
        if (topBand >= rows) {
            topBand = 0;
        }
        if (leftBand >= columns) {
            leftBand = 0;
        }
        if (topBand > 0) {
            sheetColumns = pictures.get(0).bandColumns();
        }
        viewTop = Math.max(0, Math.min(viewTop, pictureHeight - rows));
        int width = columns - leftBand;
        if (sheetColumns.isEmpty()) {
            viewLeft = Math.max(0, Math.min(viewLeft, pictureWidth - columns));
            shownFrom = leftBand + viewLeft;
            shownTo = shownFrom + width;
        } else {
            int i = Math.min(sheetColumnAt(leftBand + viewLeft), lastSheetPosition(width));
            shownFrom = i == 0 ? leftBand : sheetColumns.get(i)[0];
            viewLeft = shownFrom - leftBand;
            shownTo = shownFrom + width;
            for (int[] c : sheetColumns) {
                if (c[0] < shownTo && c[1] > shownTo) {
                    shownTo = c[0];
                }
            }
        }
        windowOf = new int[rows];
        rowOf = new int[rows];
        for (int y = 0; y < rows; y++) {
            int stacked = y < topBand ? y : y + viewTop;
            windowOf[y] = -1;
            for (int i = 0; i < pictures.size(); i++) {
                int n = pictures.get(i).rows();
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
    }

    /** The sheet column that holds the picture column, or the last one before it; 0 if none. */
    private int sheetColumnAt(int column) {
        int i = 0;
        while (i + 1 < sheetColumns.size() && sheetColumns.get(i + 1)[0] <= column) {
            i++;
        }
        return i;
    }

    /** The sheet column farthest on that a view may start at: from it on, the rest fits. */
    private int lastSheetPosition(int width) {
        int end = pictureWidth;
        for (int i = 0; i < sheetColumns.size(); i++) {
            int start = i == 0 ? leftBand : sheetColumns.get(i)[0];
            if (end - start <= width) {
                return i;
            }
        }
        return sheetColumns.size() - 1;
    }

    /**
     * Moves the view: up and down by a page (the scrolled rows less one, so that one row stays
     * in view), left and right by half the scrolled columns, by whole sheet columns when the
     * picture has them. The next layout keeps the position within the picture.
     */
    void scroll(int down, int right) {
        viewTop += down * Math.max(1, rows - topBand - 1);
        if (right == 0) {
            return;
        }
        if (sheetColumns.isEmpty()) {
            viewLeft += right * Math.max(1, (columns - leftBand) / 2);
            return;
        }
        int whole = 0;
        for (int[] c : sheetColumns) {
            if (c[0] >= shownFrom && c[1] <= shownTo) {
                whole++;
            }
        }
        int i = sheetColumnAt(shownFrom) + right * Math.max(1, whole / 2);
        i = Math.max(0, Math.min(i, sheetColumns.size() - 1));
        viewLeft = (i == 0 ? leftBand : sheetColumns.get(i)[0]) - leftBand;
    }

    /**
     * Changes whenever the layout puts the pictures' cells elsewhere on the screen: the scroll
     * position, the bands, the columns shown.
     */
    long placement() {
        long p = 17;
        for (int v : new int[] {rows, columns, topBand, leftBand, viewTop, shownFrom, shownTo}) {
            p = p * 31 + v;
        }
        return p;
    }

    /** The window (its index in the pictures laid out) that the screen row shows; -1 if none. */
    int windowOf(int y) {
        return windowOf[y];
    }

    /** The row of its window that the screen row shows. */
    int rowOf(int y) {
        return rowOf[y];
    }

    /**
     * The screen row's columns: into text the characters of each ("" for the second column of
     * a wide one), into color and background their colours (-1 where the view shows nothing).
     */
    void row(int y, String[] text, int[] color, int[] background) {
        java.util.Arrays.fill(text, 0, columns, " ");
        java.util.Arrays.fill(color, 0, columns, -1);
        java.util.Arrays.fill(background, 0, columns, -1);
        if (windowOf[y] < 0) {
            return;
        }
        TextPicture p = windows.get(windowOf[y]);
        int r = rowOf[y];
        int band = Math.min(leftBand, p.columns());
        p.view(r, 0, band, text, color, 0);
        for (int x = 0; x < band; x++) {
            background[x] = p.backgroundAt(r, x);
        }
        int to = Math.min(shownTo, p.columns());
        if (shownFrom < to) {
            p.view(r, shownFrom, to, text, color, leftBand);
            for (int c = shownFrom; c < to; c++) {
                background[leftBand + c - shownFrom] = p.backgroundAt(r, c);
            }
        }
    }

    /**
     * What is in view, for the hint: in the sheet's own labels (the text of the bands) when
     * the picture has bands ("rows 18-35, columns D-L": the row labels of the first and last
     * rows in view, the first and last column labels in view), else in picture rows and
     * columns ("rows 1-34 of 36, columns 1-140 of 168"); empty without a picture.
     */
    String where() {
        if (pictureHeight == 0) {
            return "";
        }
        int lastRow = Math.min(pictureHeight, viewTop + rows);
        int lastColumn = Math.min(pictureWidth, viewLeft + columns);
        String rowsInView = null;
        String columnsInView = null;
        if (windows.size() == 1 && (topBand > 0 || leftBand > 0)) {
            rowsInView = rowLabels(windows.get(0), topBand + viewTop, lastRow);
            columnsInView = columnLabels(windows.get(0), shownFrom, shownTo);
        }
        if (rowsInView == null) {
            rowsInView = (viewTop + 1) + "-" + lastRow + " of " + pictureHeight;
        }
        if (columnsInView == null) {
            columnsInView = (viewLeft + 1) + "-" + lastColumn + " of " + pictureWidth;
        }
        return "rows " + rowsInView + ", columns " + columnsInView;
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
                sb.append(p.cellAt(r, c));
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
                if (p.cellAt(r, c).equals(" ")) {
                    c++;
                    continue;
                }
                int start = c;
                StringBuilder sb = new StringBuilder();
                while (c < end && !p.cellAt(r, c).equals(" ")) {
                    sb.append(p.cellAt(r, c));
                    c++;
                }
                if (start >= from && c <= to) {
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

    /** The keys that scroll, from the longest way of naming them to the shortest. */
    private static final String[] KEYS = {
        " PgUp PgDn Alt-Left Alt-Right: scroll the picture   Alt-PgUp Alt-PgDn: scroll the"
            + " console",
        " PgUp PgDn Alt-Left Alt-Right: scroll the picture, Alt-PgUp Alt-PgDn the console",
        " PgUp PgDn Alt-arrows: scroll the picture, Alt-PgUp Alt-PgDn the console",
        " PgUp PgDn Alt-arrows: picture, Alt-PgUp Alt-PgDn: console",
        " PgUp PgDn Alt-arrows: picture, Alt-PgUp/PgDn: console",
    };

    /**
     * The hint line, columns wide: the keys, named as fully as the width leaves room for
     * beside what is in view, then what is in view; cut at the width when even the shortest
     * names leave no room.
     */
    static String hint(String where, int columns) {
        String tail = where.isEmpty() ? "" : "   " + where;
        String keys = KEYS[KEYS.length - 1];
        for (String k : KEYS) {
            if (k.length() + tail.length() <= columns) {
                keys = k;
                break;
            }
        }
        StringBuilder sb = new StringBuilder(keys + tail);
        if (sb.length() > columns) {
            sb.setLength(columns);
        }
        while (sb.length() < columns) {
            sb.append(' ');
        }
        return sb.toString();
    }
}
