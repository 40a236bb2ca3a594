package pym.console;

import java.io.FileDescriptor;
import java.io.IOException;
import java.lang.reflect.Field;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * The program's own standard input and output, which the program hands on as descriptors 3
 * and 4, with a copy of the request pipe as descriptor 5 to show that it did. Without that
 * mark, 3 and 4 are whatever this process opened itself and mean nothing.
 *
 * <p>The descriptors are used as they are, never opened again by name: opening /dev/fd/3
 * would make a new open file of a regular file (its own offset, from the start) and is
 * refused for a socket, whereas the shell and the programs around the session share the
 * inherited one with it (its offset, its mode such as appending).
 */
public final class Handover {
    /** What the program's standard input is. */
    public enum Input { NONE, PIPED, TERMINAL, OTHER }

    static final int IN = 3;
    static final int OUT = 4;
    private static final Path IN_PATH = Paths.get("/dev/fd/" + IN);
    private static final Path MARK = Paths.get("/dev/fd/5");
    private static final Path REQUESTS = Paths.get("/dev/fd/0");

    private static final int TYPE_MASK = 0170000;
    private static final int CHAR_DEVICE = 0020000;

    private Handover() {}

    /**
     * Looks at descriptor 3 once, at the start. A terminal (a character device other than
     * /dev/null) is typed at; /dev/null means nothing is typed; anything else (a pipe, a file,
     * a socket, and a directory, whose reading fails with a message) gives the typed lines.
     */
    public static Input input() {
        try {
            if (!Files.exists(MARK) || !Files.isSameFile(MARK, REQUESTS)) {
                return Input.NONE;
            }
            int type = ((Integer) Files.getAttribute(IN_PATH, "unix:mode")) & TYPE_MASK;
            if (type != CHAR_DEVICE) {
                return Input.PIPED;
            }
            if (!Files.isSameFile(IN_PATH, Paths.get("/dev/null"))) {
                return Input.TERMINAL;
            }
            return Input.OTHER;
        } catch (IOException | RuntimeException e) {
            // No such descriptors (or no way to look at them, as on Windows).
            return Input.NONE;
        }
    }

    /**
     * Whether a process other than this one and the program (its parent) holds what
     * descriptor 3 reads, and so might read the rest of it after the session: a shell that
     * runs more commands on the same input does. Found in /proc; where that cannot be read,
     * the input counts as held. Processes that this one may not look at count as not holding
     * it (they belong to other users).
     */
    static boolean inputShared() {
        try {
            String target = Files.readSymbolicLink(Paths.get("/proc/self/fd/" + IN)).toString();
            ProcessHandle self = ProcessHandle.current();
            long parent = self.parent().isPresent() ? self.parent().get().pid() : -1;
            try (DirectoryStream<Path> processes = Files.newDirectoryStream(Paths.get("/proc"))) {
                for (Path p : processes) {
                    long pid = processId(p.getFileName().toString());
                    if (pid > 0 && pid != self.pid() && pid != parent && holds(p, target)) {
                        return true;
                    }
                }
            }
            return false;
        } catch (IOException | RuntimeException e) {
            return true;
        }
    }

    private static long processId(String name) {
        for (int i = 0; i < name.length(); i++) {
            if (name.charAt(i) < '0' || name.charAt(i) > '9') {
                return -1;
            }
        }
        return name.isEmpty() || name.length() > 18 ? -1 : Long.parseLong(name);
    }

    /**
     * Whether one of the process's descriptors is the target (as /proc names it) open for
     * reading: a pipe's two ends have the same name, and its writer reads nothing.
     */
    private static boolean holds(Path process, String target) {
        try (DirectoryStream<Path> fds = Files.newDirectoryStream(process.resolve("fd"))) {
            for (Path fd : fds) {
                try {
                    if (Files.readSymbolicLink(fd).toString().equals(target)
                            && !writeOnly(process.resolve("fdinfo").resolve(fd.getFileName()))) {
                        return true;
                    }
                } catch (IOException e) {
                    // Closed meanwhile.
                }
            }
        } catch (IOException e) {
            // Gone meanwhile, or not ours to look at.
        }
        return false;
    }

    /** Whether the descriptor that /proc describes in the file is open for writing only. */
    private static boolean writeOnly(Path fdinfo) throws IOException {
        for (String line : Files.readAllLines(fdinfo)) {
            if (line.startsWith("flags:")) {
                return (Integer.parseInt(line.substring(6).trim(), 8) & 3) == 1;
            }
        }
        return false;
    }

    /**
     * The inherited descriptor itself. The JDK makes such objects only for 0, 1 and 2, so its
     * number is set directly; the jar's manifest opens java.io to this code for that.
     */
    static FileDescriptor descriptor(int number) throws IOException {
        FileDescriptor fd = new FileDescriptor();
        try {
            Field f = FileDescriptor.class.getDeclaredField("fd");
            f.setAccessible(true);
            f.setInt(fd, number);
        } catch (ReflectiveOperationException | RuntimeException e) {
            throw new IOException("descriptor " + number + " cannot be used here (" + e + ")");
        }
        return fd;
    }
}
