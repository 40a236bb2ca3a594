package pym.picture;

import java.awt.Color;
import java.nio.charset.StandardCharsets;
import pym.model.Fonts;
import pym.model.Shape;

import static pym.test.Checks.check;
import static pym.test.Checks.finish;
import static pym.test.Drawings.box;
import static pym.test.Drawings.label;
import static pym.test.Drawings.row;

/**
 * The text picture on its own: drawing requests in, character cells out. Run as a program;
 * prints each failed check and ends with status 1 when there was one.
 */
final class TerminalPictureTest {
    private TerminalPictureTest() {}

    public static void main(String[] args) {
        // The cases below place text on 7-pixel columns: say so plainly where the font differs.
        check("the 12-point monospaced font's character width, which the cases assume", 7,
                Fonts.metrics(Fonts.get("Courier-PLAIN-12")).charWidth('M'));
        labelsTakeOneCellPerCharacterCentredOnTheirSpan();
        baselinesMakeRows();
        filledShapesClearTextAndGiveBackground();
        textIsClippedToTheBoxItWasDrawnIn();
        theEllipsisByteIsShownAsOneCell();
        aFlashShowsItsColoursUntilTheCellIsRedrawn();
        gridCellsReadAsTheWindowShowsThem();
        wideAndCombiningCharactersTakeTheColumnsATerminalGivesThem();
        aViewNeverShowsAPartOfALabel();
        theTopBandsBoxesAreTheSheetsColumns();
        directionOverridesShowAsOctalAndAreMeasuredSo();
        finish();
    }

    // 7-pixel columns, as the 12-point monospaced font has.

    private static void labelsTakeOneCellPerCharacterCentredOnTheirSpan() {
        Object[][] cases = {
            // font, x, expected row text
            {"Courier-PLAIN-12", 70.0, "          abc"},
            {"Courier-PLAIN-12", 73.0, "          abc"},
            {"Courier-PLAIN-12", 74.0, "           abc"},
            // Twice as wide: the three characters sit in the middle of their six cells.
            {"Courier-PLAIN-24", 70.0, "            abc"},
            {"Courier-BOLD-12", 0.0, "abc"},
        };
        for (Object[] c : cases) {
            TextPicture p = new TextPicture(200, 100, 7);
            p.draw(label("abc", (String) c[0], Color.BLACK, (Double) c[1], 50));
            check("label in " + c[0] + " at x " + c[1], c[2], row(p, 0));
        }
        TextPicture p = new TextPicture(28, 100, 7);
        p.draw(label("abcdefgh", "Courier-PLAIN-12", Color.BLACK, 7, 50));
        check("a label wider than the window is shortened there", "abc\u2026", row(p, 0));
    }

    /** The farthest whole number of pixels a baseline may lie from a row's and join it. */
    private static double joinDistance(String font) {
        return Math.floor(Fonts.metrics(Fonts.get(font)).getAscent() / 3);
    }

    private static void baselinesMakeRows() {
        // How near counts as the same row follows from the ascent of the font measured here.
        double near12 = joinDistance("Courier-PLAIN-12");
        double near24 = joinDistance("Courier-PLAIN-24");
        Object[][] cases = {
            // font, baselines, expected number of rows
            {"Courier-PLAIN-12", new double[] {20, 35, 50}, 3},
            // The row headers' and the cells' baselines differ by a pixel or two.
            {"Courier-PLAIN-12", new double[] {28.5, 27, 42}, 2},
            {"Courier-PLAIN-12", new double[] {20, 20 + near12}, 1},
            {"Courier-PLAIN-12", new double[] {20, 21 + near12}, 2},
            {"Courier-PLAIN-24", new double[] {20, 20 + near24}, 1},
            {"Courier-PLAIN-24", new double[] {20, 21 + near24}, 2},
        };
        for (Object[] c : cases) {
            TextPicture p = new TextPicture(200, 100, 7);
            for (double y : (double[]) c[1]) {
                p.draw(label("x", (String) c[0], Color.BLACK, 0, y));
            }
            check("rows of " + c[0] + " labels at " + java.util.Arrays.toString((double[]) c[1]),
                    c[2], p.rows());
        }
        TextPicture p = new TextPicture(200, 100, 7);
        p.draw(label("low", "Courier-PLAIN-12", Color.BLACK, 0, 60));
        p.draw(label("high", "Courier-PLAIN-12", Color.BLACK, 0, 30));
        check("rows are in the order of their baselines", "high", row(p, 0));
        check("rows are in the order of their baselines", "low", row(p, 1));
    }

    private static void filledShapesClearTextAndGiveBackground() {
        TextPicture p = new TextPicture(200, 100, 7);
        p.draw(label("abcdefghij", "Courier-PLAIN-12", Color.BLACK, 0, 30));
        p.draw(box(14, 20, 21, 15, new Color(0x99FFFF)));
        check("a box clears the text under it", "ab   fghij", row(p, 0));
        check("the box gives its fill as background", 0x99FFFF, p.backgroundAt(0, 3));
        check("outside the box the background stays", TextPicture.WHITE, p.backgroundAt(0, 5));
        p.draw(box(0, 40, 200, 15, new Color(0xCCCCCC)));
        check("a box away from the row leaves it", "ab   fghij", row(p, 0));
        // An oval whose upper part crosses the row: only its middle part covers it, not its
        // bounding box. Its edges there stay between the same column middles over the whole
        // upper half of the text (the row may be read anywhere there, by the font's ascent).
        Shape oval = new Shape("oval", Shape.Kind.OVAL);
        oval.y = 19;
        oval.width = 70;
        oval.height = 60;
        oval.filled = true;
        oval.fillColor = Color.RED;
        TextPicture q = new TextPicture(200, 100, 7);
        q.draw(label("abcdefghij", "Courier-PLAIN-12", Color.BLACK, 0, 30));
        q.draw(oval);
        check("an oval clears only what lies inside it", "ab      ij", row(q, 0));
        check("an oval gives its colour inside", 0xFF0000, q.backgroundAt(0, 4));
        check("an oval leaves its corners", TextPicture.WHITE, q.backgroundAt(0, 0));
        Shape frame = box(0, 0, 200, 100, Color.GREEN);
        frame.filled = false;
        q.draw(label("kept", "Courier-PLAIN-12", Color.BLACK, 0, 30));
        q.draw(frame);
        check("an unfilled frame clears nothing, and a label drawn over another takes its place",
                "kept", row(q, 0));
    }

    private static void textIsClippedToTheBoxItWasDrawnIn() {
        TextPicture p = new TextPicture(200, 100, 7);
        p.draw(box(0, 20, 42, 15, Color.WHITE));
        p.draw(box(42, 20, 42, 15, Color.WHITE));
        // Right-aligned at the first box's right edge, ten characters for its six columns,
        // of which the last stays blank.
        p.draw(label("abcdefghij", "Courier-PLAIN-12", Color.BLACK, 42 - 70, 30));
        check("a right-aligned text keeps to its box", "abcd\u2026", row(p, 0));
        p.draw(label("0123456789", "Courier-PLAIN-12", Color.BLACK, 44, 30));
        check("a text running past its box is shortened within it, a blank before the next",
                "abcd\u2026 0123\u2026", row(p, 0));
        p.draw(label("ab", "Courier-PLAIN-12", Color.BLACK, 42 - 14, 30));
        check("a text that fits ends a column inside its box", "   ab 0123\u2026", row(p, 0));
        TextPicture free = new TextPicture(200, 100, 7);
        free.draw(label("0123456789", "Courier-PLAIN-12", Color.BLACK, 44, 30));
        check("a text on no box is cut only by the window", "      0123456789", row(free, 0));
    }

    private static void theEllipsisByteIsShownAsOneCell() {
        TextPicture p = new TextPicture(200, 100, 7);
        p.draw(box(0, 20, 42, 15, Color.WHITE));
        byte[] shortened = {'a', 'b', 'c', 'd', (byte) 0xC9};
        p.draw(label(shortened, "Courier-PLAIN-12", Color.BLACK, 40 - 35, 30));
        check("the program's shortened text", "abcd\u2026", row(p, 0));
    }

    private static void aFlashShowsItsColoursUntilTheCellIsRedrawn() {
        TextPicture p = new TextPicture(200, 100, 7);
        p.draw(box(0, 20, 42, 15, new Color(0x99FFFF)));
        p.draw(label("12", "Courier-PLAIN-12", Color.WHITE, 42 - 14, 30));
        check("flashed text", "   12", row(p, 0));
        check("flash background", 0x99FFFF, p.backgroundAt(0, 4));
        check("flash text colour", 0xFFFFFF, p.colorAt(0, 4));
        long flashed = p.version();
        p.draw(box(0, 20, 42, 15, Color.WHITE));
        p.draw(label("12", "Courier-PLAIN-12", Color.BLACK, 42 - 14, 30));
        check("redrawn text", "   12", row(p, 0));
        check("redrawn background", 0xFFFFFF, p.backgroundAt(0, 4));
        check("redrawn text colour", 0x000000, p.colorAt(0, 4));
        check("every drawing counts as a change", true, p.version() > flashed);
    }

    /**
     * Two rows of a grid drawn the way the sheet is (header boxes with centred labels, cells
     * with right-aligned values 4 pixels inside a box inset by one): the numbers, letters and
     * values land in their own columns and rows.
     */
    private static void gridCellsReadAsTheWindowShowsThem() {
        TextPicture p = new TextPicture(22 + 2 * 96, 15 + 2 * 15, 7);
        Color header = new Color(0xCCCCCC);
        double ascent = Fonts.metrics(Fonts.get("Courier-BOLD-12")).getAscent();
        double charW = Fonts.metrics(Fonts.get("Courier-BOLD-12")).charWidth('0');
        p.draw(box(0, 0, 22, 15, header));
        for (int r = 0; r < 2; r++) {
            double y = 15 + r * 15;
            p.draw(box(0, y, 22, 15, header));
            p.draw(label(String.valueOf(r + 1), "Courier-BOLD-12", new Color(0x007700),
                    11 - charW / 2, y + 7.5 + ascent / 2));
        }
        for (int c = 0; c < 2; c++) {
            double x = 22 + c * 96;
            p.draw(box(x, 0, 96, 15, header));
            p.draw(label(String.valueOf((char) ('A' + c)), "Courier-BOLD-12",
                    new Color(0x000077), x + 48 - charW / 2, 7.5 + ascent / 2));
        }
        for (int r = 0; r < 2; r++) {
            for (int c = 0; c < 2; c++) {
                p.draw(box(22 + c * 96, 15 + r * 15, 96, 15, Color.WHITE));
            }
        }
        // B1 = 42 and A2 = "a long text", the latter as the program shortens it to 92 px.
        String[][] values = {{"B1", "42"}, {"A2", "a long texxx\u2026"}};
        for (String[] v : values) {
            int c = v[0].charAt(0) - 'A';
            int r = v[0].charAt(1) - '1';
            double bx = 22 + c * 96 + 1;
            double by = 15 + r * 15 + 1;
            p.draw(box(bx, by, 94, 13, Color.WHITE));
            double w = v[1].length() * 7;
            p.draw(label(v[1], "Courier-PLAIN-12", Color.BLACK, bx + 96 - 4 - w, by + 15 - 4));
        }
        check("grid rows", 3, p.rows());
        check("column letters", "          A            B", row(p, 0));
        check("row 1", " 1                         42", row(p, 1));
        check("row 2", " 2 a long texxx\u2026", row(p, 2));
        check("header background", 0xCCCCCC, p.backgroundAt(1, 1));
        check("cell background", 0xFFFFFF, p.backgroundAt(1, 5));
        check("row number colour", 0x007700, p.colorAt(1, 1));
    }

    /** The row's cells joined, the blanks at its ends left out. */
    private static String trimmed(TextPicture p, int r) {
        return row(p, r).trim();
    }

    private static void wideAndCombiningCharactersTakeTheColumnsATerminalGivesThem() {
        Object[][] cases = {
            // text, shown in a box of six columns (five for the text)
            {"\u4E2D\u6587", "\u4E2D\u6587"},
            // Six columns of wide characters: two and the ellipsis.
            {"\u4E2D\u6587\u5B57", "\u4E2D\u6587\u2026"},
            // A wide character that would end in the ellipsis' column goes with the rest.
            {"ab\u4E2D\u6587", "ab\u4E2D\u2026"},
            {"abc\u4E2D\u6587", "abc\u2026"},
            // Combining marks take no column of their own.
            {"e\u0301e\u0301e\u0301e\u0301e\u0301", "e\u0301e\u0301e\u0301e\u0301e\u0301"},
            {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", "e\u0301e\u0301e\u0301e\u0301\u2026"},
        };
        for (Object[] c : cases) {
            TextPicture p = new TextPicture(200, 100, 7);
            p.draw(box(0, 20, 42, 15, Color.WHITE));
            p.draw(label((String) c[0], "Courier-PLAIN-12", Color.BLACK, 1, 30));
            check("<" + c[0] + "> in five columns", c[1], trimmed(p, 0));
            int columns = 0;
            for (int k = 0; k < p.columns(); k++) {
                columns += p.cellAt(0, k).equals(" ") ? 0 : 1;
            }
            check("<" + c[0] + "> in five columns: the columns it takes",
                    pym.wire.Text.columns((String) c[1]), columns);
        }
        // A wide character's second column goes with its first.
        TextPicture p = new TextPicture(200, 100, 7);
        p.draw(label("\u4E2D\u6587", "Courier-PLAIN-12", Color.BLACK, 0, 30));
        check("a wide character takes two cells", "", p.cellAt(0, 1));
        p.draw(box(7, 20, 7, 15, Color.WHITE));
        check("a box over a wide character's second column clears both", "\u6587",
                trimmed(p, 0));
    }

    private static void aViewNeverShowsAPartOfALabel() {
        TextPicture p = new TextPicture(200, 100, 7);
        // "abcdef" in columns 2 to 7, "x\u4E2Dy" in 10 to 13.
        p.draw(label("abcdef", "Courier-PLAIN-12", Color.BLACK, 14, 30));
        p.draw(label("x\u4E2Dy", "Courier-PLAIN-12", Color.BLACK, 70, 30));
        check("the labels", "  abcdef  x\u4E2Dy", row(p, 0));
        Object[][] cases = {
            // view from, to: what it shows
            {0, 20, "  abcdef  x\u4E2Dy"},
            // Cut at the right: its first characters and an ellipsis.
            {0, 6, "  abc\u2026"},
            {1, 5, " ab\u2026"},
            // Two columns in view: the ellipsis alone; one: nothing.
            {0, 4, "  a\u2026"},
            {0, 3, ""},
            // Cut at the left: nothing of it.
            {3, 14, "       x\u4E2Dy"},
            // A wide character that the edge would cut leaves its place to the ellipsis.
            {9, 13, " x\u2026"},
        };
        for (Object[] c : cases) {
            int from = (Integer) c[0];
            int to = (Integer) c[1];
            String[] text = new String[to - from];
            int[] color = new int[to - from];
            p.view(0, from, to, text, color, 0);
            check("the view of columns " + from + " to " + to, c[2],
                    String.join("", text).replaceAll(" +$", ""));
        }
    }

    private static void theTopBandsBoxesAreTheSheetsColumns() {
        TextPicture p = new TextPicture(22 + 3 * 96, 15 + 2 * 15, 7);
        Color header = new Color(0xCCCCCC);
        p.draw(box(0, 0, 22, 15, header));
        for (int r = 0; r < 2; r++) {
            p.draw(box(0, 15 + r * 15, 22, 15, header));
            p.draw(label(String.valueOf(r + 1), "Courier-BOLD-12", Color.BLACK, 7, 27 + r * 15));
        }
        for (int c = 0; c < 3; c++) {
            double x = 22 + c * 96;
            p.draw(box(x, 0, 96, 15, header));
            p.draw(label(String.valueOf((char) ('A' + c)), "Courier-BOLD-12", Color.BLACK,
                    x + 45, 12));
            p.draw(box(x, 15, 96, 30, Color.WHITE));
        }
        StringBuilder columns = new StringBuilder();
        for (int[] c : p.bandColumns()) {
            columns.append(c[0]).append('-').append(c[1]).append(' ');
        }
        // The columns whose middles lie in each header box: 22 to 118 pixels are 3 to 16.
        check("the sheet's columns", "3-17 17-31 31-44 ", columns.toString());
        TextPicture plain = new TextPicture(200, 100, 7);
        plain.draw(label("no band", "Courier-PLAIN-12", Color.BLACK, 0, 30));
        check("no sheet columns without a band", 0, plain.bandColumns().size());
    }

    private static void directionOverridesShowAsOctalAndAreMeasuredSo() {
        // "12" with a right-to-left override before it, which would show it as "21".
        byte[] reversed = {(byte) 0xE2, (byte) 0x80, (byte) 0xAE, '1', '2'};
        Shape l = label(reversed, "Courier-PLAIN-12", Color.BLACK, 0, 30);
        check("the label's text as drawn", "\\342\\200\\25612", l.label);
        check("its width is that of what is drawn",
                (double) l.metrics().stringWidth("\\342\\200\\25612"), l.labelWidth());
        TextPicture p = new TextPicture(200, 100, 7);
        p.draw(l);
        check("the picture shows it as drawn", "\\342\\200\\25612", trimmed(p, 0));
        // Isolates too; other texts are drawn and measured as before.
        byte[] isolate = "a\u2067b\u2069".getBytes(StandardCharsets.UTF_8);
        check("an isolate", "a\\342\\201\\247b\\342\\201\\251",
                label(isolate, "Courier-PLAIN-12", Color.BLACK, 0, 0).label);
        for (String plainText : new String[] {"abc", "\u00E9t\u00E9 \u4E2D", "a\u200Fb\u202Fc",
            "\u0007bell"}) {
            Shape s = label(plainText, "Courier-PLAIN-12", Color.BLACK, 0, 0);
            check("<" + plainText + "> is drawn as it is", plainText, s.label);
        }
    }
}
