package pym.model;

import java.awt.FontMetrics;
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
 * transcript and the snapshots (Session.finish) are taken under the lock too, so they never
 * show half a request. Requests that may wait long (a pause, a typed line, events, the file
 * dialog) run without the lock and only read the model.
 *
 * <p>The terminal's picture is read under the lock (TerminalScreen): no request waits for the
 * threads that read it. A real window's screen does not take the lock when it paints
 * (WinFrame.Canvas): a request may hold the lock while it waits for the event thread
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
        double x = s.x;
        double y = s.y;
        double w = s.width;
        double h = s.height;
        switch (s.kind) {
            case LABEL: {
                FontMetrics fm = s.metrics();
                y -= fm.getAscent();
                w = fm.stringWidth(s.label);
                h = fm.getAscent() + fm.getDescent();
                break;
            }
            case LINE:
                x = Math.min(s.x, s.x + s.dx);
                y = Math.min(s.y, s.y + s.dy);
                w = Math.abs(s.dx);
                h = Math.abs(s.dy);
                break;
            case POLYGON: {
                if (s.vertices.isEmpty()) {
                    return new Rectangle();
                }
                double x0 = Double.MAX_VALUE;
                double y0 = Double.MAX_VALUE;
                double x1 = -Double.MAX_VALUE;
                double y1 = -Double.MAX_VALUE;
                for (double[] v : s.vertices) {
                    x0 = Math.min(x0, v[0]);
                    y0 = Math.min(y0, v[1]);
                    x1 = Math.max(x1, v[0]);
                    y1 = Math.max(y1, v[1]);
                }
                x = x0 + s.x;
                y = y0 + s.y;
                w = x1 - x0;
                h = y1 - y0;
                break;
            }
            case COMPOUND:
            case INTERACTOR:
                return null;
            default:
                break;
        }
        if (!(Math.abs(x) < 1e7 && Math.abs(y) < 1e7 && Math.abs(w) < 1e7 && Math.abs(h) < 1e7)) {
            return null;
        }
        int left = (int) Math.floor(Math.min(x, x + w)) - 3;
        int top = (int) Math.floor(Math.min(y, y + h)) - 3;
        return new Rectangle(left, top, (int) Math.ceil(Math.abs(w)) + 7,
                (int) Math.ceil(Math.abs(h)) + 7);
    }
}
