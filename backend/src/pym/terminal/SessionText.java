package pym.terminal;

import java.util.ArrayList;
import java.util.List;
import pym.wire.LockOrder;
import pym.wire.Text;

/**
 * The text a terminal console has shown (printed text and typed lines): its last megabyte or
 * more, to draw the console's lines again after a resize or scrolled back, and to write to the
 * normal screen whatever that screen does not have yet each time the alternate screen is left.
 * All under the terminal's lock, which orders it with what is written to the terminal.
 *
 * <p>On the alternate screen the console shows the text wrapped at blanks to its width (see
 * wrap): a word that does not fit at the end of a row begins the next one. Only the rows it
 * is shown in change: the text itself, its line ends and blanks, stay as they are.
 */
public final class SessionText {
    /** Room for a long session; more than a terminal keeps to scroll back to. */
    private static final int KEPT = 1 << 20;

    private final Object lock;
    private final LockOrder locks;
    /** The text as shown: its last KEPT characters or more. */
    private final StringBuilder text = new StringBuilder();
    /** How much of text the normal screen shows already. */
    private int onNormalScreen;

    /** The text kept under the lock given (the terminal's), at its rank in the order given. */
    public SessionText(Object lock, LockOrder locks) {
        this.lock = lock;
        this.locks = locks;
    }

    /** Adds shown text; onNormal: the normal screen shows it already. */
    public void record(String shown, boolean onNormal) {
        assert locks.mayTake(lock);
        synchronized (lock) {
            text.append(shown);
            if (onNormal) {
                onNormalScreen = text.length();
            }
            if (text.length() > 2 * KEPT) {
                int cut = text.indexOf("\n", text.length() - KEPT) + 1;
                if (cut <= 0) {
                    cut = text.length() - KEPT;
                }
                text.delete(0, cut);
                onNormalScreen = Math.max(0, onNormalScreen - cut);
            }
        }
    }

    /**
     * The text that the normal screen does not show yet, which from now on counts as shown
     * there; withPartial false: only whole lines (a line being edited is drawn by the line
     * reader).
     */
    public String takeUnshown(boolean withPartial) {
        assert locks.mayTake(lock);
        synchronized (lock) {
            int end = withPartial ? text.length() : text.lastIndexOf("\n") + 1;
            if (end <= onNormalScreen) {
                return "";
            }
            String s = text.substring(onNormalScreen, end);
            onNormalScreen = end;
            return s;
        }
    }

    /** The text after the last line end: a prompt, or a line not yet ended. */
    String lastPartial() {
        assert locks.mayTake(lock);
        synchronized (lock) {
            return text.substring(text.lastIndexOf("\n") + 1);
        }
    }

    /** Whether the text ends with a line end (or is empty). */
    boolean endsLine() {
        assert locks.mayTake(lock);
        synchronized (lock) {
            return text.length() == 0 || text.charAt(text.length() - 1) == '\n';
        }
    }

    /**
     * The rows in which a line (without its line end) shows at the given width: each as many
     * characters as fit (counting the columns a terminal gives them, a tab to the next multiple
     * of 8), broken before the last word that begins in the row when the next character is not
     * a blank (a word longer than the row is broken where the row ends); the blanks at a break
     * are shown by the break itself. At least one row, empty for an empty line.
     */
    static List<String> wrap(String line, int width) {
        List<String> rows = new ArrayList<>();
        width = Math.max(2, width);
        int pos = 0;
        int n = line.length();
        while (pos < n) {
            int column = 0;
            int j = pos;
            // The last place in the row where a word begins after a blank.
            int wordStart = -1;
            while (j < n) {
                int cp = line.codePointAt(j);
                int w = cp == '\t' ? 8 - column % 8 : Text.columns(cp);
                if (column + w > width) {
                    break;
                }
                if (j > pos && !blank(cp) && blank(line.charAt(j - 1))) {
                    wordStart = j;
                }
                column += w;
                j += Character.charCount(cp);
            }
            if (j == pos) {
                // Not even one character fits: it gets the row alone.
                j += Character.charCount(line.codePointAt(j));
            } else if (j < n && blank(line.charAt(j - 1))) {
                // A word begins just where the row is full.
                wordStart = j;
            }
            if (j >= n) {
                rows.add(line.substring(pos));
                return rows;
            }
            if (blank(line.charAt(j))) {
                rows.add(line.substring(pos, j));
                while (j < n && blank(line.charAt(j))) {
                    j++;
                }
                pos = j;
            } else if (wordStart > pos) {
                rows.add(line.substring(pos, wordStart));
                pos = wordStart;
            } else {
                rows.add(line.substring(pos, j));
                pos = j;
            }
        }
        if (rows.isEmpty()) {
            rows.add("");
        }
        return rows;
    }

    private static boolean blank(int c) {
        return c == ' ' || c == '\t';
    }

    /**
     * What to write to the terminal so that text printed now shows wrapped at the width (see
     * wrap), the cursor being where the text shown so far ends: the text's rows, with the
     * row it continues written again when its last word has to move to the next row. Line
     * ends are "\n". Call it before the text is recorded.
     */
    String continuation(String printed, int width) {
        assert locks.mayTake(lock);
        synchronized (lock) {
            StringBuilder out = new StringBuilder();
            String line = lastPartial();
            int i = 0;
            while (true) {
                int nl = printed.indexOf('\n', i);
                String next = line + (nl < 0 ? printed.substring(i) : printed.substring(i, nl));
                List<String> before = line.isEmpty() ? new ArrayList<>() : wrap(line, width);
                List<String> after = wrap(next, width);
                int k = before.size();
                if (k == 0) {
                    out.append(after.get(0));
                } else {
                    String last = before.get(k - 1);
                    String now = after.get(k - 1);
                    if (now.startsWith(last)) {
                        out.append(now, last.length(), now.length());
                    } else {
                        // The row's last word moved on: the row again, without it.
                        out.append("\r\033[K").append(now);
                    }
                }
                for (int r = Math.max(k, 1); r < after.size(); r++) {
                    out.append('\n').append(after.get(r));
                }
                if (nl < 0) {
                    return out.toString();
                }
                out.append('\n');
                line = "";
                i = nl + 1;
            }
        }
    }

    /**
     * Rows of the text's whole lines wrapped at the width: at most n of them, those that end
     * back rows before the last; when there are not that many rows before, the first rows of
     * the text. back is set to the rows the result ends before the last.
     */
    List<String> rows(int width, int[] back, int n) {
        assert locks.mayTake(lock);
        synchronized (lock) {
            int want = back[0] + n;
            List<String> reversed = new ArrayList<>();
            int end = text.lastIndexOf("\n");
            while (end >= 0 && reversed.size() < want) {
                int start = end == 0 ? 0 : text.lastIndexOf("\n", end - 1) + 1;
                List<String> rows = wrap(text.substring(start, end), width);
                for (int r = rows.size() - 1; r >= 0; r--) {
                    reversed.add(rows.get(r));
                }
                end = start - 1;
            }
            int total = reversed.size();
            // Not enough rows above: the first ones, as many as the text has.
            int skip = Math.max(0, Math.min(back[0], total - n));
            back[0] = skip;
            List<String> out = new ArrayList<>();
            for (int r = Math.min(total, skip + n) - 1; r >= skip; r--) {
                out.add(reversed.get(r));
            }
            return out;
        }
    }
}
