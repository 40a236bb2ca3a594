package pym;

import static pym.Dispatcher.MAY_BLOCK;
import static pym.Dispatcher.WAITS;
import static pym.Dispatcher.define;

import java.awt.FontMetrics;
import java.awt.Toolkit;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.util.concurrent.locks.LockSupport;
import javax.imageio.ImageIO;

/** Every request the back end understands: its argument kinds, and what it does. */
final class Catalogue {
    private Catalogue() {}

    static void install() {
        windows();
        objects();
        shapes();
        labels();
        interactors();
        Timers.install();
        sounds();
        events();
        console();
    }

    /** Prints the name of every request the catalogue defines, one a line, in ascending order. */
    static void list(java.io.PrintStream out) {
        install();
        for (String name : Dispatcher.names()) {
            out.println(name);
        }
    }

    private static void windows() {
        define("GWindow.create", "IDDI", 0, RUN);
        define("GWindow.delete", "I", 0, RUN);
        define("GWindow.close", "I", 0, RUN);
        define("GWindow.requestFocus", "I", 0, RUN);
        define("GWindow.clear", "I", 0, RUN);
        define("GWindow.repaint", "I", 0, RUN);
        define("GWindow.setTitle", "IS", 0, RUN);
        define("GWindow.getScreenWidth", "", WAITS, RUN);
        define("GWindow.getScreenHeight", "", WAITS, RUN);
        define("GWindow.setRegionAlignment", "IWW", 0, RUN);
        define("GWindow.addToRegion", "IIW", 0, RUN);
        define("GWindow.draw", "II", 0, RUN);
        define("GWindow.exitGraphics", "", 0, RUN);
    }

    private static double screen(boolean width) {
        if (Gui.windowsShown) {
            java.awt.Dimension d = Toolkit.getDefaultToolkit().getScreenSize();
            return width ? d.width : d.height;
        }
        return width ? 1920 : 1080;
    }

    private static void objects() {
        define("GObject.delete", "I", 0, RUN);
        define("GCompound.add", "II", 0, RUN);
        define("GCompound.remove", "I", 0, RUN);
        define("GObject.sendForward", "I", 0, RUN);
        define("GObject.sendToFront", "I", 0, RUN);
        define("GObject.sendBackward", "I", 0, RUN);
        define("GObject.sendToBack", "I", 0, RUN);
        define("GObject.setVisible", "IB", 0, RUN);
        define("GObject.setColor", "IW", 0, RUN);
        define("GObject.setFillColor", "IW", 0, RUN);
        define("GObject.setFilled", "IB", 0, RUN);
        define("GObject.setLocation", "IDD", 0, RUN);
        define("GObject.setSize", "IDD", 0, RUN);
    }

    /**
     * Takes an object out of the compound that holds it, if any, and then marks the window
     * that showed it, so that the repaint comes after the object has gone.
     */
    static void detach(Shape s) {
        if (s.parent != null) {
            Win shown = Model.windowShowing(s);
            s.parent.children.remove(s);
            if (s.kind == Shape.Kind.INTERACTOR) {
                Interactors.moved(s);
            }
            s.parent = null;
            if (shown != null) {
                shown.touch(null);
            }
        }
    }

    /** Marks the window showing the object (through its top compound) for repainting. */
    static void changed(Shape s) {
        if (s.parent == null) {
            return;
        }
        Win w = Model.windowShowing(s);
        if (w != null) {
            w.touch(null);
        }
    }

    private static String order(Request r, int how) throws Failure {
        Shape s = Model.object(r.id(0));
        Shape p = s.parent;
        if (p == null) {
            return null;
        }
        int i = p.children.indexOf(s);
        int last = p.children.size() - 1;
        p.children.remove(i);
        int to;
        switch (how) {
            case 1: to = Math.min(i + 1, last); break;
            case 2: to = last; break;
            case -1: to = Math.max(i - 1, 0); break;
            default: to = 0; break;
        }
        p.children.add(to, s);
        changed(s);
        return null;
    }

    private static Shape create(Request r, Shape.Kind kind) {
        Shape s = new Shape(r.id(0), kind);
        Model.add(s);
        return s;
    }

    // A shape whose two arguments after its id are its width and height.
    private static Shape createSized(Request r, Shape.Kind kind) {
        Shape s = create(r, kind);
        s.width = r.real(1);
        s.height = r.real(2);
        return s;
    }

    private static void shapes() {
        define("GRect.create", "IDD", 0, RUN);
        define("GRoundRect.create", "IDDD", 0, RUN);
        define("G3DRect.create", "IDDB", 0, RUN);
        define("G3DRect.setRaised", "IB", 0, RUN);
        define("GOval.create", "IDD", 0, RUN);
        define("GLine.create", "IDDDD", 0, RUN);
        define("GLine.setStartPoint", "IDD", 0, RUN);
        define("GLine.setEndPoint", "IDD", 0, RUN);
        define("GArc.create", "IDDDD", 0, RUN);
        define("GArc.setStartAngle", "ID", 0, RUN);
        define("GArc.setSweepAngle", "ID", 0, RUN);
        define("GArc.setFrameRectangle", "IDDDD", 0, RUN);
        define("GPolygon.create", "I", 0, RUN);
        define("GPolygon.addVertex", "IDD", 0, RUN);
        define("GCompound.create", "I", 0, RUN);
        define("GImage.create", "IW", WAITS, RUN);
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

    private static void labels() {
        define("GLabel.create", "IS", 0, RUN);
        define("GLabel.setFont", "IW", 0, RUN);
        define("GLabel.setLabel", "IS", 0, RUN);
        define("GLabel.getFontAscent", "I", WAITS, RUN);
        define("GLabel.getFontDescent", "I", WAITS, RUN);
        define("GLabel.getGLabelSize", "I", WAITS, RUN);
    }

    private static void interactors() {
        define("GButton.create", "IS", 0, INTERACTORS);
        define("GCheckBox.create", "IS", 0, INTERACTORS);
        define("GCheckBox.isSelected", "I", WAITS, INTERACTORS);
        define("GCheckBox.setSelected", "IB", 0, INTERACTORS);
        define("GSlider.create", "INNN", 0, INTERACTORS);
        define("GSlider.getValue", "I", WAITS, INTERACTORS);
        define("GSlider.setValue", "IN", 0, INTERACTORS);
        define("GTextField.create", "IN", 0, INTERACTORS);
        define("GTextField.getText", "I", WAITS, INTERACTORS);
        define("GTextField.setText", "IS", 0, INTERACTORS);
        define("GChooser.create", "I", 0, INTERACTORS);
        define("GChooser.addItem", "IS", 0, INTERACTORS);
        define("GChooser.getSelectedItem", "I", WAITS, INTERACTORS);
        define("GChooser.setSelectedItem", "IS", 0, INTERACTORS);
        define("GInteractor.setActionCommand", "IS", 0, INTERACTORS);
        define("GInteractor.getSize", "I", WAITS, INTERACTORS);
    }

    private static void sounds() {
        define("Sound.create", "IW", WAITS, SOUNDS);
        define("Sound.delete", "I", 0, SOUNDS);
        define("Sound.play", "I", 0, SOUNDS);
        define("startSound", "I", 0, SOUNDS);
        define("stopSound", "I", 0, SOUNDS);
    }

    private static void events() {
        define("GEvent.getNextEvent", "", WAITS | MAY_BLOCK, RUN);
        define("GEvent.waitForEvent", "", WAITS | MAY_BLOCK, RUN);
        define("GEvent.waitForClick", "", WAITS | MAY_BLOCK, RUN);
        define("GTimer.pause", "D", WAITS | MAY_BLOCK, RUN);
    }

    /**
     * How long before a pause's deadline the wait stops sleeping and spins: the sleep's
     * overshoot as measured on this machine at the start (see measureSleepOvershoot), so
     * that the pause ends on time without burning more of a core than that needs. Until the
     * measurement is done, a margin that covers a loaded machine.
     */
    private static volatile long spinMarginNs = 1_200_000L;

    /**
     * Measures how late a short sleep wakes up and sets the spinning margin to cover all but
     * the worst tenth of those overshoots, plus a little; at least 0.1 ms and at most 1.2 ms.
     */
    static void measureSleepOvershoot() {
        final int samples = 30;
        long[] late = new long[samples];
        for (int i = 0; i < samples; i++) {
            long start = System.nanoTime();
            LockSupport.parkNanos(1_000_000L);
            late[i] = System.nanoTime() - start - 1_000_000L;
        }
        java.util.Arrays.sort(late);
        long margin = late[samples * 9 / 10] + 50_000L;
        spinMarginNs = Math.max(100_000L, Math.min(1_200_000L, margin));
    }

    /**
     * Waits until the deadline: asleep while more than the spinning margin is left, then
     * spinning, since sleeps overshoot and a flashed cell pauses this way hundreds of times
     * in a row.
     */
    private static void pauseUntil(long deadline, boolean watchInput) throws InterruptedException {
        long left;
        while ((left = deadline - System.nanoTime()) > 0) {
            if (watchInput && Main.inputEnded()) {
                return;
            }
            long margin = spinMarginNs;
            if (left > margin) {
                LockSupport.parkNanos(Math.min(200_000_000L, left - margin));
                if (Thread.interrupted()) {
                    throw new InterruptedException();
                }
            } else {
                Thread.onSpinWait();
            }
        }
    }

    private static String handOut(EventHub.Wait mode) throws InterruptedException {
        EventHub.handOut(mode);
        return null;
    }

    private static void console() {
        define("PYMConsole.clear", "", 0, RUN);
        define("PYMConsole.setFont", "W", 0, RUN);
        define("PYMConsole.setSize", "DD", 0, RUN);
        define("PYMConsole.print", "S", 0, RUN);
        define("PYMConsole.println", "", 0, RUN);
        define("PYMConsole.getLine", "", WAITS | MAY_BLOCK, RUN);
        define("File.openFileDialog", "SWW", WAITS | MAY_BLOCK, RUN);
    }

    /**
     * The handlers: one object each for the requests carried out here, for the interactors
     * and for the sounds, each choosing by the request's name. Plain classes rather than one
     * lambda per request keep the start short; the interactors and sounds (and the Swing and
     * sound classes they use) are loaded only when a program first asks for one.
     */
    private static final Dispatcher.Handler RUN = new Dispatcher.Handler() {
        @Override
        public String handle(Request r) throws Failure, InterruptedException {
            return run(r);
        }
    };
    private static final Dispatcher.Handler INTERACTORS = new Dispatcher.Handler() {
        @Override
        public String handle(Request r) throws Failure, InterruptedException {
            return Interactors.run(r);
        }
    };
    private static final Dispatcher.Handler SOUNDS = new Dispatcher.Handler() {
        @Override
        public String handle(Request r) throws Failure, InterruptedException {
            return Sounds.run(r);
        }
    };

    private static String run(Request r) throws Failure, InterruptedException {
        switch (r.name) {
            case "GWindow.create": {
                String id = r.id(0);
                Win old = Model.WINDOWS.get(id);
                if (old != null) {
                    WinFrame.dispose(old);
                }
                int w = (int) Math.round(Math.max(1, Math.min(20000, r.real(1))));
                int h = (int) Math.round(Math.max(1, Math.min(20000, r.real(2))));
                Win win = new Win(id, Model.CREATED.size() + 1, w, h, r.id(3));
                Model.WINDOWS.put(id, win);
                Model.CREATED.add(win);
                WinFrame.open(win);
                return null;
            }
            case "GWindow.delete": {
                Win w = Model.WINDOWS.remove(r.id(0));
                if (w != null) {
                    w.deleted = true;
                    w.closed = true;
                    WinFrame.dispose(w);
                }
                return null;
            }
            case "GWindow.close": {
                Win w = Model.WINDOWS.get(r.id(0));
                if (w != null && !w.closed) {
                    w.closed = true;
                    WinFrame.hide(w);
                }
                return null;
            }
            case "GWindow.requestFocus": {
                WinFrame.focus(Model.window(r.id(0)));
                return null;
            }
            case "GWindow.clear": {
                Model.window(r.id(0)).clear();
                return null;
            }
            case "GWindow.repaint": {
                WinFrame.repaint(Model.window(r.id(0)));
                return null;
            }
            case "GWindow.setTitle": {
                Win w = Model.window(r.id(0));
                w.title = r.text(1);
                WinFrame.title(w);
                return null;
            }
            case "GWindow.getScreenWidth": {
                return Wire.number(screen(true));
            }
            case "GWindow.getScreenHeight": {
                return Wire.number(screen(false));
            }
            case "GWindow.setRegionAlignment": {
                WinFrame.align(Model.window(r.id(0)), r.raw(1), r.raw(2));
                return null;
            }
            case "GWindow.addToRegion": {
                Win w = Model.window(r.id(0));
                Shape s = Model.object(r.id(1));
                if (s.kind == Shape.Kind.INTERACTOR) {
                    WinFrame.addToRegion(w, s, r.raw(2));
                } else {
                    throw new Failure("only interactors can go into a region");
                }
                return null;
            }
            case "GWindow.draw": {
                Win w = Model.window(r.id(0));
                w.draw(Model.object(r.id(1)));
                return null;
            }
            case "GWindow.exitGraphics": {
                Main.exit();
                return null;
            }
            case "GObject.delete": {
                Shape s = Model.OBJECTS.remove(r.id(0));
                if (s != null) {
                    // A deleted object is no longer shown, even by a compound that still held it.
                    detach(s);
                    if (s.kind == Shape.Kind.INTERACTOR) {
                        Interactors.removed(s);
                    }
                }
                return null;
            }
            case "GCompound.add": {
                Shape c = Model.object(r.id(0), Shape.Kind.COMPOUND);
                Shape s = Model.object(r.id(1));
                if (s == c) {
                    throw new Failure("a compound cannot hold itself");
                }
                for (Shape p = c; p != null; p = p.parent) {
                    if (p == s) {
                        throw new Failure("a compound cannot hold a compound that holds it");
                    }
                }
                detach(s);
                c.children.add(s);
                s.parent = c;
                if (s.kind == Shape.Kind.INTERACTOR) {
                    Interactors.moved(s);
                }
                changed(s);
                return null;
            }
            case "GCompound.remove": {
                Shape s = Model.object(r.id(0));
                detach(s);
                return null;
            }
            case "GObject.sendForward": {
                return order(r, 1);
            }
            case "GObject.sendToFront": {
                return order(r, 2);
            }
            case "GObject.sendBackward": {
                return order(r, -1);
            }
            case "GObject.sendToBack": {
                return order(r, -2);
            }
            case "GObject.setVisible": {
                Shape s = Model.object(r.id(0));
                s.visible = r.flag(1);
                if (s.kind == Shape.Kind.INTERACTOR) {
                    Interactors.visible(s);
                }
                changed(s);
                return null;
            }
            case "GObject.setColor": {
                Shape s = Model.object(r.id(0));
                s.color = Colors.parse(r.raw(1));
                changed(s);
                return null;
            }
            case "GObject.setFillColor": {
                Shape s = Model.object(r.id(0));
                s.fillColor = Colors.parse(r.raw(1));
                changed(s);
                return null;
            }
            case "GObject.setFilled": {
                Shape s = Model.object(r.id(0));
                s.filled = r.flag(1);
                changed(s);
                return null;
            }
            case "GObject.setLocation": {
                Shape s = Model.object(r.id(0));
                changed(s);
                s.x = r.real(1);
                s.y = r.real(2);
                if (s.kind == Shape.Kind.INTERACTOR) {
                    Interactors.moved(s);
                }
                changed(s);
                return null;
            }
            case "GObject.setSize": {
                Shape s = Model.object(r.id(0));
                changed(s);
                s.width = r.real(1);
                s.height = r.real(2);
                if (s.kind == Shape.Kind.INTERACTOR) {
                    Interactors.resized(s);
                }
                changed(s);
                return null;
            }
            case "GRect.create": {
                createSized(r, Shape.Kind.RECT);
                return null;
            }
            case "GRoundRect.create": {
                Shape s = createSized(r, Shape.Kind.ROUND_RECT);
                s.corner = r.real(3);
                return null;
            }
            case "G3DRect.create": {
                Shape s = createSized(r, Shape.Kind.RECT_3D);
                s.raised = r.flag(3);
                return null;
            }
            case "G3DRect.setRaised": {
                Shape s = Model.object(r.id(0), Shape.Kind.RECT_3D);
                s.raised = r.flag(1);
                changed(s);
                return null;
            }
            case "GOval.create": {
                createSized(r, Shape.Kind.OVAL);
                return null;
            }
            case "GLine.create": {
                Shape s = create(r, Shape.Kind.LINE);
                s.x = r.real(1);
                s.y = r.real(2);
                s.dx = r.real(3) - s.x;
                s.dy = r.real(4) - s.y;
                return null;
            }
            case "GLine.setStartPoint": {
                Shape s = Model.object(r.id(0), Shape.Kind.LINE);
                changed(s);
                s.dx += s.x - r.real(1);
                s.dy += s.y - r.real(2);
                s.x = r.real(1);
                s.y = r.real(2);
                changed(s);
                return null;
            }
            case "GLine.setEndPoint": {
                Shape s = Model.object(r.id(0), Shape.Kind.LINE);
                changed(s);
                s.dx = r.real(1) - s.x;
                s.dy = r.real(2) - s.y;
                changed(s);
                return null;
            }
            case "GArc.create": {
                Shape s = createSized(r, Shape.Kind.ARC);
                s.start = r.real(3);
                s.sweep = r.real(4);
                return null;
            }
            case "GArc.setStartAngle": {
                Shape s = Model.object(r.id(0), Shape.Kind.ARC);
                s.start = r.real(1);
                changed(s);
                return null;
            }
            case "GArc.setSweepAngle": {
                Shape s = Model.object(r.id(0), Shape.Kind.ARC);
                s.sweep = r.real(1);
                changed(s);
                return null;
            }
            case "GArc.setFrameRectangle": {
                Shape s = Model.object(r.id(0), Shape.Kind.ARC);
                changed(s);
                s.x = r.real(1);
                s.y = r.real(2);
                s.width = r.real(3);
                s.height = r.real(4);
                changed(s);
                return null;
            }
            case "GPolygon.create": {
                create(r, Shape.Kind.POLYGON);
                return null;
            }
            case "GPolygon.addVertex": {
                Shape s = Model.object(r.id(0), Shape.Kind.POLYGON);
                s.vertices.add(new double[] {r.real(1), r.real(2)});
                changed(s);
                return null;
            }
            case "GCompound.create": {
                create(r, Shape.Kind.COMPOUND);
                return null;
            }
            case "GImage.create": {
                String name = r.raw(1);
                BufferedImage img = loadImage(name);
                Shape s = create(r, Shape.Kind.IMAGE);
                s.image = img;
                s.width = img.getWidth();
                s.height = img.getHeight();
                return Wire.dimension(s.width, s.height);
            }
            case "GLabel.create": {
                Shape s = create(r, Shape.Kind.LABEL);
                s.setLabel(r.bytes(1));
                return null;
            }
            case "GLabel.setFont": {
                Shape s = Model.object(r.id(0), Shape.Kind.LABEL);
                changed(s);
                s.setFont(r.raw(1));
                changed(s);
                return null;
            }
            case "GLabel.setLabel": {
                Shape s = Model.object(r.id(0), Shape.Kind.LABEL);
                changed(s);
                s.setLabel(r.bytes(1));
                changed(s);
                return null;
            }
            case "GLabel.getFontAscent": {
                FontMetrics fm = Model.object(r.id(0), Shape.Kind.LABEL).metrics();
                return Wire.number(fm.getAscent());
            }
            case "GLabel.getFontDescent": {
                FontMetrics fm = Model.object(r.id(0), Shape.Kind.LABEL).metrics();
                return Wire.number(fm.getDescent());
            }
            case "GLabel.getGLabelSize": {
                Shape s = Model.object(r.id(0), Shape.Kind.LABEL);
                return Wire.dimension(s.labelWidth(), s.labelHeight());
            }
            case "GEvent.getNextEvent": {
                return handOut(EventHub.Wait.NONE);
            }
            case "GEvent.waitForEvent": {
                return handOut(EventHub.Wait.ANY);
            }
            case "GEvent.waitForClick": {
                return handOut(EventHub.Wait.CLICK);
            }
            case "GTimer.pause": {
                // Counted from when the request was read, which the program sent it before.
                long start = r.arrived;
                double ms = r.real(0);
                WinFrame.showPending();
                if (ms > 0 && !Double.isNaN(ms) && Timers.waitsOut()) {
                    pauseUntil(start + (long) (Math.min(ms, 1e9) * 1e6), ms > 100);
                }
                return "ok";
            }
            case "PYMConsole.clear": {
                Main.console.clear();
                return null;
            }
            case "PYMConsole.setFont": {
                Main.console.setFont(r.raw(0));
                return null;
            }
            case "PYMConsole.setSize": {
                Main.console.setSize(r.real(0), r.real(1));
                return null;
            }
            case "PYMConsole.print": {
                Main.console.print(r.bytes(0));
                return null;
            }
            case "PYMConsole.println": {
                Main.console.println();
                return null;
            }
            case "PYMConsole.getLine": {
                Warmup.start();
                byte[] line = Main.console.readLine();
                if (line == null) {
                    if (!Main.inputEnded()) {
                        // No more can be typed: as if the user closed the last window.
                        Main.lastWindowClosed();
                    }
                    return null;
                }
                Wire.resultBytes(line);
                return null;
            }
            case "File.openFileDialog":
                return WinFrame.chooseFile(r.text(0), r.raw(1), r.raw(2));
            default:
                throw new Failure("no handler for " + r.name);
        }
    }
}
