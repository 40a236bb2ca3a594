package pym.console;

import java.awt.Color;
import java.awt.Dimension;
import java.awt.Font;
import java.awt.GraphicsConfiguration;
import java.awt.GraphicsEnvironment;
import java.awt.Insets;
import java.awt.KeyboardFocusManager;
import java.awt.Rectangle;
import java.awt.Toolkit;
import java.awt.event.ActionEvent;
import java.awt.event.InputEvent;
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
import javax.swing.ScrollPaneConstants;
import javax.swing.SwingUtilities;
import javax.swing.WindowConstants;
import javax.swing.text.AbstractDocument;
import javax.swing.text.AttributeSet;
import javax.swing.text.BadLocationException;
import javax.swing.text.DocumentFilter;
import pym.desktop.Desktop;
import pym.model.Fonts;
import pym.wire.Text;

/**
 * The console window: printed text appears in it and the user types lines at its end. Text
 * before the line being typed cannot be changed. The line is edited with the keys of the
 * terminal's console (Ctrl-A, Ctrl-E, Ctrl-K, Ctrl-U, Ctrl-W, Home, End); Up and Down walk
 * through earlier lines; copy and paste work as usual (a pasted line break ends a line).
 */
public final class SwingConsole extends Console implements Desktop.ConsoleWindow {
    /**
     * Columns of the console's font that fit across the window: 80, so that the program's own
     * lines (the longest of help is 73 characters) are never wrapped. Longer lines wrap at
     * the blanks between words.
     */
    static final int COLUMNS = 80;
    /** Lines of text the console shows where the screen has room, and at least. */
    static final int ROWS = 24;
    static final int LEAST_ROWS = 10;
    /**
     * The longest typed line, in characters, as a line from a pipe is kept to its first
     * PipedConsole.LONGEST bytes: the rest of a longer paste is left out (with a beep), so that
     * taking it in costs no more than that, and the program refuses the line as too long.
     */
    static final int LONGEST = PipedConsole.LONGEST;
    /** What belongs to a word for Ctrl-W besides letters and digits, as on the terminal. */
    private static final String WORD_CHARS = "*?_-.[]~=/&;!#$%^(){}<>";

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

    private SwingConsole(String title, Runnable lastWindowClosed) {
        frame = new JFrame(title);
        area = new JTextArea(ROWS, COLUMNS);
        area.setFont(new Font(Font.MONOSPACED, Font.PLAIN, 14));
        area.setLineWrap(true);
        area.setWrapStyleWord(true);
        area.setMargin(new Insets(2, 4, 2, 4));
        area.setBackground(Color.WHITE);
        area.setForeground(Color.BLACK);
        ((AbstractDocument) area.getDocument()).setDocumentFilter(new Guard());
        keys();
        popup();
        // The vertical bar always shows, so that the text keeps its width as the text grows.
        JScrollPane scroll = new JScrollPane(area, ScrollPaneConstants.VERTICAL_SCROLLBAR_ALWAYS,
                ScrollPaneConstants.HORIZONTAL_SCROLLBAR_NEVER);
        frame.getContentPane().add(scroll);
        frame.setDefaultCloseOperation(WindowConstants.DO_NOTHING_ON_CLOSE);
        frame.addWindowListener(new WindowAdapter() {
            // Nothing can be typed once the console is gone, so closing it ends the session
            // as closing the last window does, even while graphics windows are still open.
            @Override public void windowClosing(WindowEvent e) {
                closedByUser = true;
                frame.setVisible(false);
                lastWindowClosed.run();
            }
        });
        frame.pack();
        // Until a window opens (and the console goes beside it): the screen's bottom right.
        Rectangle usable = usable(frame.getGraphicsConfiguration());
        frame.setLocation(Math.max(usable.x, usable.x + usable.width - frame.getWidth()),
                Math.max(usable.y, usable.y + usable.height - frame.getHeight()));
    }

    /**
     * Builds the console window of the program of that name, titled after it ("Cellvane
     * console" for "cellvane"), so that it is told apart from the windows the program titles.
     * It stays hidden until it is first used or the first window opens; closing it is as
     * closing the last window.
     */
    public static SwingConsole open(String programName, Runnable lastWindowClosed) throws Exception {
        if (GraphicsEnvironment.isHeadless()) {
            throw new IllegalStateException("no display");
        }
        String title = title(programName);
        SwingConsole[] made = new SwingConsole[1];
        SwingUtilities.invokeAndWait(() -> made[0] = new SwingConsole(title, lastWindowClosed));
        return made[0];
    }

    static String title(String programName) {
        if (programName.isEmpty()) {
            return "Console";
        }
        int first = programName.codePointAt(0);
        return new StringBuilder().appendCodePoint(Character.toTitleCase(first))
                .append(programName, Character.charCount(first), programName.length())
                .append(" console").toString();
    }

    @Override
    public boolean isOpen() {
        return revealed && !closedByUser;
    }

    private static Rectangle usable(GraphicsConfiguration gc) {
        Rectangle screen = gc.getBounds();
        Insets in = Toolkit.getDefaultToolkit().getScreenInsets(gc);
        return new Rectangle(screen.x + in.left, screen.y + in.top,
                screen.width - in.left - in.right, screen.height - in.top - in.bottom);
    }

    /** The packed size: COLUMNS of the font across, the scroll bar, and ROWS lines. */
    @Override
    public Dimension wanted() {
        return frame.getSize();
    }

    /** As wanted, with LEAST_ROWS lines only. */
    @Override
    public Dimension least() {
        Dimension d = frame.getSize();
        int line = area.getFontMetrics(area.getFont()).getHeight();
        return new Dimension(d.width, d.height - (ROWS - LEAST_ROWS) * line);
    }

    /**
     * Shows the console there, once (on the event thread, as the first graphics window opens):
     * shown with the window rather than at the program's first line, which comes only once the
     * window's whole first picture has been drawn.
     */
    @Override
    public void arrange(Rectangle bounds) {
        if (!placed) {
            placed = true;
            frame.setBounds(bounds);
        }
        reveal();
    }

    /** The console's whole text as it shows it now; on the event thread. */
    String shownText() {
        return area.getText();
    }

    /**
     * A key typed into a graphics window: the console comes to the front with the keyboard and
     * takes the key as if it had been typed here, at the typed line.
     */
    @Override
    public boolean type(KeyEvent e) {
        if (closedByUser) {
            return false;
        }
        reveal();
        if (!area.isFocusOwner()) {
            frame.toFront();
            area.requestFocus();
        }
        if (area.getCaretPosition() < inputStart) {
            area.setCaretPosition(area.getDocument().getLength());
        }
        KeyEvent here = new KeyEvent(area, e.getID(), e.getWhen(), e.getModifiersEx(),
                e.getKeyCode(), e.getKeyChar(), e.getKeyLocation());
        KeyboardFocusManager.getCurrentKeyboardFocusManager().redispatchEvent(area, here);
        return true;
    }

    private void reveal() {
        if (!revealed && !closedByUser) {
            revealed = true;
            frame.setVisible(true);
        }
    }

    /** An editing key: what it does to the typed line. */
    private abstract static class Edit extends AbstractAction {
        private static final long serialVersionUID = 1L;
    }

    private void bind(String name, Edit edit, KeyStroke... strokes) {
        for (KeyStroke k : strokes) {
            area.getInputMap().put(k, name);
        }
        area.getActionMap().put(name, edit);
    }

    private static KeyStroke key(int code) {
        return KeyStroke.getKeyStroke(code, 0);
    }

    private static KeyStroke ctrl(int code) {
        return KeyStroke.getKeyStroke(code, InputEvent.CTRL_DOWN_MASK);
    }

    /** The keys of the terminal's line editor, acting on the line being typed. */
    private void keys() {
        bind("history-back", new Edit() {
            @Override public void actionPerformed(ActionEvent e) {
                walkHistory(-1);
            }
        }, key(KeyEvent.VK_UP));
        bind("history-forward", new Edit() {
            @Override public void actionPerformed(ActionEvent e) {
                walkHistory(1);
            }
        }, key(KeyEvent.VK_DOWN));
        bind("line-start", new Edit() {
            @Override public void actionPerformed(ActionEvent e) {
                area.setCaretPosition(inputStart);
            }
        }, key(KeyEvent.VK_HOME), ctrl(KeyEvent.VK_A));
        bind("line-end", new Edit() {
            @Override public void actionPerformed(ActionEvent e) {
                area.setCaretPosition(area.getDocument().getLength());
            }
        }, key(KeyEvent.VK_END), ctrl(KeyEvent.VK_E));
        bind("kill-to-end", new Edit() {
            @Override public void actionPerformed(ActionEvent e) {
                cut(caret(), area.getDocument().getLength());
            }
        }, ctrl(KeyEvent.VK_K));
        bind("kill-line", new Edit() {
            @Override public void actionPerformed(ActionEvent e) {
                cut(inputStart, area.getDocument().getLength());
            }
        }, ctrl(KeyEvent.VK_U));
        bind("kill-word-back", new Edit() {
            @Override public void actionPerformed(ActionEvent e) {
                int end = caret();
                String line = input();
                int at = wordStartBefore(line, end - inputStart);
                cut(inputStart + at, end);
            }
        }, ctrl(KeyEvent.VK_W));
    }

    /** The caret, moved to the typed line's start when it lies in the fixed text before it. */
    private int caret() {
        return Math.max(inputStart, area.getCaretPosition());
    }

    /** Removes part of the typed line; the caret stays where the part began. */
    private void cut(int from, int to) {
        int start = Math.max(inputStart, from);
        if (to > start) {
            try {
                area.getDocument().remove(start, to - start);
            } catch (BadLocationException e) {
                // Both ends lie inside the typed line.
            }
        }
        area.setCaretPosition(Math.min(start, area.getDocument().getLength()));
    }

    /**
     * Where Ctrl-W's cut begins when the caret is at index end of the line: back over what is
     * not a word, then over the word before it (letters, digits and WORD_CHARS).
     */
    static int wordStartBefore(String line, int end) {
        int i = Math.max(0, Math.min(end, line.length()));
        while (i > 0 && !isWordChar(line.charAt(i - 1))) {
            i--;
        }
        while (i > 0 && isWordChar(line.charAt(i - 1))) {
            i--;
        }
        return i;
    }

    private static boolean isWordChar(char c) {
        return Character.isLetterOrDigit(c) || c < 128 && WORD_CHARS.indexOf(c) >= 0;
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

    /**
     * The user ended a line: it is fixed in the text and queued for the program. The fixed
     * text shows it as every console shows printed text (control bytes and direction
     * overrides as octal), so that a typed line cannot reorder what the console shows; the
     * program and the history get it as typed.
     */
    private void submit() {
        String line = input();
        String shown = Text.forConsole(line.getBytes(StandardCharsets.UTF_8));
        if (!shown.equals(line)) {
            setInput(shown);
        }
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
        typed.add(handedOn(line));
    }

    /**
     * As much of the text as a typed line of that many characters has room for (see LONGEST);
     * a beep when that is not all of it.
     */
    private String fitting(String text, int typed) {
        int room = Math.max(0, LONGEST - typed);
        if (text.length() <= room) {
            return text;
        }
        area.getToolkit().beep();
        int end = room;
        if (end > 0 && Character.isHighSurrogate(text.charAt(end - 1))) {
            end--;
        }
        return text.substring(0, end);
    }

    /** The line as handed on: at most LONGEST bytes, cut between characters. */
    static byte[] handedOn(String line) {
        byte[] b = line.getBytes(StandardCharsets.UTF_8);
        if (b.length <= LONGEST) {
            return b;
        }
        int end = LONGEST;
        while (end > 0 && (b[end] & 0xC0) == 0x80) {
            end--;
        }
        return java.util.Arrays.copyOf(b, end);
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
            // Each line end ends the typed line here and now, before the next key is handled:
            // what is typed ahead belongs to the next line.
            String[] lines = t.split("\n", -1);
            int typed = fb.getDocument().getLength() - inputStart - length;
            fb.replace(offset, length, fitting(lines[0], typed), a);
            for (int i = 1; i < lines.length; i++) {
                submit();
                fb.insertString(fb.getDocument().getLength(), fitting(lines[i], 0), a);
            }
            if (lines.length > 1) {
                area.setCaretPosition(fb.getDocument().getLength());
            }
        }
    }

    @Override
    protected void show(String text) {
        SwingUtilities.invokeLater(() -> {
            reveal();
            // A caret in the line being typed stays where it is in that line (the user may
            // have moved it there while the program was printing); anywhere else it goes to
            // the end, where the text shows.
            int caret = area.getCaretPosition();
            boolean inLine = caret >= inputStart;
            writing = true;
            try {
                area.getDocument().insertString(inputStart, text, null);
                inputStart += text.length();
            } catch (BadLocationException e) {
                // inputStart is always inside the text.
            } finally {
                writing = false;
            }
            area.setCaretPosition(inLine ? caret + text.length()
                    : area.getDocument().getLength());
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
    public void clear() {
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
    public void setFont(String font) {
        Font f = Fonts.get(font);
        SwingUtilities.invokeLater(() -> area.setFont(f));
    }

    @Override
    public void setSize(double width, double height) {
        SwingUtilities.invokeLater(() -> {
            placed = true;
            frame.setSize(new Dimension((int) Math.max(100, width), (int) Math.max(60, height)));
        });
    }
}
