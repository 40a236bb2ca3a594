package pym.desktop;

import java.awt.BorderLayout;
import java.awt.Component;
import java.awt.Dimension;
import java.awt.FlowLayout;
import java.awt.Graphics2D;
import java.awt.Graphics;
import java.awt.Rectangle;
import java.awt.event.ComponentAdapter;
import java.awt.event.ComponentEvent;
import java.awt.event.KeyEvent;
import java.awt.event.KeyListener;
import java.awt.event.MouseEvent;
import java.awt.event.MouseListener;
import java.awt.event.MouseMotionListener;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.util.HashMap;
import java.util.Map;
import javax.swing.BorderFactory;
import javax.swing.BoxLayout;
import javax.swing.JComponent;
import javax.swing.JFrame;
import javax.swing.JPanel;
import javax.swing.JScrollPane;
import javax.swing.JViewport;
import javax.swing.KeyStroke;
import javax.swing.RepaintManager;
import javax.swing.Scrollable;
import javax.swing.SwingConstants;
import javax.swing.SwingUtilities;
import javax.swing.WindowConstants;
import pym.model.Fonts;
import pym.model.Model;
import pym.model.Shape;
import pym.model.Win;
import pym.picture.OffscreenPicture;
import pym.wire.EventHub;

/**
 * The real window of a Win, when there is a display: its picture in a scroll pane, regions
 * for interactors, and the user's mouse, keys and closing as events. Made and used on the
 * event thread (see Desktop), but told of the picture's changes on the thread that makes them.
 *
 * <p>Changes are shown as they come: the first one after a paint puts a flush on the event
 * thread, and those that come before it runs are gathered into one area (and Swing gathers
 * the repaints further), so that a burst of drawing costs a few paints, not one each. A pause
 * shows everything at once (showNow), since a flashed cell must be on the screen for it.
 *
 * <p>A window smaller than its picture scrolls, and the picture's frozen bands (see Bands: for
 * the grid, its column letters and row numbers) stay in view meanwhile: painted over the top
 * and the left of what is in view, the top band scrolling sideways with the picture and the
 * left one up and down. The mouse positions reported there are those of the bands.
 */
public final class WinFrame extends JFrame {
    private static final long serialVersionUID = 1L;

    private final transient Desktop desktop;
    private final transient Win win;
    private final transient OffscreenPicture picture;
    private final transient Bands bands;
    private final transient Model model;
    private final transient EventHub events;
    private final Canvas canvas;
    private final JScrollPane scroll;
    private final Map<String, JPanel> regions = new HashMap<>();
    private final transient Changes changes = new Changes();
    /** The bands in pixels as last found (event thread only): rows at the top, columns at the left. */
    private int topBand;
    private int leftBand;
    /** What the picture's part of the window measured when last seen (event thread only). */
    private Dimension viewport;

    /** The picture's changes, gathered until the event thread shows them. */
    private final class Changes implements Win.Watcher, Runnable {
        /** The area changed since the last flush; null when there is none. Guarded by this. */
        private Rectangle pending;

        @Override
        public void changed(Rectangle area) {
            boolean first;
            synchronized (this) {
                first = pending == null;
                pending = first ? new Rectangle(area) : pending.union(area);
            }
            if (first) {
                SwingUtilities.invokeLater(this);
            }
        }

        synchronized Rectangle take() {
            Rectangle r = pending;
            pending = null;
            return r;
        }

        /** The flush, on the event thread. */
        @Override
        public void run() {
            flush();
        }
    }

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
         * Runs on the event thread without the model's lock (which a request may hold while it waits
         * for this thread), while the request thread may be changing what is painted. That is
         * safe: the object map and the child lists are concurrent collections (iterating one
         * sees a snapshot and never fails), fonts come from concurrent caches, and each field
         * or pixel read gives a value that was written to it (a 64-bit JVM writes doubles
         * whole). A paint may catch a change half made (a new x with the old y, a rectangle
         * half drawn onto the picture), but it is never the last one: every change is told to
         * the frame once it is complete (Win.touch), and the area it changed is painted again
         * after that, so that paint sees everything written before it. A pause's paint
         * (showNow) runs while no request can change anything, so a flashed cell is shown
         * exactly.
         */
        @Override
        protected void paintComponent(Graphics g) {
            super.paintComponent(g);
            paintPicture(g, 0, 0);
            Rectangle v = getVisibleRect();
            int top = topBand < v.height ? topBand : 0;
            int left = leftBand < v.width ? leftBand : 0;
            if (top > 0 && v.y > 0) {
                paintBand(g, v.x, v.y, v.width, top, 0, v.y);
            }
            if (left > 0 && v.x > 0) {
                paintBand(g, v.x, v.y, left, v.height, v.x, 0);
            }
            if (top > 0 && left > 0 && (v.x > 0 || v.y > 0)) {
                paintBand(g, v.x, v.y, left, top, v.x, v.y);
            }
        }

        /** The picture moved by (dx, dy), shown only in the given part of the canvas. */
        private void paintBand(Graphics g, int x, int y, int width, int height, int dx, int dy) {
            Graphics band = g.create();
            band.clipRect(x, y, width, height);
            paintPicture(band, dx, dy);
            band.dispose();
        }

        /** The picture and the top compound's shapes, moved by (dx, dy). */
        private void paintPicture(Graphics g, int dx, int dy) {
            g.drawImage(picture.screenPicture(), dx, dy, null);
            Shape top = model.objects.get(win.topId);
            if (top != null && !top.children.isEmpty()) {
                Graphics2D g2 = (Graphics2D) g.create();
                Fonts.hint(g2);
                for (Shape s : top.children) {
                    if (s.kind != Shape.Kind.INTERACTOR) {
                        s.paint(g2, top.x + dx, top.y + dy);
                    }
                }
                g2.dispose();
            }
        }
    }

    WinFrame(Desktop desktop, Win win, OffscreenPicture picture, Bands bands, Model model,
            EventHub events) {
        super(win.title);
        this.desktop = desktop;
        this.win = win;
        this.picture = picture;
        this.bands = bands;
        this.model = model;
        this.events = events;
        canvas = new Canvas();
        scroll = new JScrollPane(canvas);
        // No border: the picture starts at the window's corner, as mouse positions say.
        scroll.setBorder(BorderFactory.createEmptyBorder());
        scroll.setViewportBorder(null);
        scroll.getVerticalScrollBar().setFocusable(false);
        scroll.getHorizontalScrollBar().setFocusable(false);
        // A scroll paints all that is in view again: moving the pixels already there would move
        // the bands painted over them too.
        scroll.getViewport().setScrollMode(JViewport.SIMPLE_SCROLL_MODE);
        getContentPane().setLayout(new BorderLayout());
        getContentPane().add(scroll, BorderLayout.CENTER);
        setDefaultCloseOperation(WindowConstants.DO_NOTHING_ON_CLOSE);
        setResizable(true);
        listen();
        pack();
        viewport = new Dimension(win.width, win.height);
        win.watch(changes);
        // What was drawn before the frame watched the window.
        changes.changed(new Rectangle(0, 0, win.width, win.height));
    }

    /** The thickness of a scroll bar, which a window smaller than its picture shows. */
    int scrollBarSize() {
        return scroll.getHorizontalScrollBar().getPreferredSize().height;
    }

    /**
     * Takes the size the window got where it was placed as its own: only a later change of
     * it (by the user) is a resize the program is told of.
     */
    void settle() {
        validate();
        viewport = scroll.getViewport().getSize();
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
                toConsole(e);
            }
            @Override public void keyReleased(KeyEvent e) {
                keyEvent("keyReleased", e);
            }
            @Override public void keyTyped(KeyEvent e) {
                keyEvent("keyTyped", e);
                toConsole(e);
            }
        });
        // The part of the window that shows the picture.
        scroll.getViewport().addComponentListener(new ComponentAdapter() {
            @Override public void componentResized(ComponentEvent e) {
                Dimension now = scroll.getViewport().getSize();
                if (!now.equals(viewport)) {
                    viewport = now;
                    events.hold(EventHub.simple("windowResized", win.id));
                }
            }
        });
        addWindowListener(new WindowAdapter() {
            @Override public void windowClosing(WindowEvent e) {
                userClosed();
            }
        });
    }

    /** The event at the point of the picture it shows: over a band, the band's own. */
    private void mouseEvent(String type, MouseEvent e) {
        Rectangle v = canvas.getVisibleRect();
        int x = e.getX();
        int y = e.getY();
        boolean inTop = topBand < v.height && y - v.y < topBand;
        boolean inLeft = leftBand < v.width && x - v.x < leftBand;
        if (inTop) {
            y -= v.y;
        }
        if (inLeft) {
            x -= v.x;
        }
        events.hold(EventHub.mouse(type, win.id, e.getModifiersEx(), x, y));
    }

    /**
     * A key meant for the console, which the grid window got because it had the keyboard: the
     * console takes it as if typed there, and comes to the front. The keys that scroll the
     * window (the arrows, the page keys) stay with it.
     */
    private void toConsole(KeyEvent e) {
        if (e.getID() == KeyEvent.KEY_PRESSED && scroll.getInputMap(
                JComponent.WHEN_ANCESTOR_OF_FOCUSED_COMPONENT).get(
                        KeyStroke.getKeyStrokeForEvent(e)) != null) {
            return;
        }
        if (desktop.typeIntoConsole(e)) {
            e.consume();
        }
    }

    private void keyEvent(String type, KeyEvent e) {
        char c = e.getKeyChar();
        int ch = c == KeyEvent.CHAR_UNDEFINED ? 0 : c;
        events.hold(EventHub.key(type, win.id, e.getModifiersEx(), ch, e.getKeyCode()));
    }

    private void userClosed() {
        desktop.userClosed(win, this);
    }

    /**
     * Shows the changes gathered so far (on the event thread): the area they changed, and
     * where a band shows that area too; the bands are found again when a change may have
     * moved their edge (or made the first ones).
     */
    private void flush() {
        Rectangle r = changes.take();
        if (r == null) {
            return;
        }
        if (r.y <= topBand || r.x <= leftBand || topBand == 0 && leftBand == 0) {
            int[] found = bands.find();
            if (found[0] != topBand || found[1] != leftBand) {
                topBand = found[0];
                leftBand = found[1];
                canvas.repaint();
                return;
            }
        }
        canvas.repaint(r);
        Rectangle v = canvas.getVisibleRect();
        if (r.y < topBand && v.y > 0) {
            canvas.repaint(r.x, v.y, r.width, topBand);
        }
        if (r.x < leftBand && v.x > 0) {
            canvas.repaint(v.x, r.y, leftBand, r.height);
        }
        if (r.y < topBand && r.x < leftBand && (v.x > 0 || v.y > 0)) {
            canvas.repaint(v.x, v.y, leftBand, topBand);
        }
    }

    /**
     * Paints every change now, before returning (on the event thread): those gathered here and
     * those handed to Swing before and not yet painted.
     */
    void showNow() {
        flush();
        RepaintManager.currentManager(canvas).paintDirtyRegions();
    }

    void focusCanvas() {
        canvas.requestFocusInWindow();
    }

    /** Where the picture's part of the window is on the screen now, or null when not shown. */
    Rectangle shownOnScreen() {
        if (!canvas.isShowing()) {
            return null;
        }
        JViewport port = scroll.getViewport();
        java.awt.Point at = port.getLocationOnScreen();
        return new Rectangle(at.x, at.y, port.getWidth(), port.getHeight());
    }

    /** Stops showing changes and lets the window go. */
    void close() {
        win.unwatch(changes);
        dispose();
    }

    static boolean isCanvas(Component c) {
        return c instanceof Canvas;
    }

    /** The panel of a region (NORTH, SOUTH, EAST, WEST), made when first asked for. */
    JPanel region(String name) {
        String where = Desktop.borderOf(name);
        if (where == null) {
            return null;
        }
        return regions.computeIfAbsent(where, k -> {
            JPanel p = new JPanel();
            if (k.equals(BorderLayout.EAST) || k.equals(BorderLayout.WEST)) {
                p.setLayout(new BoxLayout(p, BoxLayout.Y_AXIS));
            } else {
                p.setLayout(new FlowLayout(FlowLayout.CENTER));
            }
            getContentPane().add(p, k);
            return p;
        });
    }

    void addToRegion(Shape s, String regionName) {
        JPanel p = region(regionName);
        JComponent c = s.component;
        if (c.getParent() != null) {
            c.getParent().remove(c);
        }
        if (p == null) {
            canvas.add(c);
            c.setBounds((int) Math.round(s.x), (int) Math.round(s.y), c.getWidth(),
                    c.getHeight());
        } else {
            p.add(c);
            pack();
        }
        getContentPane().revalidate();
        repaint();
    }

    /** Puts the interactor on the canvas where its compounds place it. */
    void putOnCanvas(Shape s) {
        JComponent c = s.component;
        if (c.getParent() != canvas) {
            if (c.getParent() != null) {
                c.getParent().remove(c);
            }
            canvas.add(c);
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
        canvas.repaint();
    }
}
