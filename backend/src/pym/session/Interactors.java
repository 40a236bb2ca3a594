package pym.session;

import java.awt.Dimension;
import java.nio.charset.StandardCharsets;
import javax.swing.JButton;
import javax.swing.JCheckBox;
import javax.swing.JComboBox;
import javax.swing.JComponent;
import javax.swing.JSlider;
import javax.swing.JTextField;
import pym.desktop.Desktop;
import pym.model.Shape;
import pym.wire.EventHub;
import pym.wire.Failure;
import pym.wire.Request;
import pym.wire.RequestType;
import pym.wire.Wire;

/**
 * A session's buttons, check boxes, sliders, text fields and choosers. They are real Swing
 * components in both modes, so their state and sizes are the same with and without a
 * display; user actions become held "actionPerformed" events. The Swing classes are loaded
 * only when a program first asks for an interactor.
 */
public final class Interactors {
    /** The interactor requests. */
    enum Requests implements RequestType<Session> {
        BUTTON("GButton.create", "IS", 0),
        CHECK_BOX("GCheckBox.create", "IS", 0),
        IS_SELECTED("GCheckBox.isSelected", "I", WAITS),
        SET_SELECTED("GCheckBox.setSelected", "IB", 0),
        SLIDER("GSlider.create", "INNN", 0),
        GET_VALUE("GSlider.getValue", "I", WAITS),
        // Sets a slider from an integer; no reply.
        SET_VALUE("GSlider.setValue", "IN", 0),
        TEXT_FIELD("GTextField.create", "IN", 0),
        GET_TEXT("GTextField.getText", "I", WAITS),
        SET_TEXT("GTextField.setText", "IS", 0),
        CHOOSER("GChooser.create", "I", 0),
        ADD_ITEM("GChooser.addItem", "IS", 0),
        GET_SELECTED_ITEM("GChooser.getSelectedItem", "I", WAITS),
        SET_SELECTED_ITEM("GChooser.setSelectedItem", "IS", 0),
        SET_ACTION_COMMAND("GInteractor.setActionCommand", "IS", 0),
        GET_SIZE("GInteractor.getSize", "I", WAITS);

        private final Form form;

        Requests(String name, String kinds, int flags) {
            form = new Form(name, kinds, flags);
        }

        @Override
        public Form form() {
            return form;
        }

        @Override
        public String handle(Session s, Request r) throws Failure {
            Interactors it = s.interactors;
            Desktop d = s.desktop;
            return switch (this) {
                case BUTTON -> d.call(() -> {
                    String label = r.text(1);
                    JButton b = new JButton(label);
                    Shape shape = it.create(r, b, label);
                    b.addActionListener(e -> it.act(shape));
                    return null;
                });
                case CHECK_BOX -> d.call(() -> {
                    String label = r.text(1);
                    JCheckBox b = new JCheckBox(label);
                    Shape shape = it.create(r, b, label);
                    b.addActionListener(e -> it.act(shape));
                    return null;
                });
                case IS_SELECTED -> {
                    JCheckBox b = it.component(r, JCheckBox.class);
                    yield d.call(() -> b.isSelected() ? "true" : "false");
                }
                case SET_SELECTED -> {
                    JCheckBox b = it.component(r, JCheckBox.class);
                    yield it.quietly(() -> b.setSelected(r.flag(1)));
                }
                case SLIDER -> d.call(() -> {
                    int min = r.integer(1);
                    int max = Math.max(min, r.integer(2));
                    int value = Math.max(min, Math.min(max, r.integer(3)));
                    JSlider sl = new JSlider(min, max, value);
                    Shape shape = it.create(r, sl, "");
                    sl.addChangeListener(e -> {
                        if (!sl.getValueIsAdjusting()) {
                            it.act(shape);
                        }
                    });
                    return null;
                });
                case GET_VALUE -> {
                    JSlider sl = it.component(r, JSlider.class);
                    yield d.call(() -> Integer.toString(sl.getValue()));
                }
                case SET_VALUE -> {
                    JSlider sl = it.component(r, JSlider.class);
                    yield it.quietly(() -> sl.setValue(r.integer(1)));
                }
                case TEXT_FIELD -> d.call(() -> {
                    JTextField f = new JTextField(Math.max(1, r.integer(1)));
                    Shape shape = it.create(r, f, "");
                    f.addActionListener(e -> it.act(shape));
                    return null;
                });
                case GET_TEXT -> {
                    JTextField f = it.component(r, JTextField.class);
                    String t = d.call(f::getText);
                    s.wire.resultBytes(t.getBytes(StandardCharsets.UTF_8));
                    yield null;
                }
                case SET_TEXT -> {
                    JTextField f = it.component(r, JTextField.class);
                    yield it.quietly(() -> f.setText(r.text(1)));
                }
                case CHOOSER -> d.call(() -> {
                    JComboBox<String> c = new JComboBox<>();
                    Shape shape = it.create(r, c, "");
                    c.addActionListener(e -> it.act(shape));
                    return null;
                });
                case ADD_ITEM -> {
                    JComboBox<String> c = it.chooser(r);
                    it.quietly(() -> c.addItem(r.text(1)));
                    it.resize(s.model.object(r.id(0)));
                    yield null;
                }
                case GET_SELECTED_ITEM -> {
                    JComboBox<String> c = it.chooser(r);
                    Object item = d.call(c::getSelectedItem);
                    String t = item == null ? "" : item.toString();
                    s.wire.resultBytes(t.getBytes(StandardCharsets.UTF_8));
                    yield null;
                }
                case SET_SELECTED_ITEM -> {
                    JComboBox<String> c = it.chooser(r);
                    yield it.quietly(() -> c.setSelectedItem(r.text(1)));
                }
                case SET_ACTION_COMMAND -> {
                    s.model.object(r.id(0), Shape.Kind.INTERACTOR).actionCommand = r.text(1);
                    yield null;
                }
                case GET_SIZE -> {
                    Shape shape = s.model.object(r.id(0), Shape.Kind.INTERACTOR);
                    Dimension dim = d.call(() -> shape.component.getSize());
                    yield Wire.dimension(dim.width, dim.height);
                }
            };
        }
    }

    private final Session session;
    /** Set while the program itself changes a component, so that no event is produced. */
    private boolean quiet;

    Interactors(Session session) {
        this.session = session;
    }

    private void act(Shape s) {
        if (!quiet) {
            session.events.hold(EventHub.action(s.id, s.actionCommand));
        }
    }

    private Shape create(Request r, JComponent c, String command) {
        Shape s = new Shape(r.id(0), Shape.Kind.INTERACTOR);
        s.component = c;
        s.actionCommand = command;
        Dimension d = c.getPreferredSize();
        c.setSize(d);
        s.width = d.width;
        s.height = d.height;
        session.model.add(s);
        return s;
    }

    private <T extends JComponent> T component(Request r, Class<T> type) throws Failure {
        Shape s = session.model.object(r.id(0), Shape.Kind.INTERACTOR);
        if (!type.isInstance(s.component)) {
            throw new Failure("the object \"" + s.id + "\" is not a " + type.getSimpleName()
                    .substring(1).replace("ComboBox", "Chooser"));
        }
        return type.cast(s.component);
    }

    @SuppressWarnings("unchecked")
    private JComboBox<String> chooser(Request r) throws Failure {
        return component(r, JComboBox.class);
    }

    private String quietly(Runnable change) throws Failure {
        session.desktop.call(() -> {
            quiet = true;
            try {
                change.run();
            } finally {
                quiet = false;
            }
            return null;
        });
        return null;
    }

    private void resize(Shape s) throws Failure {
        session.desktop.call(() -> {
            Dimension d = s.component.getPreferredSize();
            if (s.component.getWidth() < d.width) {
                s.component.setSize(d);
                s.width = d.width;
                s.height = d.height;
            }
            return null;
        });
        moved(s);
    }

    /** The program moved the interactor, or put it into or out of a compound. */
    void moved(Shape s) {
        session.desktop.placeOnCanvas(s);
    }

    void resized(Shape s) {
        session.desktop.run(() -> s.component.setSize((int) Math.round(s.width),
                (int) Math.round(s.height)));
        session.desktop.placeOnCanvas(s);
    }

    void visible(Shape s) {
        session.desktop.run(() -> s.component.setVisible(s.visible));
    }

    void removed(Shape s) {
        session.desktop.removeComponent(s);
    }
}
