package pym.wire;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;

import static pym.test.Checks.check;
import static pym.test.Checks.fail;
import static pym.test.Checks.finish;

/**
 * The one splitter of byte streams into lines, which reads the requests, scripts, piped
 * sessions' typed lines and the terminal. Run as a program; prints each failed check and ends
 * with status 1 when there was one.
 */
final class LineReaderTest {
    private LineReaderTest() {}

    public static void main(String[] args) throws IOException {
        if (args.length > 0 && args[0].equals("--spin")) {
            // For theReaderLooksOnlyOnThreeProcessorsOrMore: this process's own decision.
            System.out.println(PollingSource.forRequests(System.in).spinNanos());
            return;
        }
        linesAreTheSameWhateverTheBlockSize();
        aLongLineIsCutAndTheRestDropped();
        oneByteAtATimeReadsNothingPastTheLineAsked();
        consumedCountsTheLineEnds();
        thePollingSourceReadsWhatComesDuringAndAfterItsLook();
        theReaderLooksOnlyOnThreeProcessorsOrMore();
        finish();
    }

    /** A source that hands out at most chunk bytes per read and counts what it gave. */
    private static final class Chunks implements LineReader.Source {
        private final byte[] bytes;
        private final int chunk;
        int given;

        Chunks(String text, int chunk) {
            this.bytes = text.getBytes(StandardCharsets.ISO_8859_1);
            this.chunk = chunk;
        }

        @Override
        public int read(byte[] into, int offset, int length) {
            int n = Math.min(Math.min(length, chunk), bytes.length - given);
            if (n <= 0) {
                return -1;
            }
            System.arraycopy(bytes, given, into, offset, n);
            given += n;
            return n;
        }
    }

    /** Every line of the reader, each shown in brackets, "cut" after one that was cut. */
    private static String all(LineReader r) throws IOException {
        StringBuilder sb = new StringBuilder();
        byte[] line;
        while ((line = r.next()) != null) {
            sb.append('[').append(new String(line, StandardCharsets.ISO_8859_1)
                    .replace("\r", "\\r")).append(']');
            if (r.cut()) {
                sb.append("cut");
            }
        }
        return sb.toString();
    }

    private static void linesAreTheSameWhateverTheBlockSize() throws IOException {
        String[][] cases = {
            {"", ""},
            {"\n", "[]"},
            {"a\nb\n", "[a][b]"},
            {"a\nb", "[a][b]"},
            {"a\r\nb\r\n", "[a][b]"},
            {"a\r\nb\r", "[a][b]"},
            {"\n\n\r\n", "[][][]"},
            {"a\rb\n", "[a\\rb]"},
            {"\r", "[]"},
            {"x\r\r\n", "[x\\r]"},
            {"GLabel.create(\"0x1\", \"\\311\")\nGTimer.pause(10)",
                "[GLabel.create(\"0x1\", \"\\311\")][GTimer.pause(10)]"},
        };
        for (String[] c : cases) {
            // Blocks of 1, 2, 3 bytes and 64 KiB, and sources that give less than asked.
            int[][] sizes = {{1, 1}, {2, 2}, {3, 1}, {1 << 16, 1 << 16}, {1 << 16, 2}};
            for (int[] s : sizes) {
                LineReader r = new LineReader(new Chunks(c[0], s[1]), s[0], Integer.MAX_VALUE);
                check("lines of " + show(c[0]) + " in blocks of " + s[0] + ", reads of " + s[1],
                        c[1], all(r));
            }
            LineReader stream = new LineReader(
                    new ByteArrayInputStream(c[0].getBytes(StandardCharsets.ISO_8859_1)), 4);
            check("lines of " + show(c[0]) + " from a stream", c[1], all(stream));
        }
    }

    private static void aLongLineIsCutAndTheRestDropped() throws IOException {
        String[][] cases = {
            {"abcd\nefghij\nk\n", "[abcd][efgh]cut[k]"},
            {"abcde", "[abcd]cut"},
            // Only the carriage return that ends a line is not part of it, nor counted.
            {"abc\r\r\n", "[abc\\r]"},
            {"abcd\r\n", "[abcd]"},
            {"abcd\r", "[abcd]"},
            {"abcd\rx\n", "[abcd]cut"},
            // The carriage return of a line that is cut stays cut off with the rest.
            {"abcde\r\n", "[abcd]cut"},
            {"abcdefghijklmnop", "[abcd]cut"},
        };
        for (String[] c : cases) {
            for (int block : new int[] {1, 3, 64}) {
                LineReader r = new LineReader(new Chunks(c[0], block), block, 4);
                check("lines of " + show(c[0]) + " kept to 4 bytes, blocks of " + block, c[1],
                        all(r));
            }
        }
        // The long line is told once, as soon as it is seen.
        int[] told = {0};
        LineReader r = new LineReader(new Chunks("abcdefgh\nijklmnopq\n", 2), 2, 4);
        r.onLongLine(() -> told[0]++);
        check("lines when told of the long line", "[abcd]cut[ijkl]cut", all(r));
        check("times told of a long line", 1, told[0]);
    }

    private static void oneByteAtATimeReadsNothingPastTheLineAsked() throws IOException {
        Chunks source = new Chunks("first\nsecond\nthird\n", 1 << 16);
        LineReader r = new LineReader(source, 1 << 16, Integer.MAX_VALUE);
        r.oneByteAtATime(true);
        check("first line", "first", new String(r.next(), StandardCharsets.ISO_8859_1));
        check("bytes read for the first line", 6, source.given);
        check("second line", "second", new String(r.next(), StandardCharsets.ISO_8859_1));
        check("bytes read for two lines", 13, source.given);
        // Blocks again: the rest in one read.
        r.oneByteAtATime(false);
        check("third line", "third", new String(r.next(), StandardCharsets.ISO_8859_1));
        check("bytes read in all", 19, source.given);
        checkEnded("the end", r.next());
    }

    private static void consumedCountsTheLineEnds() throws IOException {
        LineReader r = new LineReader(new Chunks("ab\r\ncdefgh\nij", 3), 3, 4);
        long[] expected = {4, 11, 13};
        for (long e : expected) {
            r.next();
            check("bytes consumed after a line", e, r.consumed());
        }
        checkEnded("the end", r.next());
        check("bytes consumed at the end", 13L, r.consumed());
    }

    /**
     * Lines that come while the request pipe's reader looks, and long after it has given up
     * and sleeps in a read; then the end. Also a stream that cannot say what is waiting.
     */
    private static void thePollingSourceReadsWhatComesDuringAndAfterItsLook()
            throws IOException {
        long[] looks = {100_000, 2_000_000_000L, 0};
        for (long look : looks) {
            java.io.PipedOutputStream out = new java.io.PipedOutputStream();
            java.io.PipedInputStream in = new java.io.PipedInputStream(out);
            Thread writer = new Thread(() -> {
                try {
                    out.write("a\n".getBytes(StandardCharsets.ISO_8859_1));
                    out.flush();
                    Thread.sleep(50);
                    out.write("b\nc".getBytes(StandardCharsets.ISO_8859_1));
                    out.close();
                } catch (IOException | InterruptedException e) {
                    fail("writer: " + e);
                }
            });
            writer.start();
            LineReader r = new LineReader(new PollingSource(in, look), 1 << 16, Integer.MAX_VALUE);
            check("lines through a look of " + look + " ns", "[a][b][c]", all(r));
            try {
                writer.join();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
        java.io.InputStream failing = new java.io.FilterInputStream(
                new ByteArrayInputStream("x\ny\n".getBytes(StandardCharsets.ISO_8859_1))) {
            @Override
            public int available() throws IOException {
                throw new IOException("cannot tell");
            }
        };
        check("lines of a stream that cannot say what waits", "[x][y]",
                all(new LineReader(new PollingSource(failing, 100_000), 4, Integer.MAX_VALUE)));
    }

    /**
     * The request pipe's reader looks before it sleeps only where the back end may run on three
     * processors or more; a back end narrowed to one processor (as taskset narrows it) decides
     * so by itself.
     */
    private static void theReaderLooksOnlyOnThreeProcessorsOrMore() throws IOException {
        for (int processors : new int[] {1, 2}) {
            check("look on " + processors + " processors", 0L, PollingSource.spinNanosFor(processors));
        }
        for (int processors : new int[] {3, 4, 15, 1024}) {
            check("look on " + processors + " processors", PollingSource.SPIN_NANOS,
                    PollingSource.spinNanosFor(processors));
        }
        String java = ProcessHandle.current().info().command().orElse(null);
        String cpu = firstAllowedProcessor();
        if (java == null || cpu == null || !onPath("taskset")) {
            System.out.println("skipped: no taskset, no java command or no processor list here");
            return;
        }
        Process child = new ProcessBuilder("taskset", "-c", cpu, java, "-cp",
                System.getProperty("java.class.path"), "pym.wire.LineReaderTest", "--spin")
                .redirectErrorStream(true).start();
        child.getOutputStream().close();
        String said = new String(child.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        check("look of a back end on one processor", "0", said.trim());
    }

    /** The first processor this process may run on (from /proc/self/status), or null. */
    private static String firstAllowedProcessor() throws IOException {
        java.nio.file.Path status = java.nio.file.Paths.get("/proc/self/status");
        if (!java.nio.file.Files.isReadable(status)) {
            return null;
        }
        for (String line : java.nio.file.Files.readAllLines(status)) {
            if (line.startsWith("Cpus_allowed_list:")) {
                return line.substring(line.indexOf(':') + 1).trim().split("[,-]")[0];
            }
        }
        return null;
    }

    private static boolean onPath(String program) {
        for (String dir : System.getenv().getOrDefault("PATH", "").split(":")) {
            if (new java.io.File(dir, program).canExecute()) {
                return true;
            }
        }
        return false;
    }

    private static String show(String s) {
        return "\"" + s.replace("\r", "\\r").replace("\n", "\\n") + "\"";
    }

    /** A failure unless the reader had no line left. */
    private static void checkEnded(String what, byte[] line) {
        if (line != null) {
            fail(what + ": expected the end but was <"
                    + new String(line, StandardCharsets.ISO_8859_1) + ">");
        }
    }
}
