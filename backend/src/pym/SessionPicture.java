package pym;

import java.util.ArrayList;

/**
 * A window's picture as plain text, for the end of a piped session: its character cells as
 * the terminal front end draws them (a TextPicture), without escapes or colours, every row and
 * every column, each line without its trailing blanks. One character column is as wide as a
 * character of the program's cell font, so that every label takes as many columns as it has
 * characters and the room it takes in the window: whatever a cell shows there (a value of up
 * to 10 characters and more, a text shortened with the program's ellipsis) shows in full,
 * and every column of the sheet shows.
 *
 * <p>Nobody looks at the picture before the end, so it is made only then, or once HELD_LIMIT
 * shapes wait to be drawn on it; until then the shapes that show in it (labels and filled
 * shapes) are held as copies. So the start does not wait for the drawing machinery that the
 * picture needs, and the held shapes stay few.
 */
final class SessionPicture {
    private static final String CELL_FONT = "Courier-PLAIN-12";
    private static final int HELD_LIMIT = 4096;
    private static final int WARM_UP_ROUNDS = 2000;
    private static volatile boolean wanted;
    private static boolean warming;

    private final int width;
    private final int height;
    private TextPicture text;
    private final ArrayList<Shape> held = new ArrayList<>();

    private SessionPicture(int width, int height) {
        this.width = width;
        this.height = height;
    }

    /** From now on every new window keeps a picture for the end of the session. */
    static void want() {
        wanted = true;
    }

    /**
     * Draws a grid's worth of cells on a picture of its own, on a thread of its own, so that
     * the end of the session finds the picture's code loaded and compiled (its first lambda
     * alone costs tens of milliseconds). Started once the program asks for its first line:
     * the start needs every processor it can get. Later calls do nothing.
     */
    static void warmUp() {
        synchronized (SessionPicture.class) {
            if (warming || !wanted) {
                return;
            }
            warming = true;
        }
        Thread t = new Thread("picture warm-up") {
            @Override
            public void run() {
                TextPicture p = new TextPicture(1174, 540, 7);
                Shape box = new Shape("warm-up box", Shape.Kind.RECT);
                box.filled = true;
                box.fillColor = java.awt.Color.WHITE;
                box.width = 94;
                box.height = 13;
                Shape label = new Shape("warm-up label", Shape.Kind.LABEL);
                label.setLabel("12345.5".getBytes(java.nio.charset.StandardCharsets.US_ASCII));
                label.setFont(CELL_FONT);
                for (int round = 0; round < WARM_UP_ROUNDS; round++) {
                    box.x = 23 + 96 * (round % 12);
                    box.y = 16 + 15 * (round / 12 % 35);
                    p.draw(box.paintedCopy());
                    label.x = box.x + 40;
                    label.y = box.y + 11;
                    p.draw(label.paintedCopy());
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
        if (text != null) {
            text.clear();
        }
    }

    /** Draws one object onto the picture for good. */
    void draw(Shape s) {
        if (!s.paintsAlone()) {
            // A compound's parts may change later: drawn as they are now.
            picture().draw(s);
        } else if (s.visible && (s.filled || s.kind == Shape.Kind.LABEL)) {
            held.add(s.paintedCopy());
            if (held.size() >= HELD_LIMIT) {
                picture();
            }
        }
    }

    /** The text picture with every held shape drawn on it. */
    private TextPicture picture() {
        if (text == null) {
            double cell = Fonts.metrics(Fonts.get(CELL_FONT)).charWidth('M');
            text = new TextPicture(width, height, cell);
        }
        for (Shape s : held) {
            text.draw(s);
        }
        held.clear();
        return text;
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
            append(sb, w.plain.picture());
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
