package pym;

import java.awt.Dimension;
import java.nio.charset.StandardCharsets;
import javax.swing.JButton;
import javax.swing.JCheckBox;
import javax.swing.JComboBox;
import javax.swing.JComponent;
import javax.swing.JSlider;
import javax.swing.JTextField;

/**
 * Buttons, check boxes, sliders, text fields and choosers. They are real Swing components in
 * both modes, so their state and sizes are the same with and without a display; user actions
 * become held "actionPerformed" events.
 */
final class Interactors {
    /** Set while the program itself changes a component, so that no event is produced. */
    private static boolean quiet;

    private Interactors() {}

    private static void act(Shape s) {
        if (!quiet) {
            EventHub.hold(EventHub.action(s.id, s.actionCommand));
        }
    }

    private static Shape create(Request r, JComponent c, String command) {
        Shape s = new Shape(r.id(0), Shape.Kind.INTERACTOR);
        s.component = c;
        s.actionCommand = command;
        Dimension d = c.getPreferredSize();
        c.setSize(d);
        s.width = d.width;
        s.height = d.height;
        Model.add(s);
        return s;
    }

    private static <T extends JComponent> T component(Request r, Class<T> type) throws Failure {
        Shape s = Model.object(r.id(0), Shape.Kind.INTERACTOR);
        if (!type.isInstance(s.component)) {
            throw new Failure("the object \"" + s.id + "\" is not a " + type.getSimpleName()
                    .substring(1).replace("ComboBox", "Chooser"));
        }
        return type.cast(s.component);
    }

    private static String quietly(Runnable change) throws Failure {
        Gui.call(() -> {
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

    private static void resize(Shape s) throws Failure {
        Gui.call(() -> {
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
    static void moved(Shape s) {
        WinFrame.placeOnCanvas(s);
    }

    static void resized(Shape s) {
        Gui.run(() -> s.component.setSize((int) Math.round(s.width),
                (int) Math.round(s.height)));
        WinFrame.placeOnCanvas(s);
    }

    static void visible(Shape s) {
        Gui.run(() -> s.component.setVisible(s.visible));
    }

    static void removed(Shape s) {
        WinFrame.removeComponent(s);
    }

    /** Carries out one request of the catalogue's interactors, chosen by its name. */
    static String run(Request r) throws Failure, InterruptedException {
        switch (r.name) {
            case "GButton.create": {
                return Gui.call(() -> {
                String label = r.text(1);
                JButton b = new JButton(label);
                Shape s = create(r, b, label);
                b.addActionListener(e -> act(s));
                return null;
            });
            }
            case "GCheckBox.create": {
                return Gui.call(() -> {
                String label = r.text(1);
                JCheckBox b = new JCheckBox(label);
                Shape s = create(r, b, label);
                b.addActionListener(e -> act(s));
                return null;
            });
            }
            case "GCheckBox.isSelected": {
                JCheckBox b = component(r, JCheckBox.class);
                return Gui.call(() -> b.isSelected() ? "true" : "false");
            }
            case "GCheckBox.setSelected": {
                JCheckBox b = component(r, JCheckBox.class);
                return quietly(() -> b.setSelected(r.flag(1)));
            }
            case "GSlider.create": {
                return Gui.call(() -> {
                int min = r.integer(1);
                int max = Math.max(min, r.integer(2));
                int value = Math.max(min, Math.min(max, r.integer(3)));
                JSlider sl = new JSlider(min, max, value);
                Shape s = create(r, sl, "");
                sl.addChangeListener(e -> {
                    if (!sl.getValueIsAdjusting()) {
                        act(s);
                    }
                });
                return null;
            });
            }
            case "GSlider.getValue": {
                JSlider sl = component(r, JSlider.class);
                return Gui.call(() -> Integer.toString(sl.getValue()));
            }
            case "GSlider.setValue": {
                JSlider sl = component(r, JSlider.class);
                return quietly(() -> sl.setValue(r.integer(1)));
            }
            case "GTextField.create": {
                return Gui.call(() -> {
                JTextField f = new JTextField(Math.max(1, r.integer(1)));
                Shape s = create(r, f, "");
                f.addActionListener(e -> act(s));
                return null;
            });
            }
            case "GTextField.getText": {
                JTextField f = component(r, JTextField.class);
                String t = Gui.call(f::getText);
                Wire.resultBytes(t.getBytes(StandardCharsets.UTF_8));
                return null;
            }
            case "GTextField.setText": {
                JTextField f = component(r, JTextField.class);
                return quietly(() -> f.setText(r.text(1)));
            }
            case "GChooser.create": {
                return Gui.call(() -> {
                JComboBox<String> c = new JComboBox<>();
                Shape s = create(r, c, "");
                c.addActionListener(e -> act(s));
                return null;
            });
            }
            case "GChooser.addItem": {
                @SuppressWarnings("unchecked")
                JComboBox<String> c = component(r, JComboBox.class);
                quietly(() -> c.addItem(r.text(1)));
                resize(Model.object(r.id(0)));
                return null;
            }
            case "GChooser.getSelectedItem": {
                @SuppressWarnings("unchecked")
                JComboBox<String> c = component(r, JComboBox.class);
                Object item = Gui.call(c::getSelectedItem);
                String t = item == null ? "" : item.toString();
                Wire.resultBytes(t.getBytes(StandardCharsets.UTF_8));
                return null;
            }
            case "GChooser.setSelectedItem": {
                @SuppressWarnings("unchecked")
                JComboBox<String> c = component(r, JComboBox.class);
                return quietly(() -> c.setSelectedItem(r.text(1)));
            }
            case "GInteractor.setActionCommand": {
                Model.object(r.id(0), Shape.Kind.INTERACTOR).actionCommand = r.text(1);
                return null;
            }
            case "GInteractor.getSize": {
                Shape s = Model.object(r.id(0), Shape.Kind.INTERACTOR);
                Dimension d = Gui.call(() -> s.component.getSize());
                return Wire.dimension(d.width, d.height);
            }
            default:
                throw new Failure("no handler for " + r.name);
        }
    }
}
