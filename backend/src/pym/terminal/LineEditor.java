package pym.terminal;

import java.time.Instant;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import org.jline.reader.Buffer;
import org.jline.reader.Parser;
import org.jline.reader.impl.BufferImpl;
import org.jline.reader.impl.LineReaderImpl;
import org.jline.reader.impl.UndoTree;
import org.jline.reader.impl.history.DefaultHistory;
import org.jline.terminal.Terminal;

/**
 * JLine's line reader, made to cost in proportion to the line however it comes. JLine copies
 * the whole line, compares it, keeps a copy for undo and draws it again after every key, which
 * made a paste of n characters cost n times the line in time and in memory (a 200,000-character
 * paste: gigabytes, and no end). Here:
 *
 * <ul>
 *   <li>a typed character takes the plain characters already waiting behind it along (a
 *       paste), so that the line is copied and drawn once for all of them;
 *   <li>the line is kept to LONGEST characters, as the piped console keeps a line: what is
 *       typed past that is dropped, and the program refuses the line as too long;
 *   <li>the undo steps kept hold at most UNDO_KEPT characters in all (the oldest go first);
 *   <li>a line that was cut does not go into the history.
 * </ul>
 */
final class LineEditor extends LineReaderImpl {
    /** The longest line kept, in characters. */
    static final int LONGEST = 1 << 16;
    /** The characters that the kept undo steps may hold in all. */
    static final int UNDO_KEPT = 1 << 20;

    LineEditor(Terminal terminal, Parser parser) {
        super(terminal, "pym", new HashMap<>());
        setParser(parser);
        setHistory(new History());
        undo = new Undo(this);
    }

    /**
     * The character typed (as many times as the count says), and each plain character that is
     * waiting behind it, as one insertion; up to LONGEST, the rest dropped. A character that
     * is not plain (a control character, an escape sequence's start) stays for the key map.
     */
    @Override
    protected boolean selfInsert() {
        int room = Math.max(0, LONGEST - buf.length());
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < count && text.length() < room; i++) {
            text.append(getLastBinding());
        }
        // Characters left in the key map's own buffer come first: nothing is taken past them.
        while (bindingReader.getCurrentBuffer().isEmpty()
                && plain(bindingReader.peekCharacter(1))) {
            int c = bindingReader.readCharacter();
            if (text.length() < room) {
                text.appendCodePoint(c);
            }
        }
        if (text.length() > room) {
            // A character of two chars does not fit in the last one.
            int cut = room;
            if (cut > 0 && Character.isHighSurrogate(text.charAt(cut - 1))) {
                cut--;
            }
            text.setLength(cut);
        }
        if (text.length() > 0) {
            putString(text);
        }
        return true;
    }

    /**
     * A signal for the line being edited (a new size, continuation). JLine takes them from
     * the moment a line is asked for, but makes the line's display a moment later: one that
     * comes in between is left out, since the display is then made at the size of that time.
     */
    @Override
    protected void handleSignal(Terminal.Signal signal) {
        if (display != null) {
            super.handleSignal(signal);
        }
    }

    /** A widget called from outside (to draw the line again): only once a line has a display. */
    @Override
    public void callWidget(String name) {
        if (display == null) {
            throw new IllegalStateException("no line is being edited");
        }
        super.callWidget(name);
    }

    /** Whether the character is one that the key map inserts as it is. */
    static boolean plain(int c) {
        return c >= ' ' && c != 127 && !(c >= 0x80 && c < 0xA0);
    }

    /** The history, without lines that were cut: what they hold is not what was typed. */
    private static final class History extends DefaultHistory {
        @Override
        public void add(Instant time, String line) {
            if (line.length() < LONGEST) {
                super.add(time, line);
            }
        }
    }

    /**
     * The undo steps, as JLine's own (a line of states, the current one among them), but
     * holding at most UNDO_KEPT characters: JLine keeps a copy of the whole line for every key.
     */
    private static final class Undo extends UndoTree<Buffer> {
        private final LineEditor editor;
        private final List<String> lines = new ArrayList<>();
        private final List<Integer> cursors = new ArrayList<>();
        private int current = -1;
        private long kept;

        Undo(LineEditor editor) {
            super(null);
            this.editor = editor;
        }

        @Override
        public void clear() {
            if (lines == null) {
                // Called by JLine's constructor, before the fields are set.
                return;
            }
            lines.clear();
            cursors.clear();
            current = -1;
            kept = 0;
        }

        @Override
        public void newState(Buffer state) {
            while (lines.size() > current + 1) {
                drop(lines.size() - 1);
            }
            String line = state.toString();
            lines.add(line);
            cursors.add(state.cursor());
            kept += line.length();
            current++;
            while (kept > UNDO_KEPT && current > 0) {
                drop(0);
                current--;
            }
        }

        private void drop(int i) {
            kept -= lines.remove(i).length();
            cursors.remove(i);
        }

        @Override
        public boolean canUndo() {
            return current > 0;
        }

        @Override
        public boolean canRedo() {
            return current < lines.size() - 1;
        }

        @Override
        public void undo() {
            if (!canUndo()) {
                throw new IllegalStateException("Cannot undo.");
            }
            restore(--current);
        }

        @Override
        public void redo() {
            if (!canRedo()) {
                throw new IllegalStateException("Cannot redo.");
            }
            restore(++current);
        }

        private void restore(int i) {
            BufferImpl b = new BufferImpl();
            b.write(lines.get(i));
            b.cursor(cursors.get(i));
            editor.setBuffer(b);
        }
    }
}
