package pym.desktop;

import java.awt.BorderLayout;
import java.awt.Component;
import java.awt.Dimension;
import java.awt.FlowLayout;
import java.awt.GraphicsConfiguration;
import java.awt.Insets;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.Toolkit;
import java.awt.event.KeyEvent;
import java.awt.image.BufferedImage;
import java.io.File;
import java.lang.reflect.InvocationTargetException;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.Callable;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.atomic.AtomicReference;
import javax.swing.JComponent;
import javax.swing.JFileChooser;
import javax.swing.JPanel;
import javax.swing.SwingUtilities;
import pym.model.Model;
import pym.model.Shape;
import pym.model.Win;
import pym.picture.OffscreenPicture;
import pym.wire.EventHub;
import pym.wire.Failure;
import pym.wire.Wire;

/**
 * A session's real windows, when there is a display, and running work on the event thread
 * then. With real windows every Swing component is touched on the event thread only; without
 * them no component is ever on a screen, the work runs on the calling thread (a request
 * thread), and every window operation here does nothing. call and run wait for the work, and
 * requests call them while they hold the model's lock: work handed to the event thread must
 * therefore never wait for that lock.
 */
public final class Desktop {
    /** The console window, which goes beside the first window and keeps the session open. */
    public interface ConsoleWindow {
        /** The size it would like: its columns across, and a screenful of lines. */
        Dimension wanted();

        /** The least size it is given beside a window: its columns, and a few lines. */
        Dimension least();

        /** Shows the console there (on the event thread, as the first window opens). */
        void arrange(Rectangle bounds);

        /** Whether it is on the screen and not closed by the user. */
        boolean isOpen();

        /**
         * Takes a key typed into another window as if it had been typed here, and comes to the
         * front (on the event thread); false when it cannot take keys.
         */
        boolean type(KeyEvent e);
    }

    private volatile boolean windowsShown;
    private final Model model;
    private final EventHub events;
    private final Wire wire;
    private final Runnable lastWindowClosed;
    private final Map<Win, WinFrame> frames = new ConcurrentHashMap<>();
    private volatile ConsoleWindow console;
    /** Windows opened so far, on the event thread: each a little lower than the last. */
    private int opened;
    /** Reads the screen back for the record of pauses (event thread only). */
    private Robot robot;

    /**
     * The session's desktop, without windows until showWindows; lastWindowClosed is run when
     * the user has closed the last window and the console.
     */
    public Desktop(Model model, EventHub events, Wire wire, Runnable lastWindowClosed) {
        this.model = model;
        this.events = events;
        this.wire = wire;
        this.lastWindowClosed = lastWindowClosed;
    }

    public boolean windowsShown() {
        return windowsShown;
    }

    /** From now on windows are shown, beside the console window. Called before any request. */
    public void showWindows(ConsoleWindow c) {
        console = c;
        windowsShown = true;
    }

    /** Runs the work on the event thread (with real windows) or right here, and waits. */
    public <T> T call(Callable<T> work) throws Failure {
        if (!windowsShown || SwingUtilities.isEventDispatchThread()) {
            try {
                return work.call();
            } catch (Failure | RuntimeException e) {
                throw e;
            } catch (Exception e) {
                throw new Failure(String.valueOf(e.getMessage()));
            }
        }
        AtomicReference<T> result = new AtomicReference<>();
        AtomicReference<Exception> failure = new AtomicReference<>();
        try {
            SwingUtilities.invokeAndWait(() -> {
                try {
                    result.set(work.call());
                } catch (Exception e) {
                    failure.set(e);
                }
            });
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new Failure("interrupted");
        } catch (InvocationTargetException e) {
            throw new Failure(String.valueOf(e.getCause()));
        }
        Exception e = failure.get();
        if (e instanceof Failure) {
            throw (Failure) e;
        }
        if (e instanceof RuntimeException) {
            throw (RuntimeException) e;
        }
        if (e != null) {
            throw new Failure(String.valueOf(e.getMessage()));
        }
        return result.get();
    }

    /** As call, for work without a result; a failure is only told on standard error. */
    public void run(Runnable work) {
        try {
            call(() -> {
                work.run();
                return null;
            });
        } catch (Failure e) {
            wire.warn(e.getMessage());
        }
    }

    /** Runs the work on the event thread later, or right here without real windows. */
    void later(Runnable work) {
        if (windowsShown) {
            SwingUtilities.invokeLater(work);
        } else {
            work.run();
        }
    }

    /** The screen's size, or that of a common screen without one. */
    public java.awt.Dimension screenSize() {
        if (windowsShown) {
            return Toolkit.getDefaultToolkit().getScreenSize();
        }
        return new java.awt.Dimension(1920, 1080);
    }

    /**
     * A new window: its frame, shown; the console comes with the first one. The frame keeps a
     * picture of its own (its bands), drawn on from now on.
     */
    public void open(Win w, OffscreenPicture picture) {
        if (!windowsShown) {
            return;
        }
        Bands bands = new Bands(w.width, w.height);
        w.addPicture(bands);
        run(() -> {
            WinFrame f = new WinFrame(this, w, picture, bands, model, events);
            frames.put(w, f);
            Rectangle beside = place(f);
            f.setVisible(true);
            f.focusCanvas();
            // The console comes with the first window, after it, so that it has the keyboard.
            ConsoleWindow c = console;
            if (beside != null && c != null) {
                c.arrange(beside);
            }
        });
    }

    /**
     * Puts the frame on the screen where it opens, no larger than the screen's usable part:
     * the first one at the top left, with room for the console beside it (whose place is
     * returned), later ones each a little lower and to the right (null).
     */
    private Rectangle place(WinFrame f) {
        GraphicsConfiguration gc = f.getGraphicsConfiguration();
        Rectangle screen = gc.getBounds();
        Insets in = Toolkit.getDefaultToolkit().getScreenInsets(gc);
        Rectangle usable = new Rectangle(screen.x + in.left, screen.y + in.top,
                screen.width - in.left - in.right, screen.height - in.top - in.bottom);
        ConsoleWindow c = console;
        int bar = f.scrollBarSize();
        if (opened++ == 0 && c != null) {
            Rectangle[] both = Placement.firstWindow(usable, f.getSize(), c.wanted(), c.least(),
                    bar);
            f.setBounds(both[0]);
            f.settle();
            return both[1];
        }
        int step = 24 * (opened - 1);
        int dx = Math.min(step, usable.width / 2);
        int dy = Math.min(step, usable.height / 2);
        f.setBounds(Placement.fit(usable.x + dx, usable.y + dy, usable.width - dx,
                usable.height - dy, f.getSize(), bar));
        f.settle();
        return null;
    }

    /**
     * A key typed into a window, which the console takes as if typed there (on the event
     * thread); false when there is no console to take it.
     */
    boolean typeIntoConsole(KeyEvent e) {
        ConsoleWindow c = console;
        return c != null && c.type(e);
    }

    /** The user closed the window: the program is told at once. */
    void userClosed(Win w, WinFrame f) {
        w.close();
        f.setVisible(false);
        events.sendNow(EventHub.simple("windowClosed", w.id));
        checkLast();
    }

    /** Ends the session when neither a graphics window nor the console is still open. */
    void checkLast() {
        if (!windowsShown) {
            return;
        }
        for (Win w : model.windows.values()) {
            WinFrame f = frames.get(w);
            if (!w.closed && f != null && f.isVisible()) {
                return;
            }
        }
        ConsoleWindow c = console;
        if (c != null && c.isOpen()) {
            return;
        }
        lastWindowClosed.run();
    }

    public void dispose(Win w) {
        WinFrame f = frames.remove(w);
        if (f == null) {
            return;
        }
        later(() -> f.close());
    }

    public void hide(Win w) {
        WinFrame f = frames.get(w);
        if (f != null) {
            later(() -> {
                f.setVisible(false);
                checkLast();
            });
        }
    }

    public void focus(Win w) {
        WinFrame f = frames.get(w);
        if (f != null) {
            later(() -> {
                f.toFront();
                f.focusCanvas();
            });
        }
    }

    public void title(Win w) {
        WinFrame f = frames.get(w);
        if (f != null) {
            String t = w.title;
            later(() -> f.setTitle(t));
        }
    }

    /**
     * Puts every change on the screen before returning (a pause lets the user see it): the
     * frames paint what changed at once, and the display is made to show it. With grab, what
     * the screen shows of each open window's picture then, read back from the display before
     * anything else is painted, in the order the windows were made (for the record of pauses);
     * else, and without a display, nothing.
     */
    public List<BufferedImage> showPending(boolean grab) throws Failure {
        List<BufferedImage> shots = new ArrayList<>();
        if (!windowsShown || frames.isEmpty() && !grab) {
            return shots;
        }
        return call(() -> {
            for (WinFrame f : frames.values()) {
                f.showNow();
            }
            Toolkit.getDefaultToolkit().sync();
            if (grab) {
                if (robot == null) {
                    robot = new Robot();
                }
                for (Win w : model.created) {
                    WinFrame f = frames.get(w);
                    Rectangle r = f == null || !f.isVisible() ? null : f.shownOnScreen();
                    if (r != null && !r.isEmpty()) {
                        shots.add(robot.createScreenCapture(r));
                    }
                }
            }
            return shots;
        });
    }

    public void align(Win w, String region, String alignment) {
        WinFrame f = frames.get(w);
        if (f == null) {
            return;
        }
        run(() -> {
            JPanel p = f.region(region);
            if (p != null && p.getLayout() instanceof FlowLayout) {
                String a = alignment.trim().toUpperCase(Locale.ROOT);
                int how = a.equals("LEFT") ? FlowLayout.LEFT
                        : a.equals("RIGHT") ? FlowLayout.RIGHT : FlowLayout.CENTER;
                ((FlowLayout) p.getLayout()).setAlignment(how);
                p.revalidate();
            }
        });
    }

    public void addToRegion(Win w, Shape s, String region) {
        WinFrame f = frames.get(w);
        if (f == null) {
            return;
        }
        run(() -> f.addToRegion(s, region));
    }

    /** Puts an interactor on the canvas of the window whose top compound holds it. */
    public void placeOnCanvas(Shape s) {
        if (!windowsShown || s.component == null) {
            return;
        }
        Win w = s.parent == null ? null : model.windowShowing(s);
        WinFrame f = w == null ? null : frames.get(w);
        run(() -> {
            JComponent c = s.component;
            if (f == null) {
                if (c.getParent() != null && !WinFrame.isCanvas(c.getParent())) {
                    return;
                }
                if (c.getParent() != null) {
                    Component p = c.getParent();
                    c.getParent().remove(c);
                    p.repaint();
                }
                return;
            }
            f.putOnCanvas(s);
        });
    }

    public void removeComponent(Shape s) {
        if (!windowsShown || s.component == null) {
            return;
        }
        run(() -> {
            JComponent c = s.component;
            java.awt.Container p = c.getParent();
            if (p != null) {
                p.remove(c);
                p.revalidate();
                p.repaint();
            }
        });
    }

    /** A file chosen by the user, or the empty text; without a display nothing is chosen. */
    public String chooseFile(String title, String mode, String path) throws Failure {
        if (!windowsShown) {
            return "";
        }
        return call(() -> {
            JFileChooser ch = new JFileChooser();
            ch.setDialogTitle(title);
            File start = path.isEmpty() ? new File(".").getAbsoluteFile() : new File(path);
            if (start.isDirectory()) {
                ch.setCurrentDirectory(start);
            } else {
                ch.setSelectedFile(start.getAbsoluteFile());
            }
            int answer = mode.trim().equalsIgnoreCase("save") ? ch.showSaveDialog(null)
                    : ch.showOpenDialog(null);
            if (answer != JFileChooser.APPROVE_OPTION || ch.getSelectedFile() == null) {
                return "";
            }
            return ch.getSelectedFile().getAbsolutePath();
        });
    }

    /** The region's name as a BorderLayout constraint, or null for none. */
    static String borderOf(String name) {
        switch (name.trim().toUpperCase(Locale.ROOT)) {
            case "NORTH": return BorderLayout.NORTH;
            case "SOUTH": return BorderLayout.SOUTH;
            case "EAST": return BorderLayout.EAST;
            case "WEST": return BorderLayout.WEST;
            default: return null;
        }
    }
}
