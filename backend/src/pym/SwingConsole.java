package pym;

import java.awt.Color;
import java.awt.Dimension;
import java.awt.Font;
import java.awt.GraphicsConfiguration;
import java.awt.GraphicsEnvironment;
import java.awt.Insets;
import java.awt.Rectangle;
import java.awt.Toolkit;
import java.awt.event.ActionEvent;
import java.awt.event.KeyEvent;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import javax.swing.AbstractAction;
import javax.swing.JFrame;
import javax.swing.JMenuItem;
import javax.swing.JPopupMenu;
import javax.swing.JScrollPane;
import javax.swing.JTextArea;
import javax.swing.KeyStroke;
import javax.swing.SwingUtilities;
import javax.swing.WindowConstants;
import javax.swing.text.AbstractDocument;
import javax.swing.text.AttributeSet;
import javax.swing.text.BadLocationException;
import javax.swing.text.DocumentFilter;

/**
 * The console window: printed text appears in it and the user types lines at its end. Text
 * before the line being typed cannot be changed; Up and Down walk through earlier lines; copy
 * and paste work as usual (a pasted line break ends a line).
 */
final class SwingConsole extends Console {
    private static SwingConsole instance;

    private final JFrame frame;
    private final JTextArea area;
    /** Where the line being typed starts; everything before it is fixed. */
    private int inputStart;
    /** Set while the back end itself changes the text. */
    private boolean writing;
    private final List<String> history = new ArrayList<>();
    private int historyAt;
    private String unsent = "";
    /** Whether the window has been put on the screen. */
    private boolean revealed;
    private boolean closedByUser;
    private boolean placed;

    private SwingConsole(String title) {
        frame = new JFrame(title);
        area = new JTextArea(24, 80);
        area.setFont(new Font(Font.MONOSPACED, Font.PLAIN, 14));
        area.setLineWrap(true);
        area.setBackground(Color.WHITE);
        area.setForeground(Color.BLACK);
        ((AbstractDocument) area.getDocument()).setDocumentFilter(new Guard());
        keys();
        popup();
        JScrollPane scroll = new JScrollPane(area);
        frame.getContentPane().add(scroll);
        frame.setDefaultCloseOperation(WindowConstants.DO_NOTHING_ON_CLOSE);
        frame.addWindowListener(new WindowAdapter() {
            // Nothing can be typed once the console is gone, so closing it ends the session
            // as closing the last window does, even while graphics windows are still open.
            @Override public void windowClosing(WindowEvent e) {
                closedByUser = true;
                frame.setVisible(false);
                Main.lastWindowClosed();
            }
        });
        frame.pack();
        Rectangle usable = usable(frame.getGraphicsConfiguration());
        frame.setLocation(usable.x + usable.width - frame.getWidth(),
                usable.y + usable.height - frame.getHeight());
    }

    /** Builds the console window (hidden until it is first used or a window opens). */
    static SwingConsole open(String title) throws Exception {
        if (GraphicsEnvironment.isHeadless()) {
            throw new IllegalStateException("no display");
        }
        SwingConsole[] made = new SwingConsole[1];
        SwingUtilities.invokeAndWait(() -> made[0] = new SwingConsole(title));
        instance = made[0];
        return instance;
    }

    static boolean isOpen() {
        SwingConsole c = instance;
        return c != null && c.revealed && !c.closedByUser;
    }

    private static Rectangle usable(GraphicsConfiguration gc) {
        Rectangle screen = gc.getBounds();
        Insets in = Toolkit.getDefaultToolkit().getScreenInsets(gc);
        return new Rectangle(screen.x + in.left, screen.y + in.top,
                screen.width - in.left - in.right, screen.height - in.top - in.bottom);
    }

    /**
     * Places the console where it does not cover the first graphics window. It shows itself
     * when the program first prints or reads.
     */
    static void arrangeBeside(Rectangle window) {
        SwingConsole c = instance;
        if (c == null || c.placed) {
            return;
        }
        c.placed = true;
        Rectangle u = usable(c.frame.getGraphicsConfiguration());
        int right = u.x + u.width - (window.x + window.width);
        int below = u.y + u.height - (window.y + window.height);
        Rectangle r;
        if (right >= 420) {
            r = new Rectangle(window.x + window.width, window.y, Math.min(right, 760),
                    Math.max(window.height, 300));
        } else if (below >= 180) {
            r = new Rectangle(window.x, window.y + window.height, Math.min(window.width, 900),
                    Math.min(below, 420));
        } else {
            int w = Math.min(u.width, 640);
            int h = Math.min(u.height, 260);
            r = new Rectangle(u.x + u.width - w, u.y + u.height - h, w, h);
        }
        c.frame.setBounds(r);
    }

    private void reveal() {
        if (!revealed && !closedByUser) {
            revealed = true;
            frame.setVisible(true);
        }
    }

    private void keys() {
        area.getInputMap().put(KeyStroke.getKeyStroke(KeyEvent.VK_UP, 0), "history-back");
        area.getInputMap().put(KeyStroke.getKeyStroke(KeyEvent.VK_DOWN, 0), "history-forward");
        area.getInputMap().put(KeyStroke.getKeyStroke(KeyEvent.VK_HOME, 0), "line-start");
        area.getActionMap().put("line-start", new AbstractAction() {
            private static final long serialVersionUID = 1L;
            @Override public void actionPerformed(ActionEvent e) {
                area.setCaretPosition(inputStart);
            }
        });
        area.getActionMap().put("history-back", new AbstractAction() {
            private static final long serialVersionUID = 1L;
            @Override public void actionPerformed(ActionEvent e) {
                walkHistory(-1);
            }
        });
        area.getActionMap().put("history-forward", new AbstractAction() {
            private static final long serialVersionUID = 1L;
            @Override public void actionPerformed(ActionEvent e) {
                walkHistory(1);
            }
        });
    }

    private void popup() {
        JPopupMenu menu = new JPopupMenu();
        JMenuItem copy = new JMenuItem("Copy");
        copy.addActionListener(e -> area.copy());
        JMenuItem paste = new JMenuItem("Paste");
        paste.addActionListener(e -> {
            if (area.getCaretPosition() < inputStart) {
                area.setCaretPosition(area.getDocument().getLength());
            }
            area.paste();
        });
        JMenuItem all = new JMenuItem("Select All");
        all.addActionListener(e -> area.selectAll());
        menu.add(copy);
        menu.add(paste);
        menu.add(all);
        area.setComponentPopupMenu(menu);
    }

    private String input() {
        try {
            int len = area.getDocument().getLength();
            return area.getDocument().getText(inputStart, len - inputStart);
        } catch (BadLocationException e) {
            return "";
        }
    }

    private void setInput(String text) {
        writing = true;
        try {
            AbstractDocument d = (AbstractDocument) area.getDocument();
            d.replace(inputStart, d.getLength() - inputStart, text, null);
        } catch (BadLocationException e) {
            // The input region is always inside the text.
        } finally {
            writing = false;
        }
        area.setCaretPosition(area.getDocument().getLength());
    }

    private void walkHistory(int step) {
        if (history.isEmpty()) {
            return;
        }
        if (historyAt == history.size()) {
            unsent = input();
        }
        int to = Math.max(0, Math.min(history.size(), historyAt + step));
        if (to == historyAt) {
            return;
        }
        historyAt = to;
        setInput(to == history.size() ? unsent : history.get(to));
    }

    /** The user ended a line: it is fixed in the text and queued for the program. */
    private void submit() {
        String line = input();
        writing = true;
        try {
            area.getDocument().insertString(area.getDocument().getLength(), "\n", null);
        } catch (BadLocationException e) {
            // Cannot happen at the end of the text.
        } finally {
            writing = false;
        }
        inputStart = area.getDocument().getLength();
        area.setCaretPosition(inputStart);
        if (!line.isEmpty() && (history.isEmpty()
                || !history.get(history.size() - 1).equals(line))) {
            history.add(line);
        }
        historyAt = history.size();
        unsent = "";
        typed.add(line.getBytes(StandardCharsets.UTF_8));
    }

    /** Keeps the fixed text fixed and turns typed or pasted line breaks into ended lines. */
    private final class Guard extends DocumentFilter {
        @Override
        public void insertString(FilterBypass fb, int offset, String text, AttributeSet a)
                throws BadLocationException {
            replace(fb, offset, 0, text, a);
        }

        @Override
        public void remove(FilterBypass fb, int offset, int length)
                throws BadLocationException {
            if (writing) {
                fb.remove(offset, length);
                return;
            }
            int start = Math.max(offset, inputStart);
            int end = offset + length;
            if (end > start) {
                fb.remove(start, end - start);
            }
        }

        @Override
        public void replace(FilterBypass fb, int offset, int length, String text,
                AttributeSet a) throws BadLocationException {
            if (writing) {
                fb.replace(offset, length, text, a);
                return;
            }
            if (offset < inputStart) {
                int end = offset + length;
                offset = fb.getDocument().getLength();
                length = 0;
                if (end > inputStart) {
                    offset = inputStart;
                    length = end - inputStart;
                }
            }
            String t = text == null ? "" : text.replace("\r\n", "\n").replace('\r', '\n');
            int nl = t.indexOf('\n');
            if (nl < 0) {
                fb.replace(offset, length, t, a);
                return;
            }
            fb.replace(offset, length, t.substring(0, nl), a);
            String rest = t.substring(nl + 1);
            SwingUtilities.invokeLater(() -> {
                submit();
                if (!rest.isEmpty()) {
                    area.replaceSelection(rest);
                }
            });
        }
    }

    @Override
    protected void show(String text) {
        SwingUtilities.invokeLater(() -> {
            reveal();
            writing = true;
            try {
                area.getDocument().insertString(inputStart, text, null);
                inputStart += text.length();
            } catch (BadLocationException e) {
                // inputStart is always inside the text.
            } finally {
                writing = false;
            }
            area.setCaretPosition(area.getDocument().getLength());
        });
    }

    @Override
    protected void showTyped(String line) {
        SwingUtilities.invokeLater(() -> {
            reveal();
            setInput(line);
            writing = true;
            try {
                area.getDocument().insertString(area.getDocument().getLength(), "\n", null);
            } catch (BadLocationException e) {
                // Cannot happen at the end of the text.
            } finally {
                writing = false;
            }
            inputStart = area.getDocument().getLength();
            area.setCaretPosition(inputStart);
        });
    }

    @Override
    protected byte[] nextTyped() throws InterruptedException {
        SwingUtilities.invokeLater(() -> {
            reveal();
            area.requestFocusInWindow();
        });
        return super.nextTyped();
    }

    @Override
    void clear() {
        SwingUtilities.invokeLater(() -> {
            writing = true;
            try {
                area.getDocument().remove(0, inputStart);
                inputStart = 0;
            } catch (BadLocationException e) {
                // inputStart is always inside the text.
            } finally {
                writing = false;
            }
        });
    }

    @Override
    void setFont(String font) {
        Font f = Fonts.get(font);
        SwingUtilities.invokeLater(() -> area.setFont(f));
    }

    @Override
    void setSize(double width, double height) {
        SwingUtilities.invokeLater(() -> {
            placed = true;
            frame.setSize(new Dimension((int) Math.max(100, width), (int) Math.max(60, height)));
        });
    }
}
