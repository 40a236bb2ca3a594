package pym.model;

import java.awt.Color;
import java.awt.Component;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics2D;
import java.awt.Image;
import java.awt.geom.Arc2D;
import java.awt.geom.Ellipse2D;
import java.awt.geom.Line2D;
import java.awt.geom.Path2D;
import java.awt.geom.Rectangle2D;
import java.awt.geom.RoundRectangle2D;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import javax.swing.JComponent;
import pym.wire.Text;

/** The back end's twin of one graphical object or interactor. */
public final class Shape {
    public enum Kind { RECT, ROUND_RECT, RECT_3D, OVAL, ARC, LINE, POLYGON, LABEL, IMAGE, COMPOUND,
        INTERACTOR }

    public final String id;
    public final Kind kind;
    public double x;
    public double y;
    public double width;
    public double height;
    public Color color;
    public Color fillColor;
    public boolean filled;
    public boolean visible = true;
    public Shape parent;
    public final List<Shape> children = new CopyOnWriteArrayList<>();

    public double corner;
    public boolean raised;
    public double start;
    public double sweep;
    public double dx;
    public double dy;
    public final List<double[]> vertices = new CopyOnWriteArrayList<>();

    byte[] labelBytes = new byte[0];
    public String label = "";
    String fontName = Fonts.DEFAULT;
    /** Resolved from fontName when first needed. */
    private Font font;

    public Image image;

    public JComponent component;
    public String actionCommand = "";

    public Shape(String id, Kind kind) {
        this.id = id;
        this.kind = kind;
    }

    /**
     * A copy of what painting a shape without children reads, as it is now: the copy stays as
     * it is when the program changes the shape afterwards.
     */
    public Shape paintedCopy() {
        Shape c = new Shape(id, kind);
        c.x = x;
        c.y = y;
        c.width = width;
        c.height = height;
        c.color = color;
        c.fillColor = fillColor;
        c.filled = filled;
        c.visible = visible;
        c.corner = corner;
        c.raised = raised;
        c.start = start;
        c.sweep = sweep;
        c.dx = dx;
        c.dy = dy;
        if (!vertices.isEmpty()) {
            c.vertices.addAll(vertices);
        }
        c.labelBytes = labelBytes;
        c.label = label;
        c.fontName = fontName;
        c.font = font;
        return c;
    }

    /** Whether painting it reads nothing but its own fields (no children, image or component). */
    public boolean paintsAlone() {
        return kind != Kind.COMPOUND && kind != Kind.IMAGE && kind != Kind.INTERACTOR;
    }

    public void setLabel(byte[] bytes) {
        labelBytes = bytes;
        label = Text.forPicture(bytes);
    }

    public void setFont(String name) {
        fontName = name;
        font = Fonts.get(name);
    }

    Font font() {
        if (font == null) {
            font = Fonts.get(fontName);
        }
        return font;
    }

    public FontMetrics metrics() {
        return Fonts.metrics(font());
    }

    public double labelWidth() {
        return metrics().stringWidth(label);
    }

    public double labelHeight() {
        FontMetrics fm = metrics();
        return fm.getAscent() + fm.getDescent();
    }

    /** The colour its outline and text are drawn in: its colour, black by default. */
    public Color drawnColor() {
        return color == null ? Color.BLACK : color;
    }

    /** The colour its inside is filled with: its fill colour, else the one it is drawn in. */
    public Color filledColor() {
        return fillColor == null ? drawnColor() : fillColor;
    }

    /**
     * Its outline with its location at (px, py), which it is drawn along and, when it has an
     * inside (hasInside), filled within: for rectangles, ovals, arcs (a pie when filled, else
     * the open arc), polygons and lines; null for the other kinds and a polygon without
     * vertices.
     */
    public java.awt.Shape outline(double px, double py) {
        return switch (kind) {
            case RECT, RECT_3D -> new Rectangle2D.Double(px, py, width, height);
            case ROUND_RECT -> new RoundRectangle2D.Double(px, py, width, height, corner, corner);
            case OVAL -> new Ellipse2D.Double(px, py, width, height);
            case ARC -> new Arc2D.Double(px, py, width, height, start, sweep,
                    filled ? Arc2D.PIE : Arc2D.OPEN);
            case LINE -> new Line2D.Double(px, py, px + dx, py + dy);
            case POLYGON -> polygon(px, py);
            case LABEL, IMAGE, COMPOUND, INTERACTOR -> null;
        };
    }

    /** The polygon through its vertices, from (px, py); null without vertices. */
    private Path2D polygon(double px, double py) {
        if (vertices.isEmpty()) {
            return null;
        }
        Path2D.Double path = new Path2D.Double();
        boolean first = true;
        for (double[] v : vertices) {
            if (first) {
                path.moveTo(v[0] + px, v[1] + py);
                first = false;
            } else {
                path.lineTo(v[0] + px, v[1] + py);
            }
        }
        path.closePath();
        return path;
    }

    /** What is done with each shape that a drawing of a shape reaches (see eachDrawn). */
    public interface Drawn {
        /** The shape, drawn at its place moved by (ox, oy): the places of its compounds. */
        void at(Shape s, double ox, double oy);
    }

    /**
     * Calls drawn for this shape, moved by (ox, oy), when it is visible and not a compound,
     * and for each visible shape inside it when it is a visible compound, in drawing order.
     */
    public void eachDrawn(double ox, double oy, Drawn drawn) {
        if (!visible) {
            return;
        }
        if (kind == Kind.COMPOUND) {
            for (Shape c : children) {
                c.eachDrawn(ox + x, oy + y, drawn);
            }
        } else {
            drawn.at(this, ox, oy);
        }
    }

    /** Whether its outline has an inside that filling gives a colour (a line's has none). */
    public boolean hasInside() {
        return kind != Kind.LINE && outline(0, 0) != null;
    }

    /**
     * The area it covers where it is (a label's text, an image, an outline's bounds, which may
     * be empty); null for a compound or an interactor, whose area is not known here.
     */
    public Rectangle2D extent() {
        return switch (kind) {
            case LABEL -> {
                FontMetrics fm = metrics();
                yield new Rectangle2D.Double(x, y - fm.getAscent(), fm.stringWidth(label),
                        fm.getAscent() + fm.getDescent());
            }
            case IMAGE -> new Rectangle2D.Double(x, y, width, height);
            case COMPOUND, INTERACTOR -> null;
            case RECT, RECT_3D, ROUND_RECT, OVAL, ARC, LINE, POLYGON -> {
                java.awt.Shape o = outline(x, y);
                yield o == null ? new Rectangle2D.Double() : o.getBounds2D();
            }
        };
    }

    /** Paints the object with its location shifted by (ox, oy). */
    public void paint(Graphics2D g, double ox, double oy) {
        if (!visible) {
            return;
        }
        Color c = drawnColor();
        Color fill = filledColor();
        double px = x + ox;
        double py = y + oy;
        int ix = (int) Math.round(px);
        int iy = (int) Math.round(py);
        int iw = (int) Math.round(width);
        int ih = (int) Math.round(height);
        switch (kind) {
            case RECT:
                if (filled) {
                    g.setColor(fill);
                    g.fillRect(ix, iy, iw, ih);
                }
                g.setColor(c);
                g.drawRect(ix, iy, iw, ih);
                break;
            case ROUND_RECT: {
                int arc = (int) Math.round(corner);
                if (filled) {
                    g.setColor(fill);
                    g.fillRoundRect(ix, iy, iw, ih, arc, arc);
                }
                g.setColor(c);
                g.drawRoundRect(ix, iy, iw, ih, arc, arc);
                break;
            }
            case RECT_3D:
                if (filled) {
                    g.setColor(fill);
                    g.fill3DRect(ix, iy, iw, ih, raised);
                }
                g.setColor(c);
                g.draw3DRect(ix, iy, iw, ih, raised);
                break;
            case LABEL:
                g.setColor(c);
                g.setFont(font());
                g.drawString(label, (float) px, (float) py);
                break;
            case IMAGE:
                if (image != null) {
                    g.drawImage(image, ix, iy, iw, ih, null);
                }
                break;
            case COMPOUND:
                for (Shape s : children) {
                    s.paint(g, px, py);
                }
                break;
            case INTERACTOR:
                paintComponent(g, ix, iy);
                break;
            case OVAL:
            case ARC:
            case POLYGON:
            case LINE: {
                java.awt.Shape o = outline(px, py);
                if (o == null) {
                    break;
                }
                if (filled && kind != Kind.LINE) {
                    g.setColor(fill);
                    g.fill(o);
                }
                g.setColor(c);
                g.draw(o);
                break;
            }
        }
    }

    /** An interactor drawn as a picture (off-screen pictures and snapshots). */
    private void paintComponent(Graphics2D g, int ix, int iy) {
        if (component == null || component.getParent() != null && component.isShowing()) {
            return;
        }
        Component c = component;
        if (c.getWidth() <= 0 || c.getHeight() <= 0) {
            c.setSize(c.getPreferredSize());
        }
        c.doLayout();
        Graphics2D cg = (Graphics2D) g.create(ix, iy, c.getWidth(), c.getHeight());
        try {
            c.printAll(cg);
        } finally {
            cg.dispose();
        }
    }
}
