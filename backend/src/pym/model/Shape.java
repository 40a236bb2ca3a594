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

    /** Paints the object with its location shifted by (ox, oy). */
    public void paint(Graphics2D g, double ox, double oy) {
        if (!visible) {
            return;
        }
        Color c = color == null ? Color.BLACK : color;
        Color fill = fillColor == null ? c : fillColor;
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
            case OVAL: {
                Ellipse2D e = new Ellipse2D.Double(px, py, width, height);
                if (filled) {
                    g.setColor(fill);
                    g.fill(e);
                }
                g.setColor(c);
                g.draw(e);
                break;
            }
            case ARC: {
                if (filled) {
                    g.setColor(fill);
                    g.fill(new Arc2D.Double(px, py, width, height, start, sweep, Arc2D.PIE));
                }
                g.setColor(c);
                g.draw(new Arc2D.Double(px, py, width, height, start, sweep,
                        filled ? Arc2D.PIE : Arc2D.OPEN));
                break;
            }
            case LINE:
                g.setColor(c);
                g.draw(new Line2D.Double(px, py, px + dx, py + dy));
                break;
            case POLYGON: {
                if (vertices.isEmpty()) {
                    break;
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
                if (filled) {
                    g.setColor(fill);
                    g.fill(path);
                }
                g.setColor(c);
                g.draw(path);
                break;
            }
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
            default:
                break;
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
