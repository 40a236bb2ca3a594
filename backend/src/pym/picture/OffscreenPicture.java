package pym.picture;

import java.awt.Color;
import java.awt.Graphics2D;
import java.awt.image.BufferedImage;
import java.util.ArrayList;
import pym.model.Fonts;
import pym.model.Picture;
import pym.model.Shape;

/**
 * A window's picture as pixels: what a screen shows and a snapshot writes.
 *
 * <p>Without a screen, the picture is made when it is first needed, and the shapes drawn
 * meanwhile are held (as copies) and painted onto it in one go then, or once HELD_LIMIT of
 * them wait: a picture that nothing shows is often never needed (a piped session without
 * snapshots), and the start need not wait for the drawing machinery. With a screen, the
 * picture exists from the start and every shape is painted as it is drawn, since the screen
 * shows it at once.
 */
public final class OffscreenPicture implements Picture {
    private static final int HELD_LIMIT = 4096;
    private final int width;
    private final int height;
    private final boolean holding;
    private final ArrayList<Shape> held = new ArrayList<>();
    /** Only the request thread (and, with a screen, the painting that reads it) uses these. */
    private BufferedImage picture;
    private Graphics2D pen;

    /** onScreen: painted as drawn, for a screen that shows it; else held until needed. */
    public OffscreenPicture(int width, int height, boolean onScreen) {
        this.width = width;
        this.height = height;
        holding = !onScreen;
        if (onScreen) {
            makePicture();
        }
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

    @Override
    public void clear() {
        held.clear();
        if (picture != null) {
            whiten();
        }
    }

    @Override
    public void draw(Shape s) {
        if (holding && s.paintsAlone()) {
            held.add(s.paintedCopy());
            if (held.size() >= HELD_LIMIT) {
                paintHeld();
            }
        } else {
            paintHeld();
            s.paint(pen, 0, 0);
        }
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
    public BufferedImage screenPicture() {
        return picture;
    }

    /** The picture with the top compound painted over it. */
    public BufferedImage composite(Shape top) {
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
