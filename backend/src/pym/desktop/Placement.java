package pym.desktop;

import java.awt.Dimension;
import java.awt.Rectangle;

/**
 * Where windows go on the screen, and how large they are shown: never larger than the part of
 * the screen they may use (a window smaller than its picture scrolls), and the first window and
 * the console side by side where the screen is wide enough for both, else one above the other,
 * else (a screen too small even for that) the console over the lower part of the window.
 */
final class Placement {
    /** The least height worth giving a window that shares the screen with the console. */
    static final int LEAST_WINDOW_HEIGHT = 150;

    private Placement() {}

    /**
     * A window of the wanted size shown within width by height at (x, y): as large as wanted
     * where that fits, else cut down, with room for the scroll bar (bar pixels thick) that a
     * cut in one direction brings, where there is room for it.
     */
    static Rectangle fit(int x, int y, int width, int height, Dimension wanted, int bar) {
        int w = Math.min(wanted.width, width);
        int h = Math.min(wanted.height + (w < wanted.width ? bar : 0), height);
        if (h < wanted.height) {
            w = Math.min(wanted.width + bar, width);
        }
        return new Rectangle(x, y, Math.max(1, w), Math.max(1, h));
    }

    /**
     * The first window's bounds and the console's, in that order, on the usable part of a
     * screen: the window at its top left; the console to its right when the window fits
     * there whole beside the console's wanted width, else below it when the window keeps at
     * least LEAST_WINDOW_HEIGHT above the console's least height, else over the window's lower
     * part. The console gets its wanted width (below the window, the window's if that is
     * wider; never more than the screen's) and its wanted height where there is room, and
     * never less than its least height but on a screen lower than that.
     */
    static Rectangle[] firstWindow(Rectangle screen, Dimension window, Dimension console,
            Dimension consoleLeast, int bar) {
        int cw = Math.min(console.width, screen.width);
        if (screen.width - window.width >= console.width) {
            Rectangle w = fit(screen.x, screen.y, window.width, screen.height, window, bar);
            int h = Math.min(screen.height, Math.max(w.height, console.height));
            return new Rectangle[] {w, new Rectangle(w.x + w.width, screen.y, cw, h)};
        }
        if (screen.height - consoleLeast.height >= LEAST_WINDOW_HEIGHT) {
            Rectangle w = fit(screen.x, screen.y, screen.width,
                    screen.height - consoleLeast.height, window, bar);
            int below = screen.height - w.height;
            int h = Math.min(below, Math.max(consoleLeast.height, console.height));
            int across = Math.min(screen.width, Math.max(console.width, w.width));
            return new Rectangle[] {w, new Rectangle(screen.x, w.y + w.height, across, h)};
        }
        Rectangle w = fit(screen.x, screen.y, screen.width, screen.height, window, bar);
        int h = Math.min(screen.height, consoleLeast.height);
        return new Rectangle[] {w, new Rectangle(screen.x, screen.y + screen.height - h, cw, h)};
    }
}
