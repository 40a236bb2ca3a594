package pym.picture;

import java.awt.Color;
import java.awt.FontMetrics;
import java.awt.Graphics2D;
import java.awt.geom.Rectangle2D;
import java.awt.image.BufferedImage;
import java.awt.image.DataBufferInt;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import pym.model.Fonts;
import pym.model.Picture;
import pym.model.Shape;
import pym.wire.Text;

/**
 * A window's picture as character cells, made from what is drawn on it, for a terminal.
 *
 * Columns are a fixed number of pixels wide, the scale: at first the width of one character
 * of the 12-point monospaced font, and whatever rescale sets later (what was drawn is then laid
 * out again at the new scale). Text rows are not: each distinct baseline of the labels drawn
 * makes a row of its own, and a label whose baseline lies within a third of its font's ascent
 * of a row's baseline joins that row.
 *
 * A label is kept to the filled shape it was drawn in (the latest one under its middle; the
 * window itself when there is none): that shape's cells are the columns whose middles lie in
 * it, less its last column, which stays blank, so that the texts of two shapes side by side (a
 * sheet's cells) are always apart. The label takes as many columns as a terminal gives its
 * characters (a wide one two, a combining one none), centred on the span its pixels cover and
 * moved to lie within the shape's cells; when it needs more columns than those cells, it shows
 * its first characters and an ellipsis in the last one. A label never shows in part: one drawn
 * over another in the same row takes the other's characters away. Filled shapes clear the text
 * under them and give the cells their colour as the background. Lines, frames and images are
 * left out: text and colour carry the picture.
 *
 * The frozen bands, which stay in view when a terminal scrolls the picture, are the rows at the
 * top and the columns at the left whose every cell has the filled colour of its top-left cell,
 * as a sheet's column letters and row numbers have. The boxes that hold the top band's labels
 * (a sheet's column headers) are the picture's columns as a scrolled view moves by them.
 */
public final class TextPicture implements Picture {
    /** The background of a cell where nothing was filled. */
    public static final int WHITE = 0xFFFFFF;

    private static final class Row {
        /** The baseline of the label that made the row. */
        final double baseline;
        /** Where the row's background is read from the filled shapes' picture. */
        final int sampleY;
        /** Each column's characters: " " when blank, "" for the second column of a wide one. */
        final String[] text;
        final int[] color;
        /** The columns [from, to) of the label that each column shows; -1 when none. */
        final int[] from;
        final int[] to;
        /** The columns [boxFrom, boxTo) of the shape that label is kept to. */
        final int[] boxFrom;
        final int[] boxTo;

        Row(double baseline, double ascent, int columns) {
            this.baseline = baseline;
            sampleY = (int) Math.floor(baseline - ascent / 3);
            text = new String[columns];
            color = new int[columns];
            from = new int[columns];
            to = new int[columns];
            boxFrom = new int[columns];
            boxTo = new int[columns];
            java.util.Arrays.fill(text, " ");
            java.util.Arrays.fill(from, -1);
        }

        /** Blanks a column, and the other half of a wide character there. */
        void blank(int c) {
            if (text[c].isEmpty() && c > 0) {
                clearColumn(c - 1);
            } else if (c + 1 < text.length && text[c + 1].isEmpty()) {
                clearColumn(c + 1);
            }
            clearColumn(c);
        }

        private void clearColumn(int c) {
            text[c] = " ";
            from[c] = -1;
        }

        /** Takes away whatever is left of the label that shows in the columns [f, t). */
        void blankLabel(int f, int t) {
            for (int c = Math.max(0, f); c < Math.min(t, text.length); c++) {
                if (from[c] == f && to[c] == t) {
                    clearColumn(c);
                }
            }
        }
    }

    /** A filled shape that text may be clipped to. */
    private static final class Fill {
        final java.awt.Shape area;
        final Rectangle2D bounds;

        Fill(java.awt.Shape area) {
            this.area = area;
            bounds = area.getBounds2D();
        }
    }

    /** A label as drawn: what laying it out at any scale needs. */
    private static final class Label {
        final String text;
        final double x;
        final double width;
        final double baseline;
        final double ascent;
        final int color;
        /** The bounds of the shape it is kept to, or null for the window. */
        final Rectangle2D box;
        /** Its span and the height above its baseline, where its row reads the background. */
        final Rectangle2D bounds;

        Label(String text, double x, double width, double baseline, double ascent, int color,
                Rectangle2D box) {
            this.text = text;
            this.x = x;
            this.width = width;
            this.baseline = baseline;
            this.ascent = ascent;
            this.color = color;
            this.box = box;
            bounds = new Rectangle2D.Double(x, baseline - ascent, width, ascent);
        }
    }

    private final int width;
    private final int height;
    private double cellWidth;
    private int columns;
    private final List<Row> rows = new ArrayList<>();
    /**
     * What was drawn, in order (Fill and Label), for laying the picture out again at another
     * scale; whatever a later filled rectangle hides entirely is dropped.
     */
    private final List<Object> drawn = new ArrayList<>();
    /** The frozen bands as found at bandsVersion. */
    private long bandsVersion = -1;
    private int topBand;
    private int leftBand;
    /** Filled shapes in drawing order; one hidden entirely under a later one is dropped. */
    private final List<Fill> fills = new ArrayList<>();
    /** Only the filled interiors, for the backgrounds. */
    private final BufferedImage background;
    /** The background's pixels, read directly. */
    private final int[] pixels;
    private final Graphics2D pen;
    private long version;
    /** Rows changed since the last takeChangedRows, as [from, to); from > to when none. */
    private int changedFrom;
    private int changedTo;

    public TextPicture(int width, int height) {
        this(width, height, fontCellWidth());
    }

    /** The picture's first scale: the width of a character of the 12-point monospaced font. */
    public static double fontCellWidth() {
        return Fonts.metrics(Fonts.get("Courier-PLAIN-12")).charWidth('M');
    }

    public TextPicture(int width, int height, double cellWidth) {
        this.width = Math.max(1, width);
        this.height = Math.max(1, height);
        this.cellWidth = cellWidth;
        columns = (int) Math.ceil(this.width / cellWidth - 1e-9);
        background = new BufferedImage(this.width, this.height, BufferedImage.TYPE_INT_RGB);
        pixels = ((DataBufferInt) background.getRaster().getDataBuffer()).getData();
        pen = background.createGraphics();
        clear();
    }

    public int columns() {
        return columns;
    }

    double cellWidth() {
        return cellWidth;
    }

    public int pixelWidth() {
        return width;
    }

    /** Lays out what was drawn again with columns of the given width in pixels. */
    public void rescale(double newCellWidth) {
        if (newCellWidth == cellWidth) {
            return;
        }
        cellWidth = newCellWidth;
        columns = (int) Math.ceil(width / cellWidth - 1e-9);
        rows.clear();
        for (Object o : drawn) {
            if (o instanceof Fill) {
                clearUnder((Fill) o);
            } else {
                place((Label) o);
            }
        }
        changed(0, Integer.MAX_VALUE);
        version++;
    }

    public int rows() {
        return rows.size();
    }

    /** Changes with every change of the picture. */
    public long version() {
        return version;
    }

    /** The characters of a column: " " when blank, "" for the second column of a wide one. */
    public String cellAt(int row, int column) {
        return rows.get(row).text[column];
    }

    /**
     * The row's columns [from, to) as a view of those columns alone shows them, into text and
     * color from index at on: a label that lies wholly in the view as it is, one that runs out
     * of the view at the left not at all, one that runs out at the right with its first
     * characters and an ellipsis at the view's end (nothing, when less than two of its columns
     * are in view). So a view never shows a part of a label's text.
     */
    public void view(int row, int from, int to, String[] text, int[] color, int at) {
        Row r = rows.get(row);
        to = Math.min(to, columns);
        // The label, if any, that runs out of the view at the right, and whether it shows.
        int cutFrom = -1;
        for (int c = from; c < columns; c++) {
            if (r.from[c] >= 0 && r.from[c] < to && r.to[c] > to) {
                cutFrom = r.from[c];
                break;
            }
        }
        boolean cutShows = cutFrom >= from && to - cutFrom >= 2;
        // The ellipsis goes in the view's last column, or before it where a wide character
        // would have to be cut there.
        int ellipsis = to - 1;
        if (cutShows && r.text[to - 1].isEmpty()) {
            ellipsis = to - 2;
        }
        for (int c = from; c < to; c++) {
            int f = r.from[c];
            String shown = r.text[c];
            if (f >= 0 && (f < from || f == cutFrom && (!cutShows || c >= ellipsis))) {
                shown = " ";
            }
            text[at + c - from] = shown;
            color[at + c - from] = r.color[c];
        }
        if (cutShows) {
            text[at + ellipsis - from] = String.valueOf(Text.ELLIPSIS);
            color[at + ellipsis - from] = r.color[cutFrom];
        }
    }

    /**
     * The columns [from, to) of the boxes that hold the top band's labels, in order, those
     * that begin at or after the left band's end: the columns of a sheet, by which a view of
     * the scrolled part moves. Empty without a top band.
     */
    public List<int[]> bandColumns() {
        findBands();
        TreeMap<Integer, Integer> boxes = new TreeMap<>();
        for (int row = 0; row < topBand; row++) {
            Row r = rows.get(row);
            for (int c = 0; c < columns; c++) {
                if (r.from[c] >= 0 && r.boxFrom[c] >= leftBand && r.boxTo[c] > r.boxFrom[c]) {
                    boxes.merge(r.boxFrom[c], r.boxTo[c], Math::max);
                }
            }
        }
        List<int[]> out = new ArrayList<>();
        int end = 0;
        for (Map.Entry<Integer, Integer> b : boxes.entrySet()) {
            if (b.getKey() >= end) {
                out.add(new int[] {b.getKey(), b.getValue()});
                end = b.getValue();
            }
        }
        return out;
    }

    public int colorAt(int row, int column) {
        return rows.get(row).color[column];
    }

    /** The background as 0xRRGGBB. */
    public int backgroundAt(int row, int column) {
        int x = (int) Math.min(width - 1, Math.floor((column + 0.5) * cellWidth));
        int y = Math.max(0, Math.min(height - 1, rows.get(row).sampleY));
        return pixels[y * width + x] & 0xFFFFFF;
    }

    /**
     * The rows changed since the last call, as {from, to} (to exclusive; empty when from is
     * not below to). Rows that moved or went count as changed, up to the end of the picture.
     */
    public int[] takeChangedRows() {
        int[] r = {changedFrom, changedTo};
        changedFrom = Integer.MAX_VALUE;
        changedTo = 0;
        return r;
    }

    private void changed(int from, int to) {
        changedFrom = Math.min(changedFrom, from);
        changedTo = Math.max(changedTo, to);
    }

    @Override
    public void clear() {
        // Every row shown so far is gone.
        changed(0, Integer.MAX_VALUE);
        rows.clear();
        fills.clear();
        drawn.clear();
        pen.setColor(Color.WHITE);
        pen.fillRect(0, 0, width, height);
        version++;
    }

    /** Adds what one drawn object shows. */
    @Override
    public void draw(Shape s) {
        s.eachDrawn(0, 0, drawOne);
        version++;
    }

    /** A class, not a lambda: drawing is on the start path. */
    private final Shape.Drawn drawOne = new Shape.Drawn() {
        @Override
        public void at(Shape s, double ox, double oy) {
            drawOne(s, ox, oy);
        }
    };

    private void drawOne(Shape s, double ox, double oy) {
        if (s.kind == Shape.Kind.LABEL) {
            label(s, s.x + ox, s.y + oy);
        } else if (s.filled && s.hasInside()) {
            fill(s.outline(s.x + ox, s.y + oy), s.filledColor());
        }
    }

    private void fill(java.awt.Shape area, Color color) {
        pen.setColor(color);
        pen.fill(area);
        Fill f = new Fill(area);
        if (area instanceof Rectangle2D) {
            fills.removeIf(old -> f.bounds.contains(old.bounds));
            drawn.removeIf(old -> f.bounds.contains(old instanceof Fill ? ((Fill) old).bounds
                    : ((Label) old).bounds));
        }
        fills.add(f);
        drawn.add(f);
        clearUnder(f);
    }

    /** Clears the text of every row whose background the shape covers. */
    private void clearUnder(Fill f) {
        for (int i = 0; i < rows.size(); i++) {
            Row r = rows.get(i);
            if (r.sampleY < f.bounds.getMinY() || r.sampleY >= f.bounds.getMaxY()) {
                continue;
            }
            changed(i, i + 1);
            int c0 = Math.max(0, firstColumn(f.bounds.getMinX()));
            int c1 = Math.min(columns, firstColumn(f.bounds.getMaxX()));
            for (int c = c0; c < c1; c++) {
                if (f.area.contains((c + 0.5) * cellWidth, r.sampleY)) {
                    r.blank(c);
                }
            }
        }
    }

    /** The first column whose middle lies at x or to its right. */
    private int firstColumn(double x) {
        return (int) Math.ceil(x / cellWidth - 0.5);
    }

    private void label(Shape s, double x, double baseline) {
        String text = s.label;
        if (text.isEmpty()) {
            return;
        }
        FontMetrics fm = s.metrics();
        double w = fm.stringWidth(text);
        double ascent = fm.getAscent();
        Fill box = fillUnder(x + w / 2, baseline - ascent / 2);
        int color = s.drawnColor().getRGB() & 0xFFFFFF;
        Label l = new Label(text, x, w, baseline, ascent, color, box == null ? null : box.bounds);
        // The same text drawn again in the same place leaves nothing of the earlier one.
        drawn.removeIf(old -> old instanceof Label && sameSpot((Label) old, l));
        drawn.add(l);
        place(l);
    }

    private static boolean sameSpot(Label a, Label b) {
        return a.x == b.x && a.width == b.width && a.baseline == b.baseline
                && a.text.length() == b.text.length();
    }

    /** Puts a label's characters into the cells of its row, at the current scale. */
    private void place(Label l) {
        int index = row(l.baseline, l.ascent);
        Row row = rows.get(index);
        changed(index, index + 1);
        int boxFrom = 0;
        int boxTo = columns;
        int c0 = 0;
        int c1 = columns;
        if (l.box != null) {
            boxFrom = Math.max(0, firstColumn(l.box.getMinX()));
            boxTo = Math.min(columns, firstColumn(l.box.getMaxX()));
            c0 = boxFrom;
            // The shape's last column stays blank.
            c1 = Math.min(columns, firstColumn(l.box.getMaxX()) - 1);
        }
        if (c1 <= c0) {
            return;
        }
        List<String> glyphs = glyphs(l.text);
        int n = glyphs.size();
        int width = 0;
        for (String g : glyphs) {
            width += Text.columns(g);
        }
        if (width > c1 - c0) {
            // The first characters that leave a column for the ellipsis.
            width = 0;
            int kept = 0;
            while (kept < n && width + Text.columns(glyphs.get(kept)) <= c1 - c0 - 1) {
                width += Text.columns(glyphs.get(kept));
                kept++;
            }
            glyphs = new ArrayList<>(glyphs.subList(0, kept));
            glyphs.add(String.valueOf(Text.ELLIPSIS));
            width++;
        }
        int start = (int) Math.round((l.x + l.width / 2) / cellWidth - width / 2.0);
        start = Math.max(c0, Math.min(start, c1 - width));
        int end = start + width;
        // A label never shows in part: one that shows in these columns goes.
        for (int c = start; c < end; c++) {
            if (row.from[c] >= 0) {
                row.blankLabel(row.from[c], row.to[c]);
            }
        }
        if (start > 0 && row.text[start].isEmpty()) {
            row.blank(start - 1);
        }
        if (end < columns && row.text[end].isEmpty()) {
            row.blank(end);
        }
        int c = start;
        for (String g : glyphs) {
            int w = Text.columns(g);
            for (int k = 0; k < w; k++) {
                row.text[c + k] = k == 0 ? g : "";
                row.color[c + k] = l.color;
                row.from[c + k] = start;
                row.to[c + k] = end;
                row.boxFrom[c + k] = boxFrom;
                row.boxTo[c + k] = boxTo;
            }
            c += w;
        }
    }

    /**
     * The text as the characters of its columns: each character with the characters of no
     * width that follow it (a combining mark joins the character before it, and one at the
     * start a blank); a control character shows as a blank.
     */
    static List<String> glyphs(String text) {
        List<String> out = new ArrayList<>();
        StringBuilder current = null;
        for (int i = 0; i < text.length(); ) {
            int cp = text.codePointAt(i);
            i += Character.charCount(cp);
            if (Character.isISOControl(cp)) {
                cp = ' ';
            }
            if (Text.columns(cp) == 0) {
                if (current == null) {
                    current = new StringBuilder(" ");
                }
                current.appendCodePoint(cp);
                continue;
            }
            if (current != null) {
                out.add(current.toString());
            }
            current = new StringBuilder().appendCodePoint(cp);
        }
        if (current != null) {
            out.add(current.toString());
        }
        return out;
    }

    /** Rows at the top that stay in view when the picture scrolls (see the class comment). */
    public int topBand() {
        findBands();
        return topBand;
    }

    /** Columns at the left that stay in view when the picture scrolls. */
    public int leftBand() {
        findBands();
        return leftBand;
    }

    private void findBands() {
        if (bandsVersion == version) {
            return;
        }
        bandsVersion = version;
        int[] bands = FrozenBands.find(columns, rows.size(), new FrozenBands.Colours() {
            @Override
            public int at(int column, int row) {
                return backgroundAt(row, column);
            }
        });
        topBand = bands[0];
        leftBand = bands[1];
    }

    /** The latest filled shape that holds the point, or null. */
    private Fill fillUnder(double x, double y) {
        for (int i = fills.size() - 1; i >= 0; i--) {
            Fill f = fills.get(i);
            if (f.bounds.contains(x, y) && f.area.contains(x, y)) {
                return f;
            }
        }
        return null;
    }

    /** The row of a baseline: an existing one close enough, or a new one in its place. */
    private int row(double baseline, double ascent) {
        double tolerance = Math.max(1, ascent / 3);
        int lo = 0;
        int hi = rows.size();
        while (lo < hi) {
            int mid = (lo + hi) >>> 1;
            if (rows.get(mid).baseline < baseline) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        int best = -1;
        for (int i = Math.max(0, lo - 1); i <= Math.min(rows.size() - 1, lo); i++) {
            double d = Math.abs(rows.get(i).baseline - baseline);
            if (d <= tolerance && (best < 0 || d < Math.abs(rows.get(best).baseline - baseline))) {
                best = i;
            }
        }
        if (best >= 0) {
            return best;
        }
        rows.add(lo, new Row(baseline, ascent, columns));
        // The rows below move down by one.
        changed(lo, Integer.MAX_VALUE);
        return lo;
    }
}
