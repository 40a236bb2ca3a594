package pym;

import java.awt.BorderLayout;
import java.awt.Component;
import java.awt.Dimension;
import java.awt.FlowLayout;
import java.awt.Graphics;
import java.awt.Graphics2D;
import java.awt.GraphicsConfiguration;
import java.awt.Insets;
import java.awt.Rectangle;
import java.awt.Toolkit;
import java.awt.event.ComponentAdapter;
import java.awt.event.ComponentEvent;
import java.awt.event.KeyEvent;
import java.awt.event.KeyListener;
import java.awt.event.MouseEvent;
import java.awt.event.MouseListener;
import java.awt.event.MouseMotionListener;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.io.File;
import java.util.HashMap;
import java.util.Locale;
import java.util.Map;
import javax.swing.BorderFactory;
import javax.swing.BoxLayout;
import javax.swing.JComponent;
import javax.swing.JFileChooser;
import javax.swing.JFrame;
import javax.swing.JPanel;
import javax.swing.JScrollPane;
import javax.swing.Scrollable;
import javax.swing.SwingConstants;
import javax.swing.WindowConstants;

/**
 * The real window of a Win, when there is a display. Without one every operation here does
 * nothing, and the picture is only drawn off-screen. All methods are called by the request
 * thread; they hand their work to the event thread.
 */
final class WinFrame extends JFrame {
    private static final long serialVersionUID = 1L;
    private static final int SHOW_DELAY_MS = 40;

    private final Win win;
    private final Canvas canvas;
    private final JScrollPane scroll;
    private final Map<String, JPanel> regions = new HashMap<>();
    /** Shows changes of the picture within a moment, whether or not a repaint is asked for. */
    private final javax.swing.Timer refresher;

    /**
     * The drawing area, inside a scroll pane: a window made smaller than its picture gets
     * scroll bars; one made larger is filled by the area (mouse events reach it everywhere).
     */
    private final class Canvas extends JPanel implements Scrollable {
        private static final long serialVersionUID = 1L;
        /** Pixels moved by an arrow of a scroll bar or a notch of the wheel's three. */
        private static final int STEP = 15;

        Canvas() {
            super(null);
            setPreferredSize(new Dimension(win.width, win.height));
            setOpaque(true);
            setFocusable(true);
        }

        @Override public Dimension getPreferredScrollableViewportSize() {
            return getPreferredSize();
        }

        @Override public int getScrollableUnitIncrement(Rectangle visible, int orientation,
                int direction) {
            return STEP;
        }

        /** A page: what is in view, less one step, so that a strip of it stays in view. */
        @Override public int getScrollableBlockIncrement(Rectangle visible, int orientation,
                int direction) {
            int shown = orientation == SwingConstants.VERTICAL ? visible.height : visible.width;
            return Math.max(STEP, shown - STEP);
        }

        @Override public boolean getScrollableTracksViewportWidth() {
            return getParent().getWidth() > getPreferredSize().width;
        }

        @Override public boolean getScrollableTracksViewportHeight() {
            return getParent().getHeight() > getPreferredSize().height;
        }

        /**
         * Runs on the event thread without Model.LOCK (which a request may hold while it waits
         * for this thread), while the request thread may be changing what is painted. That is
         * safe: the object map and the child lists are concurrent collections (iterating one
         * sees a snapshot and never fails), fonts come from concurrent caches, and each field
         * or pixel read gives a value that was written to it (a 64-bit JVM writes doubles
         * whole). A paint may catch a change half made (a new x with the old y, a rectangle
         * half drawn onto the picture), but it is never the last one: every change is followed
         * by Win.touch, and the changed area is taken under the same Win lock and repainted (by
         * the refresher within SHOW_DELAY_MS, or at once for a repaint or pause request), so
         * that paint sees everything written before the touch. A pause's paint (showPending)
         * runs while no request can change anything, so a flashed cell is shown exactly.
         */
        @Override
        protected void paintComponent(Graphics g) {
            super.paintComponent(g);
            g.drawImage(win.screenPicture(), 0, 0, null);
            Shape top = Model.OBJECTS.get(win.topId);
            if (top != null && !top.children.isEmpty()) {
                Graphics2D g2 = (Graphics2D) g.create();
                Fonts.hint(g2);
                for (Shape s : top.children) {
                    if (s.kind != Shape.Kind.INTERACTOR) {
                        s.paint(g2, top.x, top.y);
                    }
                }
                g2.dispose();
            }
        }
    }

    private WinFrame(Win win) {
        super(win.title);
        this.win = win;
        canvas = new Canvas();
        scroll = new JScrollPane(canvas);
        // No border: the picture starts at the window's corner, as mouse positions say.
        scroll.setBorder(BorderFactory.createEmptyBorder());
        scroll.setViewportBorder(null);
        scroll.getVerticalScrollBar().setFocusable(false);
        scroll.getHorizontalScrollBar().setFocusable(false);
        getContentPane().setLayout(new BorderLayout());
        getContentPane().add(scroll, BorderLayout.CENTER);
        setDefaultCloseOperation(WindowConstants.DO_NOTHING_ON_CLOSE);
        setResizable(true);
        listen();
        pack();
        refresher = new javax.swing.Timer(SHOW_DELAY_MS, e -> flush());
        refresher.start();
    }

    private void listen() {
        MouseListener mouse = new MouseListener() {
            @Override public void mousePressed(MouseEvent e) {
                canvas.requestFocusInWindow();
                mouseEvent("mousePressed", e);
            }
            @Override public void mouseReleased(MouseEvent e) {
                mouseEvent("mouseReleased", e);
            }
            @Override public void mouseClicked(MouseEvent e) {
                mouseEvent("mouseClicked", e);
            }
            @Override public void mouseEntered(MouseEvent e) {}
            @Override public void mouseExited(MouseEvent e) {}
        };
        canvas.addMouseListener(mouse);
        canvas.addMouseMotionListener(new MouseMotionListener() {
            @Override public void mouseMoved(MouseEvent e) {
                mouseEvent("mouseMoved", e);
            }
            @Override public void mouseDragged(MouseEvent e) {
                mouseEvent("mouseDragged", e);
            }
        });
        canvas.addKeyListener(new KeyListener() {
            @Override public void keyPressed(KeyEvent e) {
                keyEvent("keyPressed", e);
            }
            @Override public void keyReleased(KeyEvent e) {
                keyEvent("keyReleased", e);
            }
            @Override public void keyTyped(KeyEvent e) {
                keyEvent("keyTyped", e);
            }
        });
        // The part of the window that shows the picture.
        scroll.getViewport().addComponentListener(new ComponentAdapter() {
            private Dimension last = new Dimension(win.width, win.height);

            @Override public void componentResized(ComponentEvent e) {
                Dimension now = scroll.getViewport().getSize();
                if (!now.equals(last)) {
                    last = now;
                    EventHub.hold(EventHub.simple("windowResized", win.id));
                }
            }
        });
        addWindowListener(new WindowAdapter() {
            @Override public void windowClosing(WindowEvent e) {
                userClosed();
            }
        });
    }

    private void mouseEvent(String type, MouseEvent e) {
        EventHub.hold(EventHub.mouse(type, win.id, e.getModifiersEx(), e.getX(), e.getY()));
    }

    private void keyEvent(String type, KeyEvent e) {
        char c = e.getKeyChar();
        int ch = c == KeyEvent.CHAR_UNDEFINED ? 0 : c;
        EventHub.hold(EventHub.key(type, win.id, e.getModifiersEx(), ch, e.getKeyCode()));
    }

    private void userClosed() {
        win.closed = true;
        setVisible(false);
        EventHub.sendNow(EventHub.simple("windowClosed", win.id));
        checkLast();
    }

    /** Ends the back end when neither a graphics window nor the console is still open. */
    static void checkLast() {
        if (!Gui.windowsShown) {
            return;
        }
        for (Win w : Model.WINDOWS.values()) {
            if (!w.closed && w.frame != null && w.frame.isVisible()) {
                return;
            }
        }
        if (SwingConsole.isOpen()) {
            return;
        }
        Main.lastWindowClosed();
    }

    private void flush() {
        Rectangle r = win.takeDirty();
        if (r != null) {
            canvas.repaint(r);
        }
    }

    // Operations used by the requests; each does nothing without a display.

    static void open(Win w) {
        if (!Gui.windowsShown) {
            return;
        }
        Gui.run(() -> {
            WinFrame f = new WinFrame(w);
            w.frame = f;
            boolean first = place(f);
            f.setVisible(true);
            f.canvas.requestFocusInWindow();
            // The console comes with the first window, after it, so that it has the keyboard.
            if (first) {
                SwingConsole.arrangeBeside(f.getBounds());
            }
        });
    }

    private static int opened;

    /**
     * The first window goes to the top left of the screen, later ones a little lower; true
     * for the first.
     */
    private static boolean place(WinFrame f) {
        GraphicsConfiguration gc = f.getGraphicsConfiguration();
        Rectangle screen = gc.getBounds();
        Insets in = Toolkit.getDefaultToolkit().getScreenInsets(gc);
        int x = screen.x + in.left + 24 * opened;
        int y = screen.y + in.top + 24 * opened;
        f.setLocation(x, y);
        return opened++ == 0;
    }

    static void dispose(Win w) {
        WinFrame f = w.frame;
        if (f == null) {
            return;
        }
        w.frame = null;
        Gui.later(() -> {
            f.refresher.stop();
            f.dispose();
        });
    }

    static void hide(Win w) {
        WinFrame f = w.frame;
        if (f != null) {
            Gui.later(() -> {
                f.setVisible(false);
                checkLast();
            });
        }
    }

    static void focus(Win w) {
        WinFrame f = w.frame;
        if (f != null) {
            Gui.later(() -> {
                f.toFront();
                f.canvas.requestFocusInWindow();
            });
        }
    }

    static void title(Win w) {
        WinFrame f = w.frame;
        if (f != null) {
            String t = w.title;
            Gui.later(() -> f.setTitle(t));
        }
    }

    /** Shows the changes now (coalesced by Swing with other repaints). */
    static void repaint(Win w) {
        WinFrame f = w.frame;
        if (f != null) {
            Rectangle r = w.takeDirty();
            if (r != null) {
                f.canvas.repaint(r);
            }
        }
    }

    /** Makes every change visible on the screen before returning. */
    static void showPending() {
        TerminalScreen.showNow();
        if (!Gui.windowsShown) {
            return;
        }
        boolean any = false;
        for (Win w : Model.WINDOWS.values()) {
            if (w.frame != null && w.dirty != null) {
                any = true;
            }
        }
        if (!any) {
            return;
        }
        Gui.run(() -> {
            for (Win w : Model.WINDOWS.values()) {
                WinFrame f = w.frame;
                Rectangle r = w.takeDirty();
                if (f != null && r != null && f.isShowing()) {
                    f.canvas.paintImmediately(r);
                }
            }
            Toolkit.getDefaultToolkit().sync();
        });
    }

    static void align(Win w, String region, String alignment) {
        WinFrame f = w.frame;
        if (f == null) {
            return;
        }
        Gui.run(() -> {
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

    private JPanel region(String name) {
        String key = name.trim().toUpperCase(Locale.ROOT);
        String where;
        switch (key) {
            case "NORTH": where = BorderLayout.NORTH; break;
            case "SOUTH": where = BorderLayout.SOUTH; break;
            case "EAST": where = BorderLayout.EAST; break;
            case "WEST": where = BorderLayout.WEST; break;
            default: return null;
        }
        return regions.computeIfAbsent(key, k -> {
            JPanel p = new JPanel();
            if (k.equals("EAST") || k.equals("WEST")) {
                p.setLayout(new BoxLayout(p, BoxLayout.Y_AXIS));
            } else {
                p.setLayout(new FlowLayout(FlowLayout.CENTER));
            }
            getContentPane().add(p, where);
            return p;
        });
    }

    static void addToRegion(Win w, Shape s, String region) {
        WinFrame f = w.frame;
        if (f == null) {
            return;
        }
        Gui.run(() -> {
            JPanel p = f.region(region);
            JComponent c = s.component;
            if (c.getParent() != null) {
                c.getParent().remove(c);
            }
            if (p == null) {
                f.canvas.add(c);
                c.setBounds((int) Math.round(s.x), (int) Math.round(s.y), c.getWidth(),
                        c.getHeight());
            } else {
                p.add(c);
                f.pack();
            }
            f.getContentPane().revalidate();
            f.repaint();
        });
    }

    /** Puts an interactor on the canvas of the window whose top compound holds it. */
    static void placeOnCanvas(Shape s) {
        if (!Gui.windowsShown || s.component == null) {
            return;
        }
        Win w = s.parent == null ? null : Model.windowShowing(s);
        WinFrame f = w == null ? null : w.frame;
        Gui.run(() -> {
            JComponent c = s.component;
            if (f == null) {
                if (c.getParent() != null && !(c.getParent() instanceof WinFrame.Canvas)) {
                    return;
                }
                if (c.getParent() != null) {
                    Component p = c.getParent();
                    c.getParent().remove(c);
                    p.repaint();
                }
                return;
            }
            if (c.getParent() != f.canvas) {
                if (c.getParent() != null) {
                    c.getParent().remove(c);
                }
                f.canvas.add(c);
            }
            Shape top = s.parent;
            double ox = 0;
            double oy = 0;
            while (top != null) {
                ox += top.x;
                oy += top.y;
                top = top.parent;
            }
            c.setLocation((int) Math.round(s.x + ox), (int) Math.round(s.y + oy));
            f.canvas.repaint();
        });
    }

    static void removeComponent(Shape s) {
        if (!Gui.windowsShown || s.component == null) {
            return;
        }
        Gui.run(() -> {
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
    static String chooseFile(String title, String mode, String path) throws Failure {
        if (!Gui.windowsShown) {
            return "";
        }
        return Gui.call(() -> {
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
}
