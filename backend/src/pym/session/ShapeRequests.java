package pym.session;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import javax.imageio.ImageIO;
import pym.model.Model;
import pym.model.Shape;
import pym.wire.Failure;
import pym.wire.Request;
import pym.wire.RequestType;
import pym.wire.Wire;

/** The requests that make shapes, compounds and images, and change what is particular to them. */
public enum ShapeRequests implements RequestType<Session> {
    RECT("GRect.create", "IDD", 0),
    ROUND_RECT("GRoundRect.create", "IDDD", 0),
    RECT_3D("G3DRect.create", "IDDB", 0),
    SET_RAISED("G3DRect.setRaised", "IB", 0),
    OVAL("GOval.create", "IDD", 0),
    LINE("GLine.create", "IDDDD", 0),
    SET_START_POINT("GLine.setStartPoint", "IDD", 0),
    SET_END_POINT("GLine.setEndPoint", "IDD", 0),
    ARC("GArc.create", "IDDDD", 0),
    SET_START_ANGLE("GArc.setStartAngle", "ID", 0),
    SET_SWEEP_ANGLE("GArc.setSweepAngle", "ID", 0),
    SET_FRAME_RECTANGLE("GArc.setFrameRectangle", "IDDDD", 0),
    POLYGON("GPolygon.create", "I", 0),
    ADD_VERTEX("GPolygon.addVertex", "IDD", 0),
    COMPOUND("GCompound.create", "I", 0),
    IMAGE("GImage.create", "IW", WAITS);

    private final Form form;

    ShapeRequests(String name, String kinds, int flags) {
        form = new Form(name, kinds, flags);
    }

    @Override
    public Form form() {
        return form;
    }

    @Override
    public String handle(Session s, Request r) throws Failure {
        Model m = s.model;
        return switch (this) {
            case RECT -> {
                createSized(m, r, Shape.Kind.RECT);
                yield null;
            }
            case ROUND_RECT -> {
                createSized(m, r, Shape.Kind.ROUND_RECT).corner = r.real(3);
                yield null;
            }
            case RECT_3D -> {
                createSized(m, r, Shape.Kind.RECT_3D).raised = r.flag(3);
                yield null;
            }
            case SET_RAISED -> {
                Shape shape = m.object(r.id(0), Shape.Kind.RECT_3D);
                shape.raised = r.flag(1);
                ObjectRequests.changed(s, shape);
                yield null;
            }
            case OVAL -> {
                createSized(m, r, Shape.Kind.OVAL);
                yield null;
            }
            case LINE -> {
                Shape shape = create(m, r, Shape.Kind.LINE);
                shape.x = r.real(1);
                shape.y = r.real(2);
                shape.dx = r.real(3) - shape.x;
                shape.dy = r.real(4) - shape.y;
                yield null;
            }
            case SET_START_POINT -> {
                Shape shape = m.object(r.id(0), Shape.Kind.LINE);
                ObjectRequests.changed(s, shape);
                shape.dx += shape.x - r.real(1);
                shape.dy += shape.y - r.real(2);
                shape.x = r.real(1);
                shape.y = r.real(2);
                ObjectRequests.changed(s, shape);
                yield null;
            }
            case SET_END_POINT -> {
                Shape shape = m.object(r.id(0), Shape.Kind.LINE);
                ObjectRequests.changed(s, shape);
                shape.dx = r.real(1) - shape.x;
                shape.dy = r.real(2) - shape.y;
                ObjectRequests.changed(s, shape);
                yield null;
            }
            case ARC -> {
                Shape shape = createSized(m, r, Shape.Kind.ARC);
                shape.start = r.real(3);
                shape.sweep = r.real(4);
                yield null;
            }
            case SET_START_ANGLE -> {
                Shape shape = m.object(r.id(0), Shape.Kind.ARC);
                shape.start = r.real(1);
                ObjectRequests.changed(s, shape);
                yield null;
            }
            case SET_SWEEP_ANGLE -> {
                Shape shape = m.object(r.id(0), Shape.Kind.ARC);
                shape.sweep = r.real(1);
                ObjectRequests.changed(s, shape);
                yield null;
            }
            case SET_FRAME_RECTANGLE -> {
                Shape shape = m.object(r.id(0), Shape.Kind.ARC);
                ObjectRequests.changed(s, shape);
                shape.x = r.real(1);
                shape.y = r.real(2);
                shape.width = r.real(3);
                shape.height = r.real(4);
                ObjectRequests.changed(s, shape);
                yield null;
            }
            case POLYGON -> {
                create(m, r, Shape.Kind.POLYGON);
                yield null;
            }
            case ADD_VERTEX -> {
                Shape shape = m.object(r.id(0), Shape.Kind.POLYGON);
                shape.vertices.add(new double[] {r.real(1), r.real(2)});
                ObjectRequests.changed(s, shape);
                yield null;
            }
            case COMPOUND -> {
                create(m, r, Shape.Kind.COMPOUND);
                yield null;
            }
            case IMAGE -> {
                BufferedImage img = loadImage(r.raw(1));
                Shape shape = create(m, r, Shape.Kind.IMAGE);
                shape.image = img;
                shape.width = img.getWidth();
                shape.height = img.getHeight();
                yield Wire.dimension(shape.width, shape.height);
            }
        };
    }

    private static Shape create(Model m, Request r, Shape.Kind kind) {
        Shape s = new Shape(r.id(0), kind);
        m.add(s);
        return s;
    }

    /** A shape whose two arguments after its id are its width and height. */
    private static Shape createSized(Model m, Request r, Shape.Kind kind) {
        Shape s = create(m, r, kind);
        s.width = r.real(1);
        s.height = r.real(2);
        return s;
    }

    private static BufferedImage loadImage(String name) throws Failure {
        File[] tries = {new File(name), new File("images", name)};
        for (File f : tries) {
            if (f.isFile()) {
                try {
                    BufferedImage img = ImageIO.read(f);
                    if (img != null) {
                        return img;
                    }
                    throw new Failure("cannot read the image file " + name
                            + " (not a known image format)");
                } catch (IOException e) {
                    throw new Failure("cannot read the image file " + name + ": "
                            + e.getMessage());
                }
            }
        }
        throw new Failure("cannot find the image file " + name);
    }
}
