package pym.model;

import java.awt.Rectangle;

/**
 * One graphics window as the program sees it: its size, its top compound, whether it is
 * closed, and the pictures it is drawn on (see Picture); what changed since a screen last
 * showed it is kept as one rectangle.
 */
public final class Win {
    public final String id;
    public final int number;
    public final int width;
    public final int height;
    public final String topId;
    private final Picture[] pictures;
    public volatile String title = "";
    public volatile boolean closed;
    public volatile boolean deleted;
    /** Part of the picture changed since the screen last showed it; null when none. */
    private Rectangle dirty;

    public Win(String id, int number, int width, int height, String topId, Picture... pictures) {
        this.id = id;
        this.number = number;
        this.width = width;
        this.height = height;
        this.topId = topId;
        this.pictures = pictures;
        clear();
    }

    public void clear() {
        for (Picture p : pictures) {
            p.clear();
        }
        touch(null);
    }

    /** Draws one object onto the pictures for good. */
    public void draw(Shape s) {
        for (Picture p : pictures) {
            p.draw(s);
        }
        touch(Model.bounds(s));
    }

    /** Records a change: r is the changed area, or null for the whole window. */
    public synchronized void touch(Rectangle r) {
        Rectangle all = new Rectangle(0, 0, width, height);
        Rectangle change = r == null ? all : r.intersection(all);
        if (change.isEmpty()) {
            return;
        }
        dirty = dirty == null ? change : dirty.union(change);
    }

    /** Whether anything changed since the last takeDirty. */
    public synchronized boolean isDirty() {
        return dirty != null;
    }

    /** The changed area since the last call, or null when nothing changed. */
    public synchronized Rectangle takeDirty() {
        Rectangle r = dirty;
        dirty = null;
        return r;
    }
}
