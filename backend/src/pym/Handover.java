package pym;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * The program's own standard input and output, which the program hands on as descriptors 3
 * and 4, with a copy of the request pipe as descriptor 5 to show that it did. Without that
 * mark, 3 and 4 are whatever this process opened itself and mean nothing.
 */
final class Handover {
    /** What the program's standard input is. */
    enum Input { NONE, PIPED, TERMINAL, OTHER }

    static final Path IN = Paths.get("/dev/fd/3");
    static final Path OUT = Paths.get("/dev/fd/4");
    private static final Path MARK = Paths.get("/dev/fd/5");
    private static final Path REQUESTS = Paths.get("/dev/fd/0");

    private static final int TYPE_MASK = 0170000;
    private static final int FIFO = 0010000;
    private static final int CHAR_DEVICE = 0020000;
    private static final int REGULAR = 0100000;

    private Handover() {}

    /** Looks at descriptor 3 once, at the start. */
    static Input input() {
        try {
            if (!Files.exists(MARK) || !Files.isSameFile(MARK, REQUESTS)) {
                return Input.NONE;
            }
            int type = ((Integer) Files.getAttribute(IN, "unix:mode")) & TYPE_MASK;
            if (type == FIFO || type == REGULAR) {
                return Input.PIPED;
            }
            if (type == CHAR_DEVICE && !Files.isSameFile(IN, Paths.get("/dev/null"))) {
                return Input.TERMINAL;
            }
            return Input.OTHER;
        } catch (IOException | RuntimeException e) {
            // No such descriptors (or no way to look at them, as on Windows).
            return Input.NONE;
        }
    }
}
