package pym.desktop;

import java.awt.Color;
import java.awt.Graphics2D;
import java.awt.image.BufferedImage;
import java.awt.image.DataBufferInt;
import pym.model.Picture;
import pym.model.Shape;
import pym.picture.FrozenBands;

/**
 * The frozen bands of a real window, found as the terminal's picture finds its own: the pixel
 * rows at the top and the pixel columns at the left whose every pixel has the filled colour of
 * the top-left pixel, as a sheet's column letters and row numbers have. Only what filled shapes
 * cover counts (outlines, lines and text do not), so the window keeps a picture of the fills
 * alone. It is drawn on by the requests and read by the event thread, which reads the pixels
 * unlocked as the painting does (see WinFrame.Canvas.paintComponent): a band read while a fill
 * is half made is read again after it, since every change is told to the frame afterwards.
 */
final class Bands implements Picture {
    private final int width;
    private final int height;
    private final int[] pixels;
    private final Graphics2D pen;

    Bands(int width, int height) {
        this.width = Math.max(1, width);
        this.height = Math.max(1, height);
        BufferedImage fills = new BufferedImage(this.width, this.height,
                BufferedImage.TYPE_INT_RGB);
        pixels = ((DataBufferInt) fills.getRaster().getDataBuffer()).getData();
        pen = fills.createGraphics();
        clear();
    }

    @Override
    public void clear() {
        pen.setColor(Color.WHITE);
        pen.fillRect(0, 0, width, height);
    }

    @Override
    public void draw(Shape s) {
        s.eachDrawn(0, 0, drawOne);
    }

    /** A class, not a lambda: drawing is on the start path. */
    private final Shape.Drawn drawOne = new Shape.Drawn() {
        @Override
        public void at(Shape s, double ox, double oy) {
            drawOne(s, ox, oy);
        }
    };

    private void drawOne(Shape s, double ox, double oy) {
        if (s.filled && s.hasInside()) {
            Color fill = s.filledColor();
            if (s.kind == Shape.Kind.RECT || s.kind == Shape.Kind.RECT_3D) {
                // The pixels the window's picture fills, without the outline around them.
                pen.setColor(fill);
                pen.fillRect((int) Math.round(s.x + ox), (int) Math.round(s.y + oy),
                        (int) Math.round(s.width), (int) Math.round(s.height));
            } else {
                // Painted in its fill colour alone, its outline with it.
                Shape copy = s.paintedCopy();
                copy.color = fill;
                copy.paint(pen, ox, oy);
            }
        }
    }

    /**
     * The bands as {rows at the top, columns at the left}: none when the top-left pixel was
     * never filled, or when the fills are all of one colour.
     */
    int[] find() {
        return FrozenBands.find(width, height, new FrozenBands.Colours() {
            @Override
            public int at(int x, int y) {
                return pixels[y * width + x] & 0xFFFFFF;
            }
        });
    }
}
