package pym.picture;

import java.util.ArrayList;
import java.util.concurrent.ConcurrentLinkedQueue;
import pym.model.Fonts;
import pym.model.Picture;
import pym.model.Shape;

/**
 * A window's picture as plain text, for the end of a piped session: its character cells as
 * the terminal front end draws them (a TextPicture), without escapes or colours, every row and
 * every column, each line without its trailing blanks. One character column is as wide as a
 * character of the program's cell font, so that a label takes about the room it takes in the
 * window, and every column of the sheet shows: a cell's text shows in full when it fits its
 * cell's columns (a value of up to 10 characters always does), else its first characters and
 * an ellipsis, and two cells' texts are always apart.
 *
 * <p>Nobody looks at the picture before the end, so the shapes that show in it (labels and
 * filled shapes) are held as copies and drawn on it in batches by the session's drawing
 * thread (see SessionPictures): the start does not wait for the drawing machinery that the
 * picture needs, the requests do not wait for the drawing, and little is left to draw when
 * the session ends.
 *
 * <p>held belongs to the requests (which run under the model's lock); the picture is guarded
 * by the object's own lock, taken after the model's lock, never before it; the batches handed
 * over wait in a queue that takes no lock, so that a request that hands a batch over never
 * waits for the drawing of another.
 */
public final class SessionPicture implements Picture {
    private static final String CELL_FONT = "Courier-PLAIN-12";
    /** Shapes held before they are handed to the drawing thread. */
    private static final int BATCH = 128;
    /**
     * The same where the drawing goes along with the start on a processor of its own: fewer,
     * so that it starts soon after the first shapes and keeps up with them, and little is
     * left to draw when a short session ends.
     */
    private static final int ALONG_BATCH = 32;
    /** Shapes held at most before the drawing starts. */
    private static final int HELD_LIMIT = 4096;

    private final SessionPictures drawer;
    private final int width;
    private final int height;
    private ArrayList<Shape> held = new ArrayList<>();
    /** The batches handed over and not yet drawn; a queue of its own, taken without a lock. */
    private final ConcurrentLinkedQueue<ArrayList<Shape>> batches = new ConcurrentLinkedQueue<>();
    private TextPicture text;

    SessionPicture(SessionPictures drawer, int width, int height) {
        this.drawer = drawer;
        this.width = width;
        this.height = height;
    }

    @Override
    public void clear() {
        held.clear();
        synchronized (this) {
            batches.clear();
            if (text != null) {
                text.clear();
            }
        }
    }

    @Override
    public void draw(Shape s) {
        if (!s.paintsAlone()) {
            // A compound's parts may change later: drawn as they are now.
            synchronized (this) {
                picture().draw(s);
            }
        } else if (s.visible && (s.filled || s.kind == Shape.Kind.LABEL)) {
            held.add(s.paintedCopy());
            int limit = drawer.drawsAlong() ? ALONG_BATCH : drawer.drawing() ? BATCH : HELD_LIMIT;
            if (held.size() >= limit) {
                drawer.startDrawing();
                handOver();
            }
        }
    }

    /** Gives the held shapes to the drawing thread. */
    private void handOver() {
        batches.add(held);
        held = new ArrayList<>();
        drawer.queue(this);
    }

    /**
     * Draws the batches handed over so far; on the drawing thread, after making the character
     * cells if there are none yet, without the picture's lock, which the requests may need
     * meanwhile (the cells are made blank, as a picture cleared meanwhile is).
     */
    void drawOnThread() {
        if (!madeAlready()) {
            TextPicture fresh = newText();
            synchronized (this) {
                if (text == null) {
                    text = fresh;
                }
            }
        }
        drawBatches();
    }

    private synchronized boolean madeAlready() {
        return text != null;
    }

    /** Draws the batches handed over so far. */
    synchronized void drawBatches() {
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
            text = newText();
        }
        return text;
    }

    private TextPicture newText() {
        double cell = Fonts.metrics(Fonts.get(CELL_FONT)).charWidth('M');
        return new TextPicture(width, height, cell);
    }

    /** The text picture with everything drawn so far on it. Called with the model locked. */
    synchronized TextPicture picture() {
        batches.add(held);
        held = new ArrayList<>();
        drawBatches();
        return made();
    }

    /** The picture's rows, each without its trailing blanks and with its line end. */
    synchronized void appendTo(StringBuilder sb) {
        TextPicture p = picture();
        int columns = p.columns();
        String[] text = new String[columns];
        int[] color = new int[columns];
        for (int r = 0; r < p.rows(); r++) {
            p.view(r, 0, columns, text, color, 0);
            int end = columns;
            while (end > 0 && text[end - 1].equals(" ")) {
                end--;
            }
            for (int c = 0; c < end; c++) {
                sb.append(text[c]);
            }
            sb.append('\n');
        }
    }
}
