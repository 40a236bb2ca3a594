package pym.model;

import java.awt.Rectangle;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/**
 * One graphics window as the program sees it: its size, its top compound, whether it is
 * closed, and the pictures it is drawn on (see Picture). Whoever shows it on a screen (a real
 * window's frame, the terminal's picture) watches it and is told of every change once the
 * change is complete; each watcher gathers the changes until it shows them, so that however
 * many come, the screen is brought up to date once.
 */
public final class Win {
    /** Someone who shows the window on a screen. */
    public interface Watcher {
        /**
         * Part of the window changed: area, within the window and never empty. Called on the
         * thread that made the change, after it; it must be quick and must not wait.
         */
        void changed(Rectangle area);
    }

    public final String id;
    public final int number;
    public final int width;
    public final int height;
    public final String topId;
    private volatile Picture[] pictures;
    private final List<Watcher> watchers = new CopyOnWriteArrayList<>();
    public volatile String title = "";
    public volatile boolean closed;
    public volatile boolean deleted;

    public Win(String id, int number, int width, int height, String topId, Picture... pictures) {
        this.id = id;
        this.number = number;
        this.width = width;
        this.height = height;
        this.topId = topId;
        this.pictures = pictures.clone();
        clear();
    }

    /** A picture that a screen keeps of its own, drawn on from now on (before any drawing). */
    public synchronized void addPicture(Picture p) {
        Picture[] old = pictures;
        Picture[] now = java.util.Arrays.copyOf(old, old.length + 1);
        now[old.length] = p;
        pictures = now;
    }

    /** From now on w is told of every change. */
    public void watch(Watcher w) {
        watchers.add(w);
    }

    public void unwatch(Watcher w) {
        watchers.remove(w);
    }

    /** Closed (by the program or the user): whoever shows the window is told. */
    public void close() {
        closed = true;
        touch(null);
    }

    /** Deleted by the program: closed for good. */
    public void delete() {
        deleted = true;
        close();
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
        // The area is only worked out for someone to tell (a label's is measured): a session
        // without a screen draws its whole start without any watcher.
        if (!watchers.isEmpty()) {
            touch(Model.bounds(s));
        }
    }

    /**
     * Tells the watchers of a finished change: r is the changed area, or null for the whole
     * window.
     */
    public void touch(Rectangle r) {
        if (watchers.isEmpty()) {
            return;
        }
        Rectangle all = new Rectangle(0, 0, width, height);
        Rectangle change = r == null ? all : r.intersection(all);
        if (change.isEmpty()) {
            return;
        }
        for (Watcher w : watchers) {
            w.changed(change);
        }
    }
}
