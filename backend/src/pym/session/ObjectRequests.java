package pym.session;

import pym.model.Colors;
import pym.model.Model;
import pym.model.Shape;
import pym.model.Win;
import pym.wire.Failure;
import pym.wire.Request;
import pym.wire.RequestType;

/** The requests every graphical object takes, and those of compounds. */
public enum ObjectRequests implements RequestType<Session> {
    DELETE("GObject.delete", "I", 0),
    ADD("GCompound.add", "II", 0),
    REMOVE("GCompound.remove", "I", 0),
    SEND_FORWARD("GObject.sendForward", "I", 0),
    SEND_TO_FRONT("GObject.sendToFront", "I", 0),
    SEND_BACKWARD("GObject.sendBackward", "I", 0),
    SEND_TO_BACK("GObject.sendToBack", "I", 0),
    SET_VISIBLE("GObject.setVisible", "IB", 0),
    SET_COLOR("GObject.setColor", "IW", 0),
    SET_FILL_COLOR("GObject.setFillColor", "IW", 0),
    SET_FILLED("GObject.setFilled", "IB", 0),
    SET_LOCATION("GObject.setLocation", "IDD", 0),
    SET_SIZE("GObject.setSize", "IDD", 0);

    private final Form form;

    ObjectRequests(String name, String kinds, int flags) {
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
            case DELETE -> {
                Shape shape = m.objects.remove(r.id(0));
                if (shape != null) {
                    // A deleted object is no longer shown, even by a compound that still held it.
                    detach(s, shape);
                    if (shape.kind == Shape.Kind.INTERACTOR) {
                        s.interactors.removed(shape);
                    }
                }
                yield null;
            }
            case ADD -> {
                Shape c = m.object(r.id(0), Shape.Kind.COMPOUND);
                Shape shape = m.object(r.id(1));
                if (shape == c) {
                    throw new Failure("a compound cannot hold itself");
                }
                for (Shape p = c; p != null; p = p.parent) {
                    if (p == shape) {
                        throw new Failure("a compound cannot hold a compound that holds it");
                    }
                }
                detach(s, shape);
                c.children.add(shape);
                shape.parent = c;
                if (shape.kind == Shape.Kind.INTERACTOR) {
                    s.interactors.moved(shape);
                }
                changed(s, shape);
                yield null;
            }
            case REMOVE -> {
                detach(s, m.object(r.id(0)));
                yield null;
            }
            case SEND_FORWARD -> order(s, r, 1);
            case SEND_TO_FRONT -> order(s, r, 2);
            case SEND_BACKWARD -> order(s, r, -1);
            case SEND_TO_BACK -> order(s, r, -2);
            case SET_VISIBLE -> {
                Shape shape = m.object(r.id(0));
                shape.visible = r.flag(1);
                if (shape.kind == Shape.Kind.INTERACTOR) {
                    s.interactors.visible(shape);
                }
                changed(s, shape);
                yield null;
            }
            case SET_COLOR -> {
                Shape shape = m.object(r.id(0));
                shape.color = Colors.parse(r.raw(1));
                changed(s, shape);
                yield null;
            }
            case SET_FILL_COLOR -> {
                Shape shape = m.object(r.id(0));
                shape.fillColor = Colors.parse(r.raw(1));
                changed(s, shape);
                yield null;
            }
            case SET_FILLED -> {
                Shape shape = m.object(r.id(0));
                shape.filled = r.flag(1);
                changed(s, shape);
                yield null;
            }
            case SET_LOCATION -> {
                Shape shape = m.object(r.id(0));
                changed(s, shape);
                shape.x = r.real(1);
                shape.y = r.real(2);
                if (shape.kind == Shape.Kind.INTERACTOR) {
                    s.interactors.moved(shape);
                }
                changed(s, shape);
                yield null;
            }
            case SET_SIZE -> {
                Shape shape = m.object(r.id(0));
                changed(s, shape);
                shape.width = r.real(1);
                shape.height = r.real(2);
                if (shape.kind == Shape.Kind.INTERACTOR) {
                    s.interactors.resized(shape);
                }
                changed(s, shape);
                yield null;
            }
        };
    }

    /**
     * Takes an object out of the compound that holds it, if any, and then marks the window
     * that showed it, so that the repaint comes after the object has gone.
     */
    static void detach(Session s, Shape shape) {
        if (shape.parent != null) {
            Win shown = s.model.windowShowing(shape);
            shape.parent.children.remove(shape);
            if (shape.kind == Shape.Kind.INTERACTOR) {
                s.interactors.moved(shape);
            }
            shape.parent = null;
            if (shown != null) {
                shown.touch(null);
            }
        }
    }

    /** Marks the window showing the object (through its top compound) for repainting. */
    static void changed(Session s, Shape shape) {
        if (shape.parent == null) {
            return;
        }
        Win w = s.model.windowShowing(shape);
        if (w != null) {
            w.touch(null);
        }
    }

    private static String order(Session s, Request r, int how) throws Failure {
        Shape shape = s.model.object(r.id(0));
        Shape p = shape.parent;
        if (p == null) {
            return null;
        }
        int i = p.children.indexOf(shape);
        int last = p.children.size() - 1;
        p.children.remove(i);
        int to;
        switch (how) {
            case 1: to = Math.min(i + 1, last); break;
            case 2: to = last; break;
            case -1: to = Math.max(i - 1, 0); break;
            default: to = 0; break;
        }
        p.children.add(to, shape);
        changed(s, shape);
        return null;
    }
}
