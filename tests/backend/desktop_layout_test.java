package pym.desktop;

import java.awt.Color;
import java.awt.Dimension;
import java.awt.Rectangle;
import java.util.Arrays;
import pym.model.Shape;
import pym.test.Drawings;

import static pym.test.Checks.check;
import static pym.test.Checks.finish;
import static pym.test.Drawings.box;

/**
 * What the desktop computes without a display: where the grid window and the console go on
 * screens of every size, and the frozen bands of a window's picture. Run as a program; prints
 * each failed check and ends with status 1 when there was one.
 */
final class DesktopLayoutTest {
    /** The grid window as packed, and the console as packed and at its least. */
    private static final Dimension GRID = new Dimension(1174, 540);
    private static final Dimension CONSOLE = new Dimension(666, 412);
    private static final Dimension CONSOLE_LEAST = new Dimension(666, 174);
    private static final int BAR = 15;
    private static int ids;

    private DesktopLayoutTest() {}

    public static void main(String[] args) {
        bothWindowsFitTheScreenWithoutCoveringEachOther();
        aWindowCutInOneDirectionKeepsRoomForTheScrollBar();
        bandsAreTheFilledHeaderRowsAndColumns();
        finish();
    }

    private static void bothWindowsFitTheScreenWithoutCoveringEachOther() {
        Rectangle[] screens = {
            new Rectangle(0, 0, 1920, 1080),
            new Rectangle(0, 0, 1600, 1000),
            new Rectangle(0, 0, 1366, 768),
            new Rectangle(0, 0, 1024, 768),
            new Rectangle(0, 0, 800, 600),
            new Rectangle(0, 0, 640, 480),
            // A screen to the right of another, less a panel at its top.
            new Rectangle(1920, 32, 1024, 736),
            // Too low for the console below a useful part of the grid.
            new Rectangle(0, 0, 400, 300),
        };
        for (Rectangle s : screens) {
            String on = s.width + "x" + s.height + " at " + s.x + "," + s.y;
            Rectangle[] both = Placement.firstWindow(s, GRID, CONSOLE, CONSOLE_LEAST, BAR);
            Rectangle grid = both[0];
            Rectangle console = both[1];
            check("grid window inside the screen " + on + " (" + grid + ")", true,
                    s.contains(grid));
            check("console inside the screen " + on + " (" + console + ")", true,
                    s.contains(console));
            check("grid window at the screen's top left on " + on, s.getLocation(),
                    grid.getLocation());
            boolean roomForBoth = s.height >= Placement.LEAST_WINDOW_HEIGHT + CONSOLE_LEAST.height;
            check("windows apart on " + on + " (" + grid + ", " + console + ")", roomForBoth,
                    !grid.intersects(console));
            check("console at least its least height on " + on, true,
                    console.height >= Math.min(CONSOLE_LEAST.height, s.height));
            check("console at least its columns wide on " + on, true,
                    console.width >= Math.min(CONSOLE.width, s.width));
            if (s.width >= GRID.width && s.height >= GRID.height + CONSOLE_LEAST.height) {
                check("grid window whole on " + on, GRID, grid.getSize());
            }
            // Cut in width only: the horizontal bar gets its room and every row stays in view.
            if (grid.width < GRID.width && s.height >= GRID.height + BAR + CONSOLE_LEAST.height) {
                check("grid window's rows all in view on " + on, GRID.height + BAR, grid.height);
            }
        }
        Rectangle[] wide = Placement.firstWindow(new Rectangle(0, 0, 1920, 1080), GRID, CONSOLE,
                CONSOLE_LEAST, BAR);
        check("on a wide screen the console is beside the grid", new Rectangle(1174, 0, 666, 540),
                wide[1]);
    }

    private static void aWindowCutInOneDirectionKeepsRoomForTheScrollBar() {
        Object[][] cases = {
            // room (width, height), size shown
            {new Dimension(2000, 2000), GRID},
            {new Dimension(1024, 2000), new Dimension(1024, GRID.height + BAR)},
            {new Dimension(2000, 300), new Dimension(GRID.width + BAR, 300)},
            {new Dimension(800, 400), new Dimension(800, 400)},
            // The bar's room only where the screen has it.
            {new Dimension(1024, 548), new Dimension(1024, 548)},
        };
        for (Object[] c : cases) {
            Dimension room = (Dimension) c[0];
            check("shown in " + room.width + "x" + room.height, c[1],
                    Placement.fit(0, 0, room.width, room.height, GRID, BAR).getSize());
        }
    }

    private static Shape label(String text, Color color, double x, double y) {
        return Drawings.label(text, "Courier-BOLD-12", color, x, y);
    }

    /** The grid as the sheet draws it: headers (filled, framed, lettered), then the cells. */
    private static void drawGrid(Bands b, boolean headersFirst) {
        Color header = new Color(0xCCCCCC);
        Runnable headers = () -> {
            b.draw(box(0, 0, 22, 15, header));
            for (int i = 0; i < 35; i++) {
                b.draw(box(0, 15 + 15 * i, 22, 15, header));
                b.draw(box(0, 15 + 15 * i, 22, 15, null));
                b.draw(label(String.valueOf(i + 1), new Color(0x007700), 2, 27 + 15 * i));
            }
            for (int j = 0; j < 12; j++) {
                b.draw(box(22 + 96 * j, 0, 96, 15, header));
                b.draw(label(String.valueOf((char) ('A' + j)), new Color(0x000077),
                        66 + 96 * j, 12));
            }
        };
        Runnable cells = () -> {
            for (int r = 0; r < 35; r++) {
                for (int c = 0; c < 12; c++) {
                    b.draw(box(22 + 96 * c, 15 + 15 * r, 96, 15, Color.WHITE));
                }
            }
        };
        if (headersFirst) {
            headers.run();
            cells.run();
        } else {
            cells.run();
            headers.run();
        }
    }

    private static void bandsAreTheFilledHeaderRowsAndColumns() {
        for (boolean headersFirst : new boolean[] {true, false}) {
            Bands b = new Bands(1174, 540);
            drawGrid(b, headersFirst);
            check("the grid's bands, headers drawn " + (headersFirst ? "first" : "last"),
                    "[15, 22]", Arrays.toString(b.find()));
            // A flashed cell next to the headers, and a grey label in a cell, change nothing.
            b.draw(box(23, 16, 94, 13, new Color(0x99FFFF)));
            b.draw(label("x", new Color(0xCCCCCC), 30, 40));
            check("the grid's bands after a flash", "[15, 22]", Arrays.toString(b.find()));
            b.clear();
            check("no bands once cleared", "[0, 0]", Arrays.toString(b.find()));
        }
        Object[][] cases = {
            // what is drawn, bands
            {new Shape[] {}, "[0, 0]"},
            // Only a header row: no left band.
            {new Shape[] {box(0, 0, 300, 20, Color.GRAY)}, "[20, 0]"},
            // Only a frame of the header's colour: frames are not fills.
            {new Shape[] {frame(0, 0, 300, 20, Color.GRAY)}, "[0, 0]"},
            // The whole window of one colour.
            {new Shape[] {box(0, 0, 300, 200, Color.GRAY)}, "[0, 0]"},
            // A header row in a compound moved down: the corner is not filled.
            {new Shape[] {compound(0, 5, box(0, 0, 300, 20, Color.GRAY))}, "[0, 0]"},
            {new Shape[] {compound(0, 0, box(0, 0, 300, 20, Color.GRAY))}, "[20, 0]"},
        };
        for (Object[] c : cases) {
            Bands b = new Bands(300, 200);
            StringBuilder what = new StringBuilder();
            for (Shape s : (Shape[]) c[0]) {
                b.draw(s);
                what.append(s.kind).append(' ');
            }
            check("bands of " + what, c[1], Arrays.toString(b.find()));
        }
    }

    private static Shape frame(double x, double y, double w, double h, Color color) {
        Shape s = box(x, y, w, h, null);
        s.color = color;
        return s;
    }

    private static Shape compound(double x, double y, Shape child) {
        Shape c = new Shape("compound" + ids++, Shape.Kind.COMPOUND);
        c.x = x;
        c.y = y;
        c.children.add(child);
        child.parent = c;
        return c;
    }
}
