package pym.session;

import pym.model.Model;
import pym.model.Shape;
import pym.model.Win;
import pym.wire.Failure;
import pym.wire.Request;
import pym.wire.RequestType;
import pym.wire.Wire;

/** The requests of graphics windows. */
public enum WindowRequests implements RequestType<Session> {
    CREATE("GWindow.create", "IDDI", 0),
    DELETE("GWindow.delete", "I", 0),
    CLOSE("GWindow.close", "I", 0),
    REQUEST_FOCUS("GWindow.requestFocus", "I", 0),
    CLEAR("GWindow.clear", "I", 0),
    REPAINT("GWindow.repaint", "I", 0),
    SET_TITLE("GWindow.setTitle", "IS", 0),
    GET_SCREEN_WIDTH("GWindow.getScreenWidth", "", WAITS),
    GET_SCREEN_HEIGHT("GWindow.getScreenHeight", "", WAITS),
    SET_REGION_ALIGNMENT("GWindow.setRegionAlignment", "IWW", 0),
    ADD_TO_REGION("GWindow.addToRegion", "IIW", 0),
    DRAW("GWindow.draw", "II", 0),
    EXIT_GRAPHICS("GWindow.exitGraphics", "", 0);

    private final Form form;

    WindowRequests(String name, String kinds, int flags) {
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
            case CREATE -> {
                String id = r.id(0);
                Win old = m.windows.get(id);
                if (old != null) {
                    s.desktop.dispose(old);
                }
                int w = (int) Math.round(Math.max(1, Math.min(20000, r.real(1))));
                int h = (int) Math.round(Math.max(1, Math.min(20000, r.real(2))));
                s.newWindow(id, w, h, r.id(3));
                yield null;
            }
            case DELETE -> {
                Win w = m.windows.remove(r.id(0));
                if (w != null) {
                    w.delete();
                    s.desktop.dispose(w);
                }
                yield null;
            }
            case CLOSE -> {
                Win w = m.windows.get(r.id(0));
                if (w != null && !w.closed) {
                    w.close();
                    s.desktop.hide(w);
                }
                yield null;
            }
            case REQUEST_FOCUS -> {
                s.desktop.focus(m.window(r.id(0)));
                yield null;
            }
            case CLEAR -> {
                m.window(r.id(0)).clear();
                yield null;
            }
            case REPAINT -> {
                // Every change is shown as it comes (see Win.Watcher): nothing is left to ask.
                m.window(r.id(0));
                yield null;
            }
            case SET_TITLE -> {
                Win w = m.window(r.id(0));
                w.title = r.text(1);
                s.desktop.title(w);
                yield null;
            }
            case GET_SCREEN_WIDTH -> Wire.number(s.desktop.screenSize().width);
            case GET_SCREEN_HEIGHT -> Wire.number(s.desktop.screenSize().height);
            case SET_REGION_ALIGNMENT -> {
                s.desktop.align(m.window(r.id(0)), r.raw(1), r.raw(2));
                yield null;
            }
            case ADD_TO_REGION -> {
                Win w = m.window(r.id(0));
                Shape shape = m.object(r.id(1));
                if (shape.kind != Shape.Kind.INTERACTOR) {
                    throw new Failure("only interactors can go into a region");
                }
                s.desktop.addToRegion(w, shape, r.raw(2));
                yield null;
            }
            case DRAW -> {
                Win w = m.window(r.id(0));
                w.draw(m.object(r.id(1)));
                yield null;
            }
            case EXIT_GRAPHICS -> {
                s.exit();
                yield null;
            }
        };
    }
}
