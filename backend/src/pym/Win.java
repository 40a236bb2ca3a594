package pym;

import java.awt.Rectangle;

/**
 * One graphics window as the program sees it: its size, its top compound, whether it is
 * closed, and the pictures it is drawn on (see Picture); what changed since a screen last
 * showed it is kept as one rectangle.
 */
final class Win {
    final String id;
    final int number;
    final int width;
    final int height;
    final String topId;
    private final Picture[] pictures;
    volatile String title = "";
    volatile boolean closed;
    volatile boolean deleted;
    /** Part of the picture changed since the screen last showed it; null when none. */
    private Rectangle dirty;

    Win(String id, int number, int width, int height, String topId, Picture... pictures) {
        this.id = id;
        this.number = number;
        this.width = width;
        this.height = height;
        this.topId = topId;
        this.pictures = pictures;
        clear();
    }

    void clear() {
        for (Picture p : pictures) {
            p.clear();
        }
        touch(null);
    }

    /** Draws one object onto the pictures for good. */
    void draw(Shape s) {
        for (Picture p : pictures) {
            p.draw(s);
        }
        touch(Model.bounds(s));
    }

    /** Records a change: r is the changed area, or null for the whole window. */
    synchronized void touch(Rectangle r) {
        Rectangle all = new Rectangle(0, 0, width, height);
        Rectangle change = r == null ? all : r.intersection(all);
        if (change.isEmpty()) {
            return;
        }
        dirty = dirty == null ? change : dirty.union(change);
    }

    /** Whether anything changed since the last takeDirty. */
    synchronized boolean isDirty() {
        return dirty != null;
    }

    /** The changed area since the last call, or null when nothing changed. */
    synchronized Rectangle takeDirty() {
        Rectangle r = dirty;
        dirty = null;
        return r;
    }
}
