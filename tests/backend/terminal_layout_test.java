package pym.terminal;

import java.awt.Color;
import java.nio.charset.StandardCharsets;
import pym.model.Colors;
import pym.model.Fonts;
import pym.model.Shape;
import pym.picture.TextPicture;
import pym.wire.Text;

import static pym.test.Checks.check;
import static pym.test.Checks.fail;
import static pym.test.Checks.finish;

/**
 * What the terminal front end computes without a terminal: the console's form of printed
 * bytes, the picture's scale for a terminal's width, labels kept to their cells at a stretched
 * scale, a picture laid out again at a new scale, the frozen header bands, and the line
 * reader's terminal taking keys while its settings are set, and the colours the terminal is
 * given. Run as a program;
 * prints each failed check and ends with status 1 when there was one.
 *
 * Widths are in characters of the monospaced font as measured here, so that the expectations
 * hold whichever font the machine has.
 */
final class TerminalLayoutTest {
    private static final String FONT = "Courier-PLAIN-12";
    private static int ids;
    private static double cw;

    private TerminalLayoutTest() {}

    public static void main(String[] args) {
        cw = Fonts.metrics(Fonts.get(FONT)).charWidth('0');
        consoleTextShowsControlCharactersAsOctal();
        theScaleFollowsTheTerminalWidthWithinItsLimits();
        aStretchedLabelKeepsToItsBox();
        rescalingGivesWhatDrawingAtThatScaleGives();
        headerBandsAreFoundByTheirFill();
        noKeyIsLostWhileTheLineReaderSetsTheTerminal();
        coloursBecomeTheNearestTheTerminalHas();
        finish();
    }

    private static byte[] bytes(int... b) {
        byte[] out = new byte[b.length];
        for (int i = 0; i < b.length; i++) {
            out[i] = (byte) b[i];
        }
        return out;
    }

    private static void consoleTextShowsControlCharactersAsOctal() {
        Object[][] cases = {
            // bytes, as a console shows them
            {"plain text, tab and line end".getBytes(StandardCharsets.UTF_8),
                "plain text, tab and line end"},
            {bytes('a', '\t', 'b', '\n'), "a\tb\n"},
            {bytes(0x1B, ']', '2', ';', 'T', 0x07), "\\033]2;T\\007"},
            {bytes(0, 1, '\r', 0x1F, 0x7F, ' '), "\\000\\001\\015\\037\\177 "},
            // C1 controls: a UTF-8 sequence gives the octal of both its bytes, a lone byte its own.
            {bytes(0xC2, 0x9B, '2', 'J'), "\\302\\2332J"},
            {bytes(0xC2, 0x80, 0xC2, 0x9F), "\\302\\200\\302\\237"},
            {bytes(0x9B, 'x', 0x80), "\\233x\\200"},
            // Printable characters stay, the first after the C1 block included.
            {bytes(0xC2, 0xA0, 0xC3, 0xA9, 0xE2, 0x82, 0xAC), "\u00A0\u00E9\u20AC"},
            // The program's ellipsis byte and other lone bytes keep their meaning.
            {bytes('a', 0xC9), "a\u2026"},
            {bytes(0xE9, '!'), "\u00E9!"},
            // A backslash typed or printed is itself.
            {"C:\\temp\\new".getBytes(StandardCharsets.UTF_8), "C:\\temp\\new"},
        };
        for (Object[] c : cases) {
            check("console form of " + Text.show((byte[]) c[0]).replace("\n", "\\n"), c[1],
                    Text.forConsole((byte[]) c[0]));
        }
        check("the grid's form keeps control characters", "\u001B[1m",
                Text.show(bytes(0x1B, '[', '1', 'm')));
    }

    private static void theScaleFollowsTheTerminalWidthWithinItsLimits() {
        double base = 7;
        Object[][] cases = {
            // window width, terminal columns, pixels per column
            {1174, 160, 1174 / 160.0},
            {1174, 140, 1174 / 140.0},
            // Wide terminals keep the font's own width; narrow ones stretch by a quarter at most.
            {1174, 300, base},
            {1174, 100, base * TerminalScreen.MAX_STRETCH},
            {1174, 30, base * TerminalScreen.MAX_STRETCH},
        };
        for (Object[] c : cases) {
            check("scale for " + c[0] + " pixels on " + c[1] + " columns", c[2],
                    TerminalScreen.scale((Integer) c[0], (Integer) c[1], base));
        }
        TextPicture p = new TextPicture(1174, 540, 1174 / 140.0);
        check("a window the terminal's width has its columns", 140, p.columns());
    }

    private static Shape label(String text, Color color, double x, double y) {
        Shape s = new Shape("label" + ids++, Shape.Kind.LABEL);
        s.setLabel(text.getBytes(StandardCharsets.UTF_8));
        s.setFont(FONT);
        s.color = color;
        s.x = x;
        s.y = y;
        return s;
    }

    private static Shape box(double x, double y, double w, double h, Color fill) {
        Shape s = new Shape("box" + ids++, Shape.Kind.RECT);
        s.x = x;
        s.y = y;
        s.width = w;
        s.height = h;
        s.filled = true;
        s.fillColor = fill;
        return s;
    }

    private static String row(TextPicture p, int r) {
        StringBuilder sb = new StringBuilder();
        for (int c = 0; c < p.columns(); c++) {
            sb.append(p.cellAt(r, c));
        }
        return sb.toString().replaceAll(" +$", "");
    }

    private static void aStretchedLabelKeepsToItsBox() {
        Object[][] cases = {
            // box width and label x in characters, text, columns per character, row shown.
            // A box's columns are those whose middles lie in it, less the last, which stays
            // blank: 10 characters' box at 1.2 has 8 columns, so 7 for the text.
            // Right-aligned in a box that holds it: moved left into the box.
            {10.0, 2.0, "abcdefgh", 1.0, " abcdefgh"},
            {10.0, 2.0, "abcdefg", 1.2, "abcdefg"},
            // More characters than the box has columns: shortened with an ellipsis.
            {10.0, 2.0, "abcdefgh", 1.2, "abcdef\u2026"},
            {6.0, 0.0, "abcdef", 1.25, "abc\u2026"},
            {6.0, 0.0, "abcde", 1.0, "abcde"},
            {6.0, 0.0, "abcdef", 1.0, "abcd\u2026"},
            // Running out of its box, to the left or the right: kept to the box, shortened.
            {4.0, -2.0, "abcdefgh", 1.0, "ab\u2026"},
            {4.0, -2.0, "abc", 1.0, "abc"},
            {4.0, 1.5, "abc", 1.0, "abc"},
            {4.0, -2.0, "abcdefgh", 1.25, "a\u2026"},
        };
        for (Object[] c : cases) {
            double boxWidth = (Double) c[0] * cw;
            double x = (Double) c[1] * cw;
            double scale = (Double) c[3] * cw;
            TextPicture p = new TextPicture((int) Math.ceil(20 * cw), 100, scale);
            p.draw(box(0, 20, boxWidth, 15, Color.WHITE));
            p.draw(label((String) c[2], Color.BLACK, x, 30));
            check(c[2] + " at " + c[1] + " in a box of " + c[0] + ", " + c[3] + " columns wide",
                    c[4], row(p, 0));
        }
        TextPicture free = new TextPicture((int) Math.ceil(8 * cw), 100, 1.25 * cw);
        free.draw(label("abcdefgh", Color.BLACK, 0, 30));
        check("the window is the box of a label in none, all its columns",
                "abcdef\u2026", row(free, 0));
    }

    /**
     * A sheet of three columns and three rows drawn as the program draws it (its sizes in
     * pixels of a 7-pixel font, scaled to the font here): header boxes with centred labels,
     * white cells, a value drawn flashed and then plain, a text that fills its cell.
     */
    private static void drawSheet(TextPicture p) {
        Color header = new Color(0xCCCCCC);
        double headerWidth = 22 * cw / 7;
        double column = 96 * cw / 7;
        p.draw(box(0, 0, headerWidth, 15, header));
        for (int r = 0; r < 3; r++) {
            p.draw(box(0, 15 + r * 15, headerWidth, 15, header));
            p.draw(label(String.valueOf(r + 1), new Color(0x007700), cw, 15 + r * 15 + 11));
        }
        for (int c = 0; c < 3; c++) {
            double x = headerWidth + c * column;
            p.draw(box(x, 0, column, 15, header));
            p.draw(label(String.valueOf((char) ('A' + c)), new Color(0x000077),
                    x + column / 2 - cw / 2, 11));
            for (int r = 0; r < 3; r++) {
                p.draw(box(x, 15 + r * 15, column, 15, Color.WHITE));
            }
        }
        double bx = headerWidth + column + 1;
        p.draw(box(bx, 16, column - 2, 13, new Color(0x99FFFF)));
        p.draw(label("1234567890", Color.WHITE, bx + column - 4 - 10 * cw, 26));
        p.draw(box(bx, 16, column - 2, 13, Color.WHITE));
        p.draw(label("1234567890", Color.BLACK, bx + column - 4 - 10 * cw, 26));
        p.draw(label("a long text\u2026", Color.BLACK, headerWidth + column * 2 + 2, 41));
    }

    private static String cells(TextPicture p) {
        StringBuilder sb = new StringBuilder();
        for (int r = 0; r < p.rows(); r++) {
            for (int c = 0; c < p.columns(); c++) {
                sb.append(p.cellAt(r, c)).append(Integer.toHexString(p.colorAt(r, c)))
                        .append('/').append(Integer.toHexString(p.backgroundAt(r, c))).append(' ');
            }
            sb.append('\n');
        }
        return sb.toString();
    }

    private static void rescalingGivesWhatDrawingAtThatScaleGives() {
        int width = (int) Math.ceil(44 * cw);
        for (double factor : new double[] {1.1, 1.25}) {
            TextPicture drawnThere = new TextPicture(width, 60, factor * cw);
            drawSheet(drawnThere);
            TextPicture rescaled = new TextPicture(width, 60, cw);
            drawSheet(rescaled);
            String before = cells(rescaled);
            rescaled.takeChangedRows();
            long version = rescaled.version();
            rescaled.rescale(factor * cw);
            check("columns after rescaling by " + factor, drawnThere.columns(), rescaled.columns());
            check("cells after rescaling by " + factor, cells(drawnThere), cells(rescaled));
            check("rescaling is a change", true, rescaled.version() > version);
            check("every row changed", 0, rescaled.takeChangedRows()[0]);
            rescaled.rescale(cw);
            check("cells after rescaling back from " + factor, before, cells(rescaled));
        }
        TextPicture p = new TextPicture(width, 60, TerminalScreen.MAX_STRETCH * cw);
        drawSheet(p);
        check("a ten-character value in full at the widest stretch", true,
                row(p, 1).contains("1234567890"));
    }

    /**
     * The line reader sets the terminal's settings as every line starts and ends, while keys
     * come in: all of them reach the reader.
     */
    private static void noKeyIsLostWhileTheLineReaderSetsTheTerminal() {
        final int keys = 20_000;
        try {
            java.io.PipedOutputStream feed = new java.io.PipedOutputStream();
            java.io.PipedInputStream in = new java.io.PipedInputStream(feed, 1 << 16);
            Tty.Settled t = new Tty.Settled("test", "xterm", in,
                    new java.io.ByteArrayOutputStream(), "UTF-8");
            t.enterRawMode();
            java.util.concurrent.atomic.AtomicBoolean done =
                    new java.util.concurrent.atomic.AtomicBoolean();
            Thread lines = new Thread(() -> {
                while (!done.get()) {
                    t.setAttributes(t.enterRawMode());
                }
            });
            Thread typing = new Thread(() -> {
                try {
                    for (int i = 0; i < keys; i++) {
                        feed.write('a' + i % 26);
                    }
                    feed.flush();
                    // The pipe counts as broken once its writer has gone.
                    while (!done.get()) {
                        Thread.sleep(10);
                    }
                } catch (java.io.IOException | InterruptedException e) {
                    // Counted below as keys that never came.
                }
            });
            lines.start();
            typing.start();
            int got = 0;
            while (got < keys && t.reader().read(5000) >= 0) {
                got++;
            }
            done.set(true);
            lines.join();
            typing.join();
            // Not closed: closing waits for JLine's own reading thread, which may wait for more.
            check("keys read while the settings were set", keys, got);
        } catch (java.io.IOException | InterruptedException e) {
            fail("the line reader's terminal: " + e);
        }
    }

    private static void headerBandsAreFoundByTheirFill() {
        int width = (int) Math.ceil(44 * cw);
        TextPicture sheet = new TextPicture(width, 60, cw);
        drawSheet(sheet);
        check("top band of a sheet", 1, sheet.topBand());
        check("left band of a sheet: the row header's three columns", 3, sheet.leftBand());
        check("row numbers in the band", " 1 ", row(sheet, 1).substring(0, 3));

        TextPicture plain = new TextPicture(width, 60, cw);
        plain.draw(label("no headers here", Color.BLACK, 0, 20));
        plain.draw(label("second row", Color.BLACK, 0, 40));
        check("no band without a filled corner", 0, plain.topBand() + plain.leftBand());

        TextPicture filled = new TextPicture(width, 60, cw);
        filled.draw(box(0, 0, width, 60, new Color(0xCCCCCC)));
        filled.draw(label("all grey", Color.BLACK, 0, 20));
        filled.draw(label("still grey", Color.BLACK, 0, 40));
        check("no band in a picture of one colour", 0, filled.topBand() + filled.leftBand());

        // Only a header row: a top band, and no left band (its colour runs along the top only).
        TextPicture strip = new TextPicture(width, 60, cw);
        strip.draw(box(0, 0, width, 15, new Color(0xCCCCCC)));
        strip.draw(label("title", Color.BLACK, 0, 11));
        strip.draw(label("body", Color.BLACK, 0, 40));
        check("a header strip's top band", 1, strip.topBand());
        check("a header strip's left band", 0, strip.leftBand());
    }

    /**
     * The sheet's colours at each depth. The nearest palette entries worked out by hand: the
     * grey ramp's values are 8 + 10 n (entry 232 + n), the cube's levels 0, 95, 135, 175, 215,
     * 255 (entry 16 + 36 r + 6 g + b), the basic colours xterm's.
     */
    private static void coloursBecomeTheNearestTheTerminalHas() {
        Object[][] cases = {
            // #CCCCCC: grey 208 (232 + 20) is 4 away per channel, the cube's 215 is 11 away.
            {Colors.Depth.PALETTE, 0xCCCCCC, -1, "\033[0;38;5;252m"},
            {Colors.Depth.PALETTE, 0x000000, 0xFFFFFF, "\033[0;38;5;16;48;5;231m"},
            // #99FFFF: red 153 lies nearer 135 (level 2) than 175; 16 + 72 + 30 + 5.
            {Colors.Depth.PALETTE, -1, 0x99FFFF, "\033[0;48;5;123m"},
            // #CCCCCC is nearest xterm's light grey E5E5E5 (colour 7), black is colour 0.
            {Colors.Depth.BASIC, 0x000000, 0xCCCCCC, "\033[0;30;47m"},
            // Bright red (colour 9) as a background: 100 + 9 - 8.
            {Colors.Depth.BASIC, -1, 0xFF0000, "\033[0;101m"},
            {Colors.Depth.TRUE, 0x123456, 0xCCCCCC, "\033[0;38;2;18;52;86;48;2;204;204;204m"},
            {Colors.Depth.NONE, 0x000000, 0xCCCCCC, "\033[0;7m"},
            {Colors.Depth.NONE, 0x000000, 0xFFFFFF, "\033[0m"},
            {Colors.Depth.NONE, -1, -1, "\033[0m"},
        };
        for (Object[] c : cases) {
            check("the style at " + c[0] + " of " + Integer.toHexString((Integer) c[1]) + " on "
                    + Integer.toHexString((Integer) c[2]), c[3],
                    Colors.terminalStyle((Colors.Depth) c[0], (Integer) c[1], (Integer) c[2]));
        }
    }
}
