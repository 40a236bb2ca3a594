package pym.test;

import java.awt.Color;
import java.nio.charset.StandardCharsets;
import pym.model.Shape;
import pym.picture.TextPicture;

/**
 * The objects the back end's own test programs draw, as the program's requests make them, and
 * a text picture's rows read back. Built into each test's jar as pym/test/Drawings.java.
 */
public final class Drawings {
    private static int ids;

    private Drawings() {}

    /** A label of the text in the font and colour, its baseline's start at (x, y). */
    public static Shape label(String text, String font, Color color, double x, double y) {
        return label(text.getBytes(StandardCharsets.UTF_8), font, color, x, y);
    }

    /** As label, for the text's bytes as the program sends them. */
    public static synchronized Shape label(byte[] text, String font, Color color, double x,
            double y) {
        Shape s = new Shape("label" + ids++, Shape.Kind.LABEL);
        s.setLabel(text);
        s.setFont(font);
        s.color = color;
        s.x = x;
        s.y = y;
        return s;
    }

    /** A rectangle filled with the colour (null: not filled). */
    public static synchronized Shape box(double x, double y, double w, double h, Color fill) {
        Shape s = new Shape("box" + ids++, Shape.Kind.RECT);
        s.x = x;
        s.y = y;
        s.width = w;
        s.height = h;
        s.filled = fill != null;
        s.fillColor = fill;
        return s;
    }

    /** A row of the picture as its cells show it, without the blanks at its end. */
    public static String row(TextPicture p, int r) {
        StringBuilder sb = new StringBuilder();
        for (int c = 0; c < p.columns(); c++) {
            sb.append(p.cellAt(r, c));
        }
        return sb.toString().replaceAll(" +$", "");
    }
}
