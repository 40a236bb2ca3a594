package pym.console;

import java.awt.Toolkit;
import java.awt.datatransfer.StringSelection;
import java.awt.event.InputEvent;
import java.awt.event.KeyEvent;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import javax.swing.JLabel;
import javax.swing.SwingUtilities;

import static pym.test.Checks.check;
import static pym.test.Checks.fail;
import static pym.test.Checks.finish;

/**
 * The desktop console's typed lines from pastes, on a display: each pasted line end ends a
 * line, and a line is handed on as a pipe hands it on, no longer than its first 64 KiB. The
 * pastes come from keys typed into another window, which the console takes as its own. Run as
 * a program (by the desktop tests, on their virtual screen); prints each failed check and ends
 * with status 1 when there was one.
 */
final class ConsolePasteTest {
    private static final int LONGEST = 1 << 16;
    /** A guard against a hang, not a measure of speed. */
    private static final long WAIT_SECONDS = 60;
    private static final JLabel ELSEWHERE = new JLabel();
    private static SwingConsole console;

    private ConsolePasteTest() {}

    public static void main(String[] args) throws Exception {
        console = SwingConsole.open("paste", () -> {});
        ExecutorService reader = Executors.newSingleThreadExecutor(r -> {
            Thread t = new Thread(r, "reader");
            t.setDaemon(true);
            return t;
        });
        Object[][] cases = {
            // pasted, the lines handed on
            {"set A1 = 1\nset A2 = 2\n", new String[] {"set A1 = 1", "set A2 = 2"}},
            {"y".repeat(LONGEST) + "\n", new String[] {"y".repeat(LONGEST)}},
            {"x".repeat(200_000) + "\n", new String[] {"x".repeat(LONGEST)}},
            // Cut between characters of two bytes each.
            {"\u00E9".repeat(40_000) + "\n", new String[] {"\u00E9".repeat(LONGEST / 2)}},
            // A line of words, long enough that taking it whole would cost seconds and gigabytes.
            {"word ".repeat(400_000) + "\nnext\n",
                new String[] {"word ".repeat(400_000).substring(0, LONGEST), "next"}},
            // No line end: the line waits for Return, typed as a key.
            {"set B1 = 3", new String[] {"set B1 = 3"}},
        };
        for (Object[] c : cases) {
            String pasted = (String) c[0];
            String[] lines = (String[]) c[1];
            String what = "a paste of " + pasted.length() + " characters starting "
                    + pasted.substring(0, Math.min(12, pasted.length())).replace("\n", "\\n");
            Toolkit.getDefaultToolkit().getSystemClipboard()
                    .setContents(new StringSelection(pasted), null);
            SwingUtilities.invokeAndWait(() -> {
                check(what + " taken", true, console.type(key(KeyEvent.VK_V,
                        InputEvent.CTRL_DOWN_MASK)));
                if (!pasted.endsWith("\n")) {
                    console.type(key(KeyEvent.VK_ENTER, 0));
                }
            });
            for (String expected : lines) {
                Future<byte[]> next = reader.submit(console::readLine);
                byte[] line;
                try {
                    line = next.get(WAIT_SECONDS, TimeUnit.SECONDS);
                } catch (java.util.concurrent.TimeoutException e) {
                    fail(what + ": no line handed on");
                    finish();
                    return;
                }
                String got = new String(line, StandardCharsets.UTF_8);
                check(what + ": a line of " + expected.length() + " characters", true,
                        expected.equals(got));
                if (!expected.equals(got)) {
                    check(what + ": its length in bytes", expected.getBytes(
                            StandardCharsets.UTF_8).length, line.length);
                }
            }
        }
        // A typed line is fixed in the console's text as printed text shows: a direction
        // override as the octal of its bytes, while the program gets it as typed.
        String typed = "set B2 = \"\u202E12\"";
        Toolkit.getDefaultToolkit().getSystemClipboard()
                .setContents(new StringSelection(typed + "\n"), null);
        SwingUtilities.invokeAndWait(() -> console.type(key(KeyEvent.VK_V,
                InputEvent.CTRL_DOWN_MASK)));
        byte[] line = reader.submit(console::readLine).get(WAIT_SECONDS, TimeUnit.SECONDS);
        check("a line with a direction override handed on as typed", typed,
                new String(line, StandardCharsets.UTF_8));
        String[] shown = new String[1];
        SwingUtilities.invokeAndWait(() -> shown[0] = console.shownText());
        check("a typed direction override shown as octal", true,
                shown[0].contains("set B2 = \"\\342\\200\\25612\"\n")
                        && !shown[0].contains("\u202E"));
        // Text the program prints while a line is being typed leaves the caret where it was in
        // that line: a key that moved it (Ctrl-A) still counts for what is typed next.
        paste("A3 = 6");
        SwingUtilities.invokeAndWait(() -> console.type(key(KeyEvent.VK_A,
                InputEvent.CTRL_DOWN_MASK)));
        console.print("Enter command: ".getBytes(StandardCharsets.UTF_8));
        SwingUtilities.invokeAndWait(() -> {});
        paste("set ");
        SwingUtilities.invokeAndWait(() -> console.type(key(KeyEvent.VK_ENTER, 0)));
        line = reader.submit(console::readLine).get(WAIT_SECONDS, TimeUnit.SECONDS);
        check("a line edited while the program printed", "set A3 = 6",
                new String(line, StandardCharsets.UTF_8));
        finish();
    }

    /** Pastes the text into the console (Ctrl-V), as typed at the caret. */
    private static void paste(String text) throws Exception {
        Toolkit.getDefaultToolkit().getSystemClipboard()
                .setContents(new StringSelection(text), null);
        SwingUtilities.invokeAndWait(() -> console.type(key(KeyEvent.VK_V,
                InputEvent.CTRL_DOWN_MASK)));
    }

    /** A key pressed in another window, with the modifiers given. */
    private static KeyEvent key(int code, int modifiers) {
        return new KeyEvent(ELSEWHERE, KeyEvent.KEY_PRESSED, System.currentTimeMillis(),
                modifiers, code, KeyEvent.CHAR_UNDEFINED);
    }
}
