package pym;

import java.awt.Color;
import java.awt.Graphics2D;
import java.awt.Rectangle;
import java.awt.image.BufferedImage;
import java.util.ArrayList;

/** One graphics window: its picture, its top compound and, with a display, its frame. */
final class Win {
    final String id;
    final int number;
    final int width;
    final int height;
    final String topId;
    /**
     * Without a screen, the picture is made when it is first needed, and the shapes drawn meanwhile
     * are held (as copies) and painted onto it in one go then, or once HELD_LIMIT of them wait:
     * a picture that nothing shows is often never needed (a piped session without snapshots),
     * and the start need not wait for the drawing machinery. With a screen, the picture exists
     * from the start and every shape is painted as it is drawn, since the screen shows it at once.
     */
    private final boolean holding;
    private final ArrayList<Shape> held = new ArrayList<>();
    private static final int HELD_LIMIT = 4096;
    /** Only the request thread (and, with a screen, the painting that reads it) uses these. */
    private BufferedImage picture;
    private Graphics2D pen;
    String title = "";
    boolean closed;
    boolean deleted;
    WinFrame frame;
    /** The picture as character cells, when the terminal shows the windows; else null. */
    final TextPicture text;
    /** The picture as plain text for the end of a piped session; else null. */
    final SessionPicture plain;
    /** Part of the picture changed since the screen last showed it; null when none. */
    Rectangle dirty;

    Win(String id, int number, int width, int height, String topId) {
        this.id = id;
        this.number = number;
        this.width = width;
        this.height = height;
        this.topId = topId;
        holding = !Gui.windowsShown;
        if (!holding) {
            makePicture();
        }
        text = TerminalScreen.active()
                ? new TextPicture(width, height, TerminalScreen.cellWidthFor(width)) : null;
        plain = SessionPicture.forWindow(width, height);
        clear();
    }

    /** A picture of the window's size and its pen; the picture is not whitened yet. */
    private void makePicture() {
        picture = new BufferedImage(Math.max(1, width), Math.max(1, height),
                BufferedImage.TYPE_INT_RGB);
        pen = picture.createGraphics();
        Fonts.hint(pen);
    }

    private void whiten() {
        pen.setColor(Color.WHITE);
        pen.fillRect(0, 0, picture.getWidth(), picture.getHeight());
    }

    void clear() {
        held.clear();
        if (picture != null) {
            whiten();
        }
        if (text != null) {
            text.clear();
        }
        if (plain != null) {
            plain.clear();
        }
        touch(null);
    }

    /** Draws one object onto the picture for good. */
    void draw(Shape s) {
        if (holding && s.paintsAlone()) {
            held.add(s.paintedCopy());
            if (held.size() >= HELD_LIMIT) {
                paintHeld();
            }
        } else {
            paintHeld();
            s.paint(pen, 0, 0);
        }
        if (text != null) {
            text.draw(s);
        }
        if (plain != null) {
            plain.draw(s);
        }
        touch(Model.bounds(s));
    }

    /** Makes the picture if there is none yet, and paints the held shapes onto it in order. */
    private void paintHeld() {
        if (picture == null) {
            makePicture();
            whiten();
        }
        for (Shape s : held) {
            s.paint(pen, 0, 0);
        }
        held.clear();
    }

    /** The picture, with everything drawn so far painted onto it. */
    BufferedImage picture() {
        paintHeld();
        return picture;
    }

    /**
     * The picture as a screen shows it, for the painting on the event thread: with a screen
     * nothing is ever held, so this is the whole picture, and it never changes what it reads.
     */
    BufferedImage screenPicture() {
        return picture;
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

    /** The changed area since the last call, or null when nothing changed. */
    synchronized Rectangle takeDirty() {
        Rectangle r = dirty;
        dirty = null;
        return r;
    }

    /** The picture with the top compound painted over it. */
    BufferedImage composite(Shape top) {
        BufferedImage shown = picture();
        BufferedImage out = new BufferedImage(shown.getWidth(), shown.getHeight(),
                BufferedImage.TYPE_INT_RGB);
        Graphics2D g = out.createGraphics();
        g.drawImage(shown, 0, 0, null);
        if (top != null) {
            Fonts.hint(g);
            top.paint(g, 0, 0);
        }
        g.dispose();
        return out;
    }
}
