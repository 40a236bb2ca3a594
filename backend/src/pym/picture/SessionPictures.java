package pym.picture;

import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.LinkedBlockingQueue;
import pym.model.Win;
import pym.wire.Processors;

/**
 * The plain pictures of a piped session's windows (see SessionPicture) and the one thread that
 * draws their held shapes in batches. Where the back end's processors leave one for it
 * (Processors), the drawing starts with the first window, which it makes the character cells
 * of, so that the end of a short session does not wait for it; elsewhere it starts once the
 * program has asked for its first typed line, since the start needs every processor it can get
 * (or once a picture holds too many shapes).
 */
public final class SessionPictures {
    /** A window and its picture, in creation order. */
    private static final class Shown {
        final Win window;
        final SessionPicture picture;

        Shown(Win window, SessionPicture picture) {
            this.window = window;
            this.picture = picture;
        }
    }

    private final List<Shown> windows = new CopyOnWriteArrayList<>();
    private final boolean along = Processors.spare();
    private volatile boolean drawing;
    /** Pictures with batches to draw, in the order they were handed over. */
    private final LinkedBlockingQueue<SessionPicture> work = new LinkedBlockingQueue<>();

    /** A new window's picture; add registers it once the window exists. */
    public SessionPicture picture(int width, int height) {
        return new SessionPicture(this, width, height);
    }

    /**
     * Registers a window's picture. Where the drawing goes along with the start, the drawing
     * thread makes the picture's character cells at once, which takes a few milliseconds that
     * the first batch would otherwise wait for.
     */
    public void add(Win window, SessionPicture picture) {
        windows.add(new Shown(window, picture));
        if (along) {
            startDrawing();
            queue(picture);
        }
    }

    boolean drawing() {
        return drawing;
    }

    /**
     * Whether the drawing starts with the first batch of held shapes instead of at the program's
     * first prompt: where the back end's processors leave one for it (Processors), so that
     * little is left to draw when the session ends.
     */
    boolean drawsAlong() {
        return along;
    }

    void queue(SessionPicture p) {
        work.add(p);
    }

    /** Starts the thread that draws the held shapes; later calls do nothing. */
    public void startDrawing() {
        synchronized (this) {
            if (drawing) {
                return;
            }
            drawing = true;
        }
        Thread t = new Thread("session picture") {
            @Override
            public void run() {
                try {
                    while (true) {
                        work.take().drawOnThread();
                    }
                } catch (InterruptedException e) {
                    // The back end is ending.
                }
            }
        };
        t.setDaemon(true);
        t.start();
    }

    /**
     * For each open window in creation order, a blank line and then its picture, each line
     * ended by a line end; empty when there is none. Called with the model locked.
     */
    public String ofWindows() {
        StringBuilder sb = new StringBuilder();
        for (Shown s : windows) {
            if (s.window.closed || s.window.deleted) {
                continue;
            }
            sb.append('\n');
            s.picture.appendTo(sb);
        }
        return sb.toString();
    }
}
