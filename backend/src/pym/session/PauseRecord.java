package pym.session;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import pym.picture.Snapshots;
import pym.terminal.TerminalScreen;

/**
 * What the screen shows as each pause begins, for the tests that check that every change (a
 * flashed cell) is on the screen for its pause: for pause K (from 1), once the pause has put
 * every change on the screen and before it waits, DIR/pause-K/window-N.png holds each shown
 * window's picture as read back from the display (N from 1 in creation order), and
 * DIR/pause-K/terminal.txt the bytes written to the terminal since the pause before. The pause
 * takes as long as that takes.
 */
final class PauseRecord {
    private final Path directory;
    private int pauses;

    PauseRecord(Path directory) {
        this.directory = directory;
    }

    /** Called once the session's front end is chosen, before any request. */
    void watch(TerminalScreen screen) {
        if (screen != null) {
            screen.keepWritten();
        }
    }

    /**
     * Records the next pause: the bytes written to the terminal (null without one) and the
     * windows, as they were when the pause had shown every change.
     */
    void take(Session s, byte[] terminal, List<BufferedImage> windows) {
        int k;
        synchronized (this) {
            k = ++pauses;
        }
        Path dir = directory.resolve("pause-" + k);
        try {
            Files.createDirectories(dir);
            Snapshots.write(dir, windows, s.wire);
            if (terminal != null) {
                Files.write(dir.resolve("terminal.txt"), terminal);
            }
        } catch (IOException e) {
            s.wire.warn("cannot record the pause in " + dir + ": " + e.getMessage());
        }
    }
}
