package pym.session;

import java.awt.FontMetrics;
import pym.model.Model;
import pym.model.Shape;
import pym.wire.Failure;
import pym.wire.Request;
import pym.wire.RequestType;
import pym.wire.Wire;

/** The requests of labels: their text and font, and their measures. */
public enum LabelRequests implements RequestType<Session> {
    CREATE("GLabel.create", "IS", 0),
    SET_FONT("GLabel.setFont", "IW", 0),
    SET_LABEL("GLabel.setLabel", "IS", 0),
    GET_FONT_ASCENT("GLabel.getFontAscent", "I", WAITS),
    GET_FONT_DESCENT("GLabel.getFontDescent", "I", WAITS),
    GET_SIZE("GLabel.getGLabelSize", "I", WAITS);

    private final Form form;

    LabelRequests(String name, String kinds, int flags) {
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
                Shape label = new Shape(r.id(0), Shape.Kind.LABEL);
                m.add(label);
                label.setLabel(r.bytes(1));
                yield null;
            }
            case SET_FONT -> {
                Shape label = m.object(r.id(0), Shape.Kind.LABEL);
                ObjectRequests.changed(s, label);
                label.setFont(r.raw(1));
                ObjectRequests.changed(s, label);
                yield null;
            }
            case SET_LABEL -> {
                Shape label = m.object(r.id(0), Shape.Kind.LABEL);
                ObjectRequests.changed(s, label);
                label.setLabel(r.bytes(1));
                ObjectRequests.changed(s, label);
                yield null;
            }
            case GET_FONT_ASCENT -> {
                FontMetrics fm = m.object(r.id(0), Shape.Kind.LABEL).metrics();
                yield Wire.number(fm.getAscent());
            }
            case GET_FONT_DESCENT -> {
                FontMetrics fm = m.object(r.id(0), Shape.Kind.LABEL).metrics();
                yield Wire.number(fm.getDescent());
            }
            case GET_SIZE -> {
                Shape label = m.object(r.id(0), Shape.Kind.LABEL);
                yield Wire.dimension(label.labelWidth(), label.labelHeight());
            }
        };
    }
}
