package pym.model;

import java.awt.Rectangle;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.CopyOnWriteArrayList;
import pym.wire.Failure;

/**
 * Everything the program has created in one session, by id.
 *
 * <p>Only requests change it, and they run one at a time (see Dispatcher); every request that
 * changes it runs under lock. The lock keeps a request and the end of the back end apart: the
 * transcript and the snapshots (SessionEnd.finish) are taken under the lock too, so they
 * never show half a request. Requests that may wait long (a pause, a typed line, events, the
 * file dialog) run without the lock and only read the model.
 *
 * <p>The terminal's picture is read under the lock too (TerminalScreen), and what it writes
 * goes to the terminal from a thread of its own, so that no request waits for a terminal. A
 * real window's screen does not take the lock when it paints (WinFrame.Canvas): a request may
 * hold the lock while it waits for the event thread
 * (Desktop.run, Desktop.call), so the event thread must never wait for it. Painting reads the
 * model unlocked, which is safe because the maps and child lists here are concurrent
 * collections, and because every change that alters a window's picture is told to the
 * window's watchers afterwards (Win.touch); the paint that follows sees the finished change
 * (see WinFrame.Canvas.paintComponent).
 */
public final class Model {
    public final Object lock = new Object();
    public final Map<String, Shape> objects = new ConcurrentHashMap<>();
    public final Map<String, Win> windows = new ConcurrentHashMap<>();
    /** Every window in creation order, deleted ones included, for the snapshots. */
    public final List<Win> created = new CopyOnWriteArrayList<>();

    public Shape object(String id) throws Failure {
        Shape s = objects.get(id);
        if (s == null) {
            throw new Failure("no object with id \"" + id + "\"");
        }
        return s;
    }

    public Shape object(String id, Shape.Kind... kinds) throws Failure {
        Shape s = object(id);
        for (Shape.Kind k : kinds) {
            if (s.kind == k) {
                return s;
            }
        }
        throw new Failure("the object \"" + id + "\" is not of the right kind for this request");
    }

    public Win window(String id) throws Failure {
        Win w = windows.get(id);
        if (w == null) {
            throw new Failure("no window with id \"" + id + "\"");
        }
        return w;
    }

    public void add(Shape s) {
        Shape old = objects.put(s.id, s);
        if (old != null && old.parent != null) {
            // The window's watchers are told after the old object has gone, as in detach.
            Win shown = windowShowing(old);
            old.parent.children.remove(old);
            if (shown != null) {
                shown.touch(null);
            }
        }
    }

    /** The window whose top compound holds the object, directly or through compounds. */
    public Win windowShowing(Shape s) {
        Shape top = s;
        while (top.parent != null) {
            top = top.parent;
        }
        if (top == s && s.kind != Shape.Kind.COMPOUND) {
            return null;
        }
        for (Win w : windows.values()) {
            if (top.id.equals(w.topId)) {
                return w;
            }
        }
        return null;
    }

    /** The area an object covers on its window, generously rounded; null if unknown. */
    static Rectangle bounds(Shape s) {
        java.awt.geom.Rectangle2D e = s.extent();
        if (e == null) {
            return null;
        }
        double x = e.getX();
        double y = e.getY();
        double w = e.getWidth();
        double h = e.getHeight();
        if (!(Math.abs(x) < 1e7 && Math.abs(y) < 1e7 && Math.abs(w) < 1e7 && Math.abs(h) < 1e7)) {
            return null;
        }
        int left = (int) Math.floor(Math.min(x, x + w)) - 3;
        int top = (int) Math.floor(Math.min(y, y + h)) - 3;
        return new Rectangle(left, top, (int) Math.ceil(Math.abs(w)) + 7,
                (int) Math.ceil(Math.abs(h)) + 7);
    }
}
