package pym.terminal;

import java.awt.Color;
import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import pym.model.Picture;
import pym.model.Shape;
import pym.model.Win;
import pym.picture.SessionPicture;
import pym.picture.SessionPictures;
import pym.picture.TextPicture;
import pym.test.Drawings;
import pym.wire.Text;

import static pym.test.Checks.check;
import static pym.test.Checks.fail;
import static pym.test.Checks.finish;
import static pym.test.Drawings.box;

/**
 * What the terminal's picture and the piped session's picture show of a sheet is what the
 * sheet holds: sheets of random numbers and texts of every length in random cells, drawn as
 * the program draws its grid (measured by the back end, shortened by the program to its
 * cell's width), seen at random terminal sizes and scroll positions and as the piped picture.
 * In each, every cell whose column letter shows shows its whole text, or its first characters
 * and an ellipsis, under its own column letter and beside its own row number, apart from its
 * neighbours; a cell whose letter does not show shows nothing; and the hint names the rows
 * and columns that show. Run as a program; prints each failed check (the first few) and ends
 * with status 1 when there was one.
 *
 * The font's metrics are measured here, not assumed.
 */
final class PictureTruthTest {
    private static final int COLUMNS = 12;
    private static final int ROWS = 35;
    private static final double COLUMN_WIDTH = 96;
    private static final double ROW_HEIGHT = 15;
    private static final double HEADER_WIDTH = 22;
    private static final int WIDTH = (int) (HEADER_WIDTH + COLUMNS * COLUMN_WIDTH);
    private static final int HEIGHT = (int) (ROW_HEIGHT + ROWS * ROW_HEIGHT);
    /** Values up to this many columns always show whole. */
    private static final int ALWAYS_WHOLE = 10;
    private static final String ELLIPSIS = String.valueOf(Text.ELLIPSIS);
    private static final int MAX_REPORTED = 20;

    private static int failures;

    private PictureTruthTest() {}

    public static void main(String[] args) {
        Random random = new Random(args.length > 0 ? Long.parseLong(args[0]) : 20240601L);
        for (int sheet = 0; sheet < 25; sheet++) {
            long seed = random.nextLong();
            Sheet s = new Sheet(new Random(seed));
            s.fill();
            String where = "sheet seed " + seed;
            checkPiped(s, where);
            Random views = new Random(seed ^ 0x5DEECE66DL);
            for (int size = 0; size < 8; size++) {
                int columns = 30 + views.nextInt(171);
                int rows = TerminalScreen.MIN_ROWS + views.nextInt(47);
                checkTerminal(s, columns, rows, views, where);
            }
        }
        finish();
    }

    // ---- The sheet, drawn as the program draws it ----------------------------------------

    /** A grid window drawn on the pictures given, and the text each cell was last given. */
    private static final class Sheet {
        final Random random;
        final TextPicture terminal;
        final SessionPictures plainPictures = new SessionPictures();
        final SessionPicture plain;
        final Win plainWindow;
        /** The label text each cell's last drawing showed ("" for none). */
        final String[][] shown = new String[ROWS][COLUMNS];

        Sheet(Random random) {
            this.random = random;
            terminal = new TextPicture(WIDTH, HEIGHT);
            plain = plainPictures.picture(WIDTH, HEIGHT);
            plainWindow = new Win("window1", 1, WIDTH, HEIGHT, "top1", plain);
            plainPictures.add(plainWindow, plain);
            for (String[] row : shown) {
                java.util.Arrays.fill(row, "");
            }
        }

        void draw(Shape s) {
            terminal.draw(s);
            plainWindow.draw(s);
        }

        void fill() {
            drawEmptySheet();
            int cells = 1 + random.nextInt(120);
            for (int i = 0; i < cells; i++) {
                int r = random.nextInt(ROWS);
                int c = random.nextInt(COLUMNS);
                displayCell(c, r, random.nextInt(8) == 0 ? "" : randomText(), true);
            }
        }

        String randomText() {
            return random.nextBoolean() ? randomNumber() : randomWords();
        }

        String randomNumber() {
            String digits = "0123456789";
            int n = 1 + random.nextInt(12);
            StringBuilder sb = new StringBuilder();
            if (random.nextInt(4) == 0) {
                sb.append('-');
            }
            for (int i = 0; i < n; i++) {
                sb.append(digits.charAt(random.nextInt(10)));
            }
            if (random.nextBoolean() && sb.length() > 2) {
                sb.insert(1 + random.nextInt(sb.length() - 1), '.');
            }
            if (random.nextInt(3) == 0) {
                sb.append("E+").append(random.nextInt(30));
            }
            return sb.toString();
        }

        /** Texts without blanks, so that each cell's shown text is one run of characters. */
        String randomWords() {
            String[] pieces = {"a", "b", "Z", "7", "x", "q", "_", "%", "(", "=", "\u00E9",
                "e\u0301", "\u4E2D", "\u6587", "\uD55C", "\u202E", "\u2026", "Electricity"};
            int n = random.nextInt(24);
            StringBuilder sb = new StringBuilder(random.nextInt(3) == 0 ? "w" : "");
            for (int i = 0; i < n; i++) {
                sb.append(pieces[random.nextInt(pieces.length)]);
            }
            return sb.length() == 0 ? "w" : sb.toString();
        }

        void drawEmptySheet() {
            Color header = new Color(0xCCCCCC);
            draw(box(0, 0, HEADER_WIDTH, ROW_HEIGHT, header));
            for (int r = 0; r < ROWS; r++) {
                double y = ROW_HEIGHT + r * ROW_HEIGHT;
                draw(box(0, y, HEADER_WIDTH, ROW_HEIGHT, header));
                centred(String.valueOf(r + 1), new Color(0x007700), HEADER_WIDTH / 2,
                        y + ROW_HEIGHT / 2);
            }
            for (int c = 0; c < COLUMNS; c++) {
                double x = HEADER_WIDTH + c * COLUMN_WIDTH;
                draw(box(x, 0, COLUMN_WIDTH, ROW_HEIGHT, header));
                centred(String.valueOf((char) ('A' + c)), new Color(0x000077),
                        x + COLUMN_WIDTH / 2, ROW_HEIGHT / 2);
            }
            for (int r = 0; r < ROWS; r++) {
                for (int c = 0; c < COLUMNS; c++) {
                    draw(box(HEADER_WIDTH + c * COLUMN_WIDTH, ROW_HEIGHT + r * ROW_HEIGHT,
                            COLUMN_WIDTH, ROW_HEIGHT, Color.WHITE));
                }
            }
        }

        void centred(String text, Color color, double x, double y) {
            Shape l = label(bytes(text), "Courier-BOLD-12", color);
            l.x = x - l.labelWidth() / 2;
            l.y = y + l.metrics().getAscent() / 2.0;
            draw(l);
        }

        /** The cell's interior, flashed and then plain, with its text right-aligned in it. */
        void displayCell(int c, int r, String text, boolean flash) {
            double bx = HEADER_WIDTH + c * COLUMN_WIDTH + 1;
            double by = ROW_HEIGHT + r * ROW_HEIGHT + 1;
            double bw = COLUMN_WIDTH - 2;
            double bh = ROW_HEIGHT - 2;
            if (text.isEmpty()) {
                draw(box(bx, by, bw, bh, Color.WHITE));
                shown[r][c] = "";
                return;
            }
            byte[] fitted = truncateToWidth(text, COLUMN_WIDTH - 4);
            double x = bx + COLUMN_WIDTH - 4;
            double y = by + ROW_HEIGHT - 4;
            if (flash) {
                draw(box(bx, by, bw, bh, new Color(0x99FFFF)));
                draw(rightAligned(fitted, Color.WHITE, x, y));
            }
            draw(box(bx, by, bw, bh, Color.WHITE));
            Shape l = rightAligned(fitted, Color.BLACK, x, y);
            draw(l);
            shown[r][c] = l.label;
        }

        Shape rightAligned(byte[] text, Color color, double x, double y) {
            Shape l = label(text, "Courier-PLAIN-12", color);
            l.x = x - l.labelWidth();
            l.y = y;
            return l;
        }

        /**
         * The program's shortening, measured by the back end: the text, or its longest start
         * that fits with the program's ellipsis byte after it (whole characters here, where the
         * program takes bytes away).
         */
        static byte[] truncateToWidth(String text, double maxWidth) {
            Shape l = label(bytes(text), "Courier-PLAIN-12", Color.BLACK);
            if (l.labelWidth() <= maxWidth) {
                return bytes(text);
            }
            String s = text;
            while (true) {
                ByteArrayOutputStream b = new ByteArrayOutputStream();
                b.writeBytes(bytes(s));
                b.write(0xC9);
                byte[] candidate = b.toByteArray();
                l.setLabel(candidate);
                if (l.labelWidth() <= maxWidth || s.isEmpty()) {
                    return candidate;
                }
                s = s.substring(0, s.offsetByCodePoints(s.codePointCount(0, s.length()), -1));
            }
        }
    }

    private static byte[] bytes(String s) {
        return s.getBytes(StandardCharsets.UTF_8);
    }

    private static Shape label(byte[] text, String font, Color color) {
        return Drawings.label(text, font, color, 0, 0);
    }

    // ---- Reading a picture back ----------------------------------------------------------

    /** A screen's rows as character cells ("" for the second column of a wide character). */
    private static final class Screen {
        final List<String[]> rows = new ArrayList<>();
        /** Picture columns per screen column, in pixels. */
        final double scale;
        /** Whether every column of the sheet is meant to show (the piped picture). */
        final boolean whole;
        String hint;

        Screen(double scale, boolean whole) {
            this.scale = scale;
            this.whole = whole;
        }
    }

    /** A line of text as cells, each character with the characters of no width after it. */
    private static String[] cells(String line) {
        List<String> out = new ArrayList<>();
        for (int i = 0; i < line.length(); ) {
            int cp = line.codePointAt(i);
            int n = Character.charCount(cp);
            if (Text.columns(cp) == 0 && !out.isEmpty()) {
                out.set(out.size() - 1, out.get(out.size() - 1) + line.substring(i, i + n));
            } else {
                out.add(line.substring(i, i + n));
                if (Text.columns(cp) == 2) {
                    out.add("");
                }
            }
            i += n;
        }
        return out.toArray(new String[0]);
    }

    private static void checkPiped(Sheet s, String where) {
        String text = s.plainPictures.ofWindows();
        check(where + ": the piped picture follows a blank line", true, text.startsWith("\n"));
        Screen screen = new Screen(TextPicture.fontCellWidth(), true);
        for (String line : text.substring(1).split("\n", -1)) {
            screen.rows.add(cells(line));
        }
        // The split leaves an empty string after the last line end.
        screen.rows.remove(screen.rows.size() - 1);
        check(where + ": the piped picture's rows", ROWS + 1, screen.rows.size());
        checkScreen(s, screen, where + ", piped");
    }

    private static void checkTerminal(Sheet s, int columns, int rows, Random views, String where) {
        TextPicture p = s.terminal;
        p.rescale(PictureArea.scale(WIDTH, columns, TextPicture.fontCellWidth()));
        int pictureRows = Math.max(0, Math.min(p.rows(), rows - 1 - TerminalScreen.CONSOLE_ROWS));
        PictureView view = new PictureView();
        view.layout(List.of(p), pictureRows, columns);
        int moves = views.nextInt(9);
        int[][] directions = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (int m = 0; m <= moves; m++) {
            if (m > 0) {
                int[] d = directions[views.nextInt(directions.length)];
                view.scroll(d[0], d[1]);
                view.layout(List.of(p), pictureRows, columns);
            }
            double scale = WIDTH / (double) p.columns();
            Screen screen = new Screen(scale, false);
            String[] text = new String[columns];
            int[] color = new int[columns];
            int[] background = new int[columns];
            for (int y = 0; y < pictureRows; y++) {
                view.row(y, text, color, background);
                screen.rows.add(text.clone());
            }
            screen.hint = view.where();
            checkScreen(s, screen, where + ", " + columns + " x " + rows + " after " + m
                    + " of " + moves + " moves");
        }
    }

    /** The runs of cells that are not blank in [from, to): {first, end} each. */
    private static List<int[]> runs(String[] row, int from, int to) {
        List<int[]> out = new ArrayList<>();
        int c = from;
        while (c < to) {
            if (row[c].equals(" ")) {
                c++;
                continue;
            }
            int start = c;
            while (c < to && !row[c].equals(" ")) {
                c++;
            }
            out.add(new int[] {start, c});
        }
        return out;
    }

    private static String join(String[] row, int from, int to) {
        StringBuilder sb = new StringBuilder();
        for (int c = from; c < to; c++) {
            sb.append(row[c]);
        }
        return sb.toString();
    }

    private static void report(String message) {
        failures++;
        if (failures <= MAX_REPORTED) {
            fail(message);
        } else if (failures == MAX_REPORTED + 1) {
            fail("more failures left out");
        }
    }

    private static void checkScreen(Sheet s, Screen screen, String where) {
        if (screen.rows.isEmpty()) {
            return;
        }
        String[] header = screen.rows.get(0);
        // The column letters that show, and where.
        int[] letterAt = new int[COLUMNS];
        java.util.Arrays.fill(letterAt, -1);
        int firstLetter = -1;
        int lastLetter = -1;
        for (int[] run : runs(header, 0, header.length)) {
            String letter = join(header, run[0], run[1]);
            int c = letter.length() == 1 ? letter.charAt(0) - 'A' : -1;
            if (c < 0 || c >= COLUMNS || letterAt[c] >= 0) {
                report(where + ": the header row shows <" + letter + ">");
                continue;
            }
            letterAt[c] = run[0];
            if (firstLetter < 0) {
                firstLetter = c;
            }
            lastLetter = c;
        }
        if (firstLetter < 0) {
            report(where + ": no column letter shows");
            return;
        }
        for (int c = firstLetter; c <= lastLetter; c++) {
            if (letterAt[c] < 0) {
                report(where + ": column " + (char) ('A' + c) + " missing between others");
            }
        }
        if (screen.whole && (firstLetter != 0 || lastLetter != COLUMNS - 1)) {
            report(where + ": the piped picture shows columns " + (char) ('A' + firstLetter)
                    + "-" + (char) ('A' + lastLetter));
        }
        // Half a sheet column either side of its letter is the column's (and a column more,
        // for the rounding of letters and texts to whole columns).
        double half = COLUMN_WIDTH / 2 / screen.scale + 1;
        int firstRow = -1;
        int lastRow = -1;
        for (int y = 1; y < screen.rows.size(); y++) {
            String[] row = screen.rows.get(y);
            List<int[]> runs = runs(row, 0, row.length);
            if (runs.isEmpty() || runs.get(0)[0] > 2) {
                report(where + ": screen row " + y + " has no row number: <" + join(row, 0,
                        row.length) + ">");
                continue;
            }
            int[] numberRun = runs.remove(0);
            int number;
            try {
                number = Integer.parseInt(join(row, numberRun[0], numberRun[1]));
            } catch (NumberFormatException e) {
                report(where + ": screen row " + y + " starts <" + join(row, 0, row.length) + ">");
                continue;
            }
            if (lastRow >= 0 && number != lastRow + 1) {
                report(where + ": row " + number + " follows row " + lastRow);
            }
            if (firstRow < 0) {
                firstRow = number;
            }
            lastRow = number;
            int r = number - 1;
            boolean[] seen = new boolean[COLUMNS];
            for (int[] run : runs) {
                String shown = join(row, run[0], run[1]);
                int last = run[1] - 1;
                // The column whose letter is the last at or before the run's end.
                int column = -1;
                for (int c = 0; c < COLUMNS; c++) {
                    if (letterAt[c] >= 0 && letterAt[c] <= last) {
                        column = c;
                    }
                }
                if (column < 0 || last - letterAt[column] > half
                        || letterAt[column] - run[0] > half) {
                    report(where + ": <" + shown + "> in row " + number + " at " + run[0]
                            + " is under no column letter of its own");
                    continue;
                }
                String name = (char) ('A' + column) + String.valueOf(number);
                if (seen[column]) {
                    report(where + ": " + name + " shows in two pieces, the second <" + shown
                            + ">");
                    continue;
                }
                seen[column] = true;
                String text = s.shown[r][column];
                if (!fitsAs(shown, text)) {
                    report(where + ": " + name + " holds <" + text + "> and shows <" + shown
                            + ">");
                }
            }
            for (int c = 0; c < COLUMNS; c++) {
                String text = s.shown[r][c];
                if (letterAt[c] >= 0 && !seen[c] && !text.isEmpty()) {
                    report(where + ": " + (char) ('A' + c) + number + " holds <" + text
                            + "> and shows nothing under its letter");
                }
            }
        }
        if (screen.hint != null) {
            String rows = firstRow == lastRow ? String.valueOf(firstRow) : firstRow + "-" + lastRow;
            String columns = firstLetter == lastLetter ? String.valueOf((char) ('A' + firstLetter))
                    : (char) ('A' + firstLetter) + "-" + (char) ('A' + lastLetter);
            check(where + ": the hint", "rows " + rows + ", columns " + columns, screen.hint);
        }
    }

    /**
     * Whether the shown text is the text whole, or its first characters (not splitting one
     * from the marks that join it) and an ellipsis; a text of up to ALWAYS_WHOLE columns must
     * show whole.
     */
    private static boolean fitsAs(String shown, String text) {
        if (shown.equals(text)) {
            return true;
        }
        if (text.isEmpty() || Text.columns(text) <= ALWAYS_WHOLE || !shown.endsWith(ELLIPSIS)) {
            return false;
        }
        String start = shown.substring(0, shown.length() - ELLIPSIS.length());
        if (!text.startsWith(start)) {
            return false;
        }
        return start.length() == text.length()
                || Text.columns(text.codePointAt(start.length())) != 0;
    }
}
