package pym.terminal;

import java.awt.Color;
import java.io.ByteArrayOutputStream;
import java.io.FileInputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import org.jline.terminal.Attributes;
import org.jline.terminal.Terminal;
import pym.model.Colors;
import pym.model.Fonts;
import pym.model.Shape;
import pym.picture.TextPicture;
import pym.test.Drawings;
import pym.test.TestPty;
import pym.wire.LockOrder;
import pym.wire.Text;
import pym.wire.Trace;
import pym.wire.Wire;

import static pym.test.Checks.check;
import static pym.test.Checks.fail;
import static pym.test.Checks.failureHolding;
import static pym.test.Checks.failureOf;
import static pym.test.Checks.finish;
import static pym.test.Drawings.box;
import static pym.test.Drawings.row;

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
    private static double cw;

    private TerminalLayoutTest() {}

    public static void main(String[] args) throws Exception {
        cw = Fonts.metrics(Fonts.get(FONT)).charWidth('0');
        consoleTextShowsControlCharactersAsOctal();
        theScaleFollowsTheTerminalWidthWithinItsLimits();
        aStretchedLabelKeepsToItsBox();
        rescalingGivesWhatDrawingAtThatScaleGives();
        headerBandsAreFoundByTheirFill();
        noKeyIsLostWhileTheLineReaderSetsTheTerminal();
        theTerminalsLocksAreTakenInOrder();
        coloursBecomeTheNearestTheTerminalHas();
        charactersTakeTheColumnsATerminalGivesThem();
        aSheetIsViewedAndScrolledByWholeColumns();
        theHintNamesTheKeysAsTheWidthAllows();
        consoleLinesWrapAtBlanks();
        printedTextShowsAsItsWrappedRowsHoweverItComes();
        theConsoleIsReadBackInRows();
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
            // Direction overrides and isolates, which would show text in another order.
            {bytes(0xE2, 0x80, 0xAE, '1', '2'), "\\342\\200\\25612"},
            {bytes(0xE2, 0x80, 0xAA, 0xE2, 0x81, 0xA6, 0xE2, 0x81, 0xA9),
                "\\342\\200\\252\\342\\201\\246\\342\\201\\251"},
            // Their neighbours stay: U+2029, U+202F and U+2065 are not overrides.
            {bytes(0xE2, 0x80, 0xA9, 0xE2, 0x80, 0xAF), "\u2029\u202F"},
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
            {1174, 100, base * PictureArea.MAX_STRETCH},
            {1174, 30, base * PictureArea.MAX_STRETCH},
        };
        for (Object[] c : cases) {
            check("scale for " + c[0] + " pixels on " + c[1] + " columns", c[2],
                    PictureArea.scale((Integer) c[0], (Integer) c[1], base));
        }
        TextPicture p = new TextPicture(1174, 540, 1174 / 140.0);
        check("a window the terminal's width has its columns", 140, p.columns());
    }

    private static Shape label(String text, Color color, double x, double y) {
        return Drawings.label(text, FONT, color, x, y);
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
        TextPicture p = new TextPicture(width, 60, PictureArea.MAX_STRETCH * cw);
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
     * The terminal's locks (the line reader's output, the device, the writer's queue) in the
     * order of the session: taken out of it, an assertion says which; in it, the bytes reach
     * the device.
     */
    private static void theTerminalsLocksAreTakenInOrder() throws Exception {
        LockOrder locks = new LockOrder();
        Wire wire = new Wire(OutputStream.nullOutputStream(), OutputStream.nullOutputStream(),
                new Trace(null));
        wire.useLockOrder(locks);
        ByteArrayOutputStream device = new ByteArrayOutputStream();
        Tty tty = new Tty(wire, locks, new TestPty(new Attributes(), 80, 24), new Attributes(),
                new FileInputStream("/dev/null"), device, "xterm");
        java.io.PrintWriter editor = tty.reader().getTerminal().writer();
        Runnable drain = () -> {
            try {
                tty.drain();
            } catch (InterruptedException e) {
                throw new IllegalStateException(e);
            }
        };
        Object[][] cases = {
            // what is done, the locks held, its failure
            {"the line reader's output", new Object[] {tty.lock}, (Runnable) () -> {
                editor.print("edited");
                editor.flush();
            }, "the EDITOR lock taken while the TERMINAL lock is held"},
            {"text printed", new Object[] {tty.queued}, (Runnable) () -> tty.write("printed"),
                "the TERMINAL lock taken while the WRITES lock is held"},
            {"a wait for the writer", new Object[] {tty.lock}, drain,
                "a wait for the TERMINAL lock while holding it"},
            {"a warning", new Object[] {tty.lock}, (Runnable) () -> wire.warn("late"),
                "the WIRE lock taken while the TERMINAL lock is held"},
            // In order, each goes through.
            {"a picture queued", new Object[] {tty.lock},
                (Runnable) () -> tty.writeLater("queued".getBytes(StandardCharsets.UTF_8)),
                "none"},
            {"a wait for the writer", new Object[] {}, drain, "none"},
            {"the line reader's output", new Object[] {}, (Runnable) () -> {
                editor.print("line");
                editor.flush();
            }, "none"},
        };
        for (Object[] c : cases) {
            check(c[0] + " while holding " + ((Object[]) c[1]).length + " lock(s)", c[3],
                    failureHolding((Object[]) c[1], (Runnable) c[2]));
        }
        String written;
        synchronized (tty.lock) {
            written = device.toString(StandardCharsets.UTF_8);
        }
        check("what reached the terminal", true, written.contains("queued")
                && written.endsWith("line") && !written.contains("printed"));

        // A key's signal (Ctrl-C) hands its work on; work of its own fails.
        tty.onKeySignal(Terminal.Signal.INT, () -> tty.write("interrupted"));
        check("the terminal written in a key's signal handler",
                "the TERMINAL lock taken by the handler of INT",
                failureOf(() -> tty.reader().getTerminal().raise(Terminal.Signal.INT)));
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

    private static void charactersTakeTheColumnsATerminalGivesThem() {
        Object[][] cases = {
            // text, columns
            {"abc", 3}, {"", 0}, {"\u2026", 1}, {"\u00E9", 1},
            {"\u4E2D\u6587", 4}, {"\uD55C", 2}, {"\uFF21", 2}, {"\uD83D\uDE00", 2},
            {"e\u0301", 1}, {"a\u200Bb", 2}, {"\u00ADx", 2}, {"\u1100\u1161", 2},
        };
        for (Object[] c : cases) {
            check("columns of <" + c[0] + ">", c[1], Text.columns((String) c[0]));
        }
    }

    /**
     * A sheet of the given columns and rows drawn as the program draws it (its sizes in pixels
     * of a 7-pixel font, scaled to the font here), with the values given for its first row.
     */
    private static TextPicture wideSheet(int columns, int rows, String... firstRow) {
        double k = cw / 7;
        double headerWidth = 22 * k;
        double column = 96 * k;
        TextPicture p = new TextPicture((int) Math.ceil(headerWidth + columns * column),
                15 + rows * 15, cw);
        Color header = new Color(0xCCCCCC);
        p.draw(box(0, 0, headerWidth, 15, header));
        for (int r = 0; r < rows; r++) {
            p.draw(box(0, 15 + r * 15, headerWidth, 15, header));
            p.draw(label(String.valueOf(r + 1), new Color(0x007700), cw, 15 + r * 15 + 11));
        }
        for (int c = 0; c < columns; c++) {
            double x = headerWidth + c * column;
            p.draw(box(x, 0, column, 15, header));
            p.draw(label(String.valueOf((char) ('A' + c)), new Color(0x000077),
                    x + column / 2 - cw / 2, 11));
            for (int r = 0; r < rows; r++) {
                p.draw(box(x, 15 + r * 15, column, 15, Color.WHITE));
            }
        }
        for (int c = 0; c < firstRow.length; c++) {
            double bx = headerWidth + c * column + 1;
            p.draw(box(bx, 16, column - 2, 13, Color.WHITE));
            p.draw(label(firstRow[c], Color.BLACK, bx + column - 4 - firstRow[c].length() * cw,
                    26));
        }
        return p;
    }

    /** A screen row of the view, its blanks at the end left out. */
    private static String screenRow(PictureView view, int y, int columns) {
        String[] text = new String[columns];
        view.row(y, text, new int[columns], new int[columns]);
        return String.join("", text).replaceAll(" +$", "");
    }

    private static void aSheetIsViewedAndScrolledByWholeColumns() {
        TextPicture p = wideSheet(6, 4, "1749.9", "1234567890", "42", "d", "e", "f");
        // Forty columns: the row numbers' three and A and B whole; C would be cut, so none of it
        // shows, not even its letter.
        PictureView view = new PictureView();
        view.layout(java.util.List.of(p), 5, 40);
        check("the letters in view", "ABC".substring(0, 2),
                screenRow(view, 0, 40).replace(" ", ""));
        check("row 1 in view", " 1 1749.9 1234567890", screenRow(view, 1, 40).replaceAll(" +", " "));
        check("what the hint names", "rows 1-4, columns A-B", view.where());
        // Right: by half the whole columns in view (one), to B's left edge.
        view.scroll(0, 1);
        view.layout(java.util.List.of(p), 5, 40);
        int bStart = p.bandColumns().get(1)[0];
        String[] text = new String[40];
        view.row(1, text, new int[40], new int[40]);
        StringBuilder fromB = new StringBuilder();
        for (int c = bStart; c < bStart + 10; c++) {
            fromB.append(p.cellAt(1, c));
        }
        check("the scrolled part starts at B's left edge", fromB.toString(),
                String.join("", java.util.Arrays.copyOfRange(text, 3, 13)));
        check("row 1 from B", " 1 1234567890 42", screenRow(view, 1, 40).replaceAll(" +", " "));
        check("what the hint names, scrolled", "rows 1-4, columns B-C", view.where());
        // As far right as the columns go: the last ones fill the view.
        for (int i = 0; i < 5; i++) {
            view.scroll(0, 1);
            view.layout(java.util.List.of(p), 5, 40);
        }
        check("the last columns", "rows 1-4, columns E-F", view.where());
        check("row 1 at the end", " 1 e f", screenRow(view, 1, 40).replaceAll(" +", " "));
        for (int i = 0; i < 5; i++) {
            view.scroll(0, -1);
            view.layout(java.util.List.of(p), 5, 40);
        }
        check("back at the start", "rows 1-4, columns A-B", view.where());
        // Down by a page: the rows below the letters less one; the letters stay.
        view.layout(java.util.List.of(p), 3, 40);
        view.scroll(1, 0);
        view.layout(java.util.List.of(p), 3, 40);
        check("a page down", "rows 2-3, columns A-B", view.where());
        check("the letters stay", "AB", screenRow(view, 0, 40).replace(" ", ""));
    }

    private static void theHintNamesTheKeysAsTheWidthAllows() {
        String where = "rows 18-35, columns D-L";
        for (int columns : new int[] {160, 120, 100, 80}) {
            String hint = PictureView.hint(where, columns);
            check("the hint's width at " + columns, columns, hint.length());
            check("what is in view, at " + columns, true, hint.trim().endsWith(where));
            check("the picture's keys, at " + columns, true,
                    hint.startsWith(" PgUp PgDn Alt-"));
            check("the console's keys, at " + columns, true, hint.contains("Alt-PgUp"));
        }
        check("the fullest form where it fits", true, PictureView.hint(where, 160)
                .contains("Alt-Left Alt-Right: scroll the picture   Alt-PgUp Alt-PgDn: scroll"));
        check("cut where nothing else fits", 40, PictureView.hint(where, 40).length());
    }

    private static void consoleLinesWrapAtBlanks() {
        Object[][] cases = {
            // line, width, rows
            {"", 10, new String[] {""}},
            {"short", 10, new String[] {"short"}},
            {"exactly10!", 10, new String[] {"exactly10!"}},
            // Cell names stay whole; the blank at the break is the break.
            {"H1 H10 H2 H20", 6, new String[] {"H1 H10", "H2 H20"}},
            {"H1 H10 H2 H20", 8, new String[] {"H1 H10 ", "H2 H20"}},
            {"aaa bbb ccc", 8, new String[] {"aaa bbb ", "ccc"}},
            // A word longer than the row is broken where the row ends.
            {"abcdefghij kl", 4, new String[] {"abcd", "efgh", "ij ", "kl"}},
            // Blanks that run past the row's end go with the break.
            {"ab      cd", 4, new String[] {"ab  ", "cd"}},
            // Wide characters take two columns; a tab runs to the next multiple of 8.
            {"\u4E2D\u6587 \u4E2D\u6587", 6, new String[] {"\u4E2D\u6587 ", "\u4E2D\u6587"}},
            {"\u4E2D\u6587\u4E2D", 5, new String[] {"\u4E2D\u6587", "\u4E2D"}},
            {"a\tb c", 11, new String[] {"a\tb c"}},
            {"a\tb cdef", 10, new String[] {"a\tb ", "cdef"}},
            {"   A4 = (sum(A1:A3) * 2)", 12, new String[] {"   A4 = ", "(sum(A1:A3) ", "* 2)"}},
        };
        for (Object[] c : cases) {
            check("<" + c[0] + "> wrapped at " + c[1], java.util.Arrays.asList((String[]) c[2]),
                    SessionText.wrap((String) c[0], (Integer) c[1]));
        }
    }

    /**
     * A terminal of the given width as far as printed text needs one: characters at the
     * cursor (a row that is full wraps on, as a terminal does), carriage return, line feed,
     * and erasing to the row's end; the rows as they end up.
     */
    private static java.util.List<String> terminalShows(String written, int width) {
        java.util.List<StringBuilder> rows = new java.util.ArrayList<>();
        rows.add(new StringBuilder());
        int column = 0;
        int r = 0;
        for (int i = 0; i < written.length(); ) {
            int cp = written.codePointAt(i);
            i += Character.charCount(cp);
            if (cp == '\r') {
                column = 0;
            } else if (cp == '\n') {
                r++;
                column = 0;
                if (r == rows.size()) {
                    rows.add(new StringBuilder());
                }
            } else if (cp == 033 && written.startsWith("[K", i)) {
                i += 2;
                StringBuilder row = rows.get(r);
                row.setLength(cut(row, column));
            } else if (cp == '\t') {
                // To the next tab stop, or the row's last column, over blanks.
                column = Math.min(width - 1, column + 8 - column % 8);
                StringBuilder row = rows.get(r);
                while (Text.columns(row) < column) {
                    row.append(' ');
                }
            } else {
                int w = Text.columns(cp);
                if (column + w > width) {
                    // The terminal's own wrapping: a row the text did not end.
                    r++;
                    column = 0;
                    if (r == rows.size()) {
                        rows.add(new StringBuilder());
                    }
                }
                StringBuilder row = rows.get(r);
                row.setLength(cut(row, column));
                row.appendCodePoint(cp);
                column += w;
            }
        }
        java.util.List<String> out = new java.util.ArrayList<>();
        for (StringBuilder row : rows) {
            out.add(row.toString());
        }
        return out;
    }

    /** The length of the row's text up to the given column. */
    private static int cut(StringBuilder row, int column) {
        int c = 0;
        int i = 0;
        while (i < row.length() && c < column) {
            int cp = row.codePointAt(i);
            c += Text.columns(cp);
            i += Character.charCount(cp);
        }
        while (i < row.length() && Text.columns(row.codePointAt(i)) == 0) {
            i += Character.charCount(row.codePointAt(i));
        }
        return i;
    }

    private static void printedTextShowsAsItsWrappedRowsHoweverItComes() {
        java.util.Random random = new java.util.Random(7);
        String[] words = {"a", "get", "H1", "H10", "Cells", "that", "directly", "\u4E2D\u6587",
            "e\u0301t\u00E9", "abcdefghijklmnopqrstuvwxyz0123456789", "", "\t", "=", "(A1:A3)"};
        for (int round = 0; round < 200; round++) {
            int width = 5 + random.nextInt(40);
            StringBuilder whole = new StringBuilder();
            int lines = 1 + random.nextInt(4);
            for (int l = 0; l < lines; l++) {
                int n = random.nextInt(30);
                for (int w = 0; w < n; w++) {
                    whole.append(words[random.nextInt(words.length)])
                            .append(random.nextInt(6) == 0 ? "  " : " ");
                }
                if (l + 1 < lines || random.nextBoolean()) {
                    whole.append('\n');
                }
            }
            String text = whole.toString();
            SessionText shown = new SessionText(new Object(), new LockOrder());
            StringBuilder written = new StringBuilder();
            int i = 0;
            while (i < text.length()) {
                int end = Math.min(text.length(), i + 1 + random.nextInt(25));
                if (Character.isLowSurrogate(text.charAt(end - 1)) || end < text.length()
                        && Character.isLowSurrogate(text.charAt(end))) {
                    end = Math.min(text.length(), end + 1);
                }
                String piece = text.substring(i, end);
                written.append(shown.continuation(piece, width));
                shown.record(piece, false);
                i = end;
            }
            java.util.List<String> expected = new java.util.ArrayList<>();
            for (String line : text.split("\n", -1)) {
                expected.addAll(SessionText.wrap(line, width));
            }
            java.util.List<String> rows = terminalShows(written.toString(), width);
            // Trailing blanks are the same on a terminal whether written or not.
            java.util.List<String> trimmedRows = new java.util.ArrayList<>();
            for (String row : rows) {
                trimmedRows.add(row.replaceAll("[ \t]+$", ""));
            }
            java.util.List<String> trimmedExpected = new java.util.ArrayList<>();
            for (String row : expected) {
                trimmedExpected.add(tabsAsBlanks(row, width).replaceAll("[ \t]+$", ""));
            }
            check("<" + text.replace("\n", "\\n") + "> printed in pieces at " + width,
                    trimmedExpected, trimmedRows);
        }
    }

    /** The row with each tab as the blanks a terminal moves over for it. */
    private static String tabsAsBlanks(String row, int width) {
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < row.length(); ) {
            int cp = row.codePointAt(i);
            i += Character.charCount(cp);
            if (cp == '\t') {
                int column = Math.min(width - 1, Text.columns(sb) + 8 - Text.columns(sb) % 8);
                while (Text.columns(sb) < column) {
                    sb.append(' ');
                }
            } else {
                sb.appendCodePoint(cp);
            }
        }
        return sb.toString();
    }

    private static void theConsoleIsReadBackInRows() {
        SessionText shown = new SessionText(new Object(), new LockOrder());
        shown.record("one\ntwo three four\nfive\nEnter command: ", false);
        // At 8 columns the rows are: one, two, three, four, five.
        Object[][] cases = {
            // back, rows, expected rows, back as it ends up
            {0, 3, new String[] {"three ", "four", "five"}, 0},
            {2, 3, new String[] {"one", "two ", "three "}, 2},
            // Farther back than the text goes: its first rows.
            {9, 3, new String[] {"one", "two ", "three "}, 2},
            {0, 9, new String[] {"one", "two ", "three ", "four", "five"}, 0},
            {0, 0, new String[] {}, 0},
        };
        for (Object[] c : cases) {
            int[] back = {(Integer) c[0]};
            check("rows " + c[1] + " from " + c[0] + " back",
                    java.util.Arrays.asList((String[]) c[2]), shown.rows(8, back, (Integer) c[1]));
            check("back after rows " + c[1] + " from " + c[0], c[3], back[0]);
        }
    }
}
