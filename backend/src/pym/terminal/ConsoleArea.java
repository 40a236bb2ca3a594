package pym.terminal;

import java.util.List;

/**
 * The console on the terminal's alternate screen, below the hint: the terminal's scrolling
 * region, in which text is printed and lines are typed. It shows the session's text
 * (SessionText) wrapped at blanks to its width, from its end or scrolled back through it while
 * a line is typed; the line being typed is drawn by the line reader.
 *
 * <p>Used under the terminal's lock, which orders it with what is written to the terminal.
 */
final class ConsoleArea {
    private final SessionText text;
    /** Its first and last row on the screen (from 1) and its width. */
    private int top;
    private int bottom;
    private int columns;
    /** How many rows it is scrolled back from its end (0: it shows its end). */
    private int back;

    ConsoleArea(SessionText text) {
        this.text = text;
    }

    /**
     * Places the console on the rows from top to bottom, that many columns wide, at the end
     * of its text: what to write to draw its last rows there (see rows).
     */
    String place(int top, int bottom, int columns, boolean withPartial) {
        this.top = top;
        this.bottom = bottom;
        this.columns = columns;
        back = 0;
        return rows(new int[] {0}, withPartial);
    }

    /**
     * The console's rows from its text: the cursor to its first row, the rows below it
     * cleared, then the rows of the text's whole lines that end at[0] rows before its last
     * (see SessionText.rows, which sets at[0] to where they end), as many as leave room for
     * the line being typed, and, withPartial, the text after the last line end; the cursor is
     * left where that ends.
     */
    private String rows(int[] at, boolean withPartial) {
        String esc = TerminalScreen.ESC;
        List<String> partial = withPartial
                ? SessionText.wrap(text.lastPartial(), columns) : List.of("");
        int room = Math.max(0, bottom - top + 1 - partial.size());
        StringBuilder b = new StringBuilder();
        b.append(esc).append(top).append(";1H").append(esc).append("0m").append(esc)
                .append('J');
        for (String row : text.rows(columns, at, room)) {
            b.append(row).append("\r\n");
        }
        if (withPartial) {
            b.append(String.join("\r\n", partial));
        }
        return b.toString();
    }

    /**
     * Scrolls back (1) or on (-1) by a page (its rows less two) through the text of the
     * session: what to write to draw the rows above the line being typed from there; null when
     * it is where it was.
     */
    String scroll(int direction) {
        int page = Math.max(1, bottom - top - 1);
        int[] at = {Math.max(0, back + direction * page)};
        String drawn = rows(at, false);
        if (at[0] == back) {
            return null;
        }
        back = at[0];
        return drawn;
    }

    /**
     * What to write before text printed now, when the console is scrolled back: its rows
     * from its end again, with the text after the last line end; null at its end.
     */
    String backToEnd() {
        if (back == 0) {
            return null;
        }
        back = 0;
        return rows(new int[] {0}, true);
    }

    /** What to write to draw the rows again from the text's end, as they are placed. */
    String again() {
        back = 0;
        return rows(new int[] {0}, true);
    }

    /** What to write so that text printed now shows wrapped (see SessionText.continuation). */
    String continuation(String printed) {
        return text.continuation(printed, columns);
    }
}
