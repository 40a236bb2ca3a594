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
import javax.swing.Scrollable;
import javax.swing.SwingConstants;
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
 * event thread (see Desktop).
 */
public final class WinFrame extends JFrame {
    private static final long serialVersionUID = 1L;
    private static final int SHOW_DELAY_MS = 40;

    private final transient Desktop desktop;
    private final transient Win win;
    private final transient OffscreenPicture picture;
    private final transient Model model;
    private final transient EventHub events;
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
         * Runs on the event thread without the model's lock (which a request may hold while it waits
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
            g.drawImage(picture.screenPicture(), 0, 0, null);
            Shape top = model.objects.get(win.topId);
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

    WinFrame(Desktop desktop, Win win, OffscreenPicture picture, Model model, EventHub events) {
        super(win.title);
        this.desktop = desktop;
        this.win = win;
        this.picture = picture;
        this.model = model;
        this.events = events;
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

    private void mouseEvent(String type, MouseEvent e) {
        events.hold(EventHub.mouse(type, win.id, e.getModifiersEx(), e.getX(), e.getY()));
    }

    private void keyEvent(String type, KeyEvent e) {
        char c = e.getKeyChar();
        int ch = c == KeyEvent.CHAR_UNDEFINED ? 0 : c;
        events.hold(EventHub.key(type, win.id, e.getModifiersEx(), ch, e.getKeyCode()));
    }

    private void userClosed() {
        desktop.userClosed(win, this);
    }

    private void flush() {
        Rectangle r = win.takeDirty();
        if (r != null) {
            canvas.repaint(r);
        }
    }

    void focusCanvas() {
        canvas.requestFocusInWindow();
    }

    void repaintCanvas(Rectangle r) {
        canvas.repaint(r);
    }

    void paintCanvasNow(Rectangle r) {
        canvas.paintImmediately(r);
    }

    /** Stops showing changes and lets the window go. */
    void close() {
        refresher.stop();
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
