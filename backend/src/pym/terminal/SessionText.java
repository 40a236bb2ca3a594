package pym.terminal;

/**
 * The text a terminal console has shown (printed text and typed lines): its last megabyte or
 * more, to draw the console's last lines again after a resize, and to write to the normal
 * screen whatever that screen does not have yet each time the alternate screen is left. All
 * under the terminal's lock, which orders it with what is written to the terminal.
 */
public final class SessionText {
    /** Room for a long session; more than a terminal keeps to scroll back to. */
    private static final int KEPT = 1 << 20;

    private final Object lock;
    /** The text as shown: its last KEPT characters or more. */
    private final StringBuilder text = new StringBuilder();
    /** How much of text the normal screen shows already. */
    private int onNormalScreen;

    /** The text kept under the lock given (the terminal's). */
    public SessionText(Object lock) {
        this.lock = lock;
    }

    /** Adds shown text; onNormal: the normal screen shows it already. */
    public void record(String shown, boolean onNormal) {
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

    /** The last n whole lines, each with its line end. */
    String lastLines(int n) {
        synchronized (lock) {
            int end = text.lastIndexOf("\n");
            if (end < 0 || n <= 0) {
                return "";
            }
            int start = end;
            for (int i = 0; i < n && start >= 0; i++) {
                start = start == 0 ? -1 : text.lastIndexOf("\n", start - 1);
            }
            return text.substring(start + 1, end + 1);
        }
    }

    /** The text after the last line end: a prompt, or a line not yet ended. */
    String lastPartial() {
        synchronized (lock) {
            return text.substring(text.lastIndexOf("\n") + 1);
        }
    }

    /** Whether the text ends with a line end (or is empty). */
    boolean endsLine() {
        synchronized (lock) {
            return text.length() == 0 || text.charAt(text.length() - 1) == '\n';
        }
    }
}
