package pym;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.concurrent.LinkedBlockingQueue;

/**
 * A window's picture as plain text, for the end of a piped session: its character cells as
 * the terminal front end draws them (a TextPicture), without escapes or colours, every row and
 * every column, each line without its trailing blanks. One character column is as wide as a
 * character of the program's cell font, so that every label takes as many columns as it has
 * characters and the room it takes in the window: whatever a cell shows there (a value of up
 * to 10 characters and more, a text shortened with the program's ellipsis) shows in full,
 * and every column of the sheet shows.
 *
 * <p>Nobody looks at the picture before the end, so the shapes that show in it (labels and
 * filled shapes) are held as copies and drawn on it in batches by a thread of its own: the
 * start does not wait for the drawing machinery that the picture needs, the requests do not
 * wait for the drawing, and little is left to draw when the session ends. The drawing starts
 * once the program has asked for its first typed line, since the start needs every processor
 * it can get (or once HELD_LIMIT shapes wait).
 *
 * <p>held belongs to the requests (which run under Model.LOCK); the picture and the batches
 * handed over are guarded by the object's own lock, taken after Model.LOCK, never before it.
 */
final class SessionPicture {
    private static final String CELL_FONT = "Courier-PLAIN-12";
    /** Shapes held before they are handed to the drawing thread. */
    private static final int BATCH = 128;
    /** Shapes held at most before the drawing starts. */
    private static final int HELD_LIMIT = 4096;
    private static volatile boolean wanted;
    private static volatile boolean drawing;
    /** Pictures with batches to draw, in the order they were handed over. */
    private static final LinkedBlockingQueue<SessionPicture> WORK = new LinkedBlockingQueue<>();

    private final int width;
    private final int height;
    private ArrayList<Shape> held = new ArrayList<>();
    private final ArrayDeque<ArrayList<Shape>> batches = new ArrayDeque<>();
    private TextPicture text;

    private SessionPicture(int width, int height) {
        this.width = width;
        this.height = height;
    }

    /** From now on every new window keeps a picture for the end of the session. */
    static void want() {
        wanted = true;
    }

    /** Starts the thread that draws the held shapes; later calls do nothing. */
    static void startDrawing() {
        synchronized (SessionPicture.class) {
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
                        WORK.take().drawBatches();
                    }
                } catch (InterruptedException e) {
                    // The back end is ending.
                }
            }
        };
        t.setDaemon(true);
        t.start();
    }

    /** A new window's picture, or null when no session picture is wanted. */
    static SessionPicture forWindow(int width, int height) {
        return wanted ? new SessionPicture(width, height) : null;
    }

    void clear() {
        held.clear();
        synchronized (this) {
            batches.clear();
            if (text != null) {
                text.clear();
            }
        }
    }

    /** Draws one object onto the picture for good. */
    void draw(Shape s) {
        if (!s.paintsAlone()) {
            // A compound's parts may change later: drawn as they are now.
            synchronized (this) {
                picture().draw(s);
            }
        } else if (s.visible && (s.filled || s.kind == Shape.Kind.LABEL)) {
            held.add(s.paintedCopy());
            if (held.size() >= (drawing ? BATCH : HELD_LIMIT)) {
                startDrawing();
                handOver();
            }
        }
    }

    /** Gives the held shapes to the drawing thread. */
    private void handOver() {
        synchronized (this) {
            batches.add(held);
        }
        held = new ArrayList<>();
        WORK.add(this);
    }

    /** Draws the batches handed over so far. */
    private synchronized void drawBatches() {
        ArrayList<Shape> batch;
        while ((batch = batches.poll()) != null) {
            TextPicture p = made();
            for (Shape s : batch) {
                p.draw(s);
            }
        }
    }

    private TextPicture made() {
        if (text == null) {
            double cell = Fonts.metrics(Fonts.get(CELL_FONT)).charWidth('M');
            text = new TextPicture(width, height, cell);
        }
        return text;
    }

    /** The text picture with everything drawn so far on it. Called with the model locked. */
    private synchronized TextPicture picture() {
        batches.add(held);
        held = new ArrayList<>();
        drawBatches();
        return made();
    }

    /**
     * For each open window in creation order, a blank line and then its picture, each line
     * ended by a line end; empty when there is none. Called with the model locked.
     */
    static String ofWindows() {
        StringBuilder sb = new StringBuilder();
        for (Win w : Model.CREATED) {
            if (w.closed || w.deleted || w.plain == null) {
                continue;
            }
            sb.append('\n');
            TextPicture p = w.plain.picture();
            synchronized (w.plain) {
                append(sb, p);
            }
        }
        return sb.toString();
    }

    /** The picture's rows, each without its trailing blanks and with its line end. */
    private static void append(StringBuilder sb, TextPicture p) {
        int columns = p.columns();
        for (int r = 0; r < p.rows(); r++) {
            int end = columns;
            while (end > 0 && p.charAt(r, end - 1) == ' ') {
                end--;
            }
            for (int c = 0; c < end; c++) {
                sb.append(p.charAt(r, c));
            }
            sb.append('\n');
        }
    }
}
