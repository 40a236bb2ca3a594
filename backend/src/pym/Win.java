package pym;

import java.awt.Color;
import java.awt.Graphics2D;
import java.awt.Rectangle;
import java.awt.image.BufferedImage;

/** One graphics window: its picture, its top compound and, with a display, its frame. */
final class Win {
    final String id;
    final int number;
    final int width;
    final int height;
    final String topId;
    final BufferedImage picture;
    /** Drawing onto the picture; only the request thread uses it. */
    private final Graphics2D pen;
    String title = "";
    boolean closed;
    boolean deleted;
    WinFrame frame;
    /** The picture as character cells, when the terminal shows the windows; else null. */
    final TextPicture text;
    /** Part of the picture changed since the screen last showed it; null when none. */
    Rectangle dirty;

    Win(String id, int number, int width, int height, String topId) {
        this.id = id;
        this.number = number;
        this.width = width;
        this.height = height;
        this.topId = topId;
        picture = new BufferedImage(Math.max(1, width), Math.max(1, height),
                BufferedImage.TYPE_INT_RGB);
        pen = picture.createGraphics();
        Fonts.hint(pen);
        text = TerminalScreen.active() ? new TextPicture(width, height) : null;
        clear();
    }

    void clear() {
        pen.setColor(Color.WHITE);
        pen.fillRect(0, 0, picture.getWidth(), picture.getHeight());
        if (text != null) {
            text.clear();
        }
        touch(null);
    }

    /** Draws one object onto the picture for good. */
    void draw(Shape s) {
        s.paint(pen, 0, 0);
        if (text != null) {
            text.draw(s);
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

    /** The changed area since the last call, or null when nothing changed. */
    synchronized Rectangle takeDirty() {
        Rectangle r = dirty;
        dirty = null;
        return r;
    }

    /** The picture with the top compound painted over it. */
    BufferedImage composite(Shape top) {
        BufferedImage out = new BufferedImage(picture.getWidth(), picture.getHeight(),
                BufferedImage.TYPE_INT_RGB);
        Graphics2D g = out.createGraphics();
        g.drawImage(picture, 0, 0, null);
        if (top != null) {
            Fonts.hint(g);
            top.paint(g, 0, 0);
        }
        g.dispose();
        return out;
    }
}
