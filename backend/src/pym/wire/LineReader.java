package pym.wire;

import java.io.IOException;
import java.io.InputStream;
import java.util.Arrays;

/**
 * Splits a stream of bytes into lines: the request pipe, a script file, a piped session's
 * typed lines, the controlling terminal. A line ends at a line feed; a carriage return just
 * before it is not part of the line, and neither is one that ends the input. The last line
 * of the input may lack its line feed. A line longer than the longest wanted (its ending
 * carriage return not counted) is handed on as its first bytes (cut() tells), the rest of it
 * read and dropped.
 *
 * <p>It reads in blocks, or one byte per read when the input is shared with whatever reads it
 * after this reader (a pipe cannot give bytes back): then nothing is read past a line's end.
 * consumed() counts the bytes taken up to the end of the last line handed on, which is where
 * a reader of a file that goes on after this one has to start.
 */
public final class LineReader {
    /** Where the bytes come from: a read as InputStream.read(byte[], int, int) does it. */
    public interface Source {
        int read(byte[] into, int offset, int length) throws IOException;
    }

    /** An input stream as a source. A named class: the start path creates no lambda. */
    private static final class Stream implements Source {
        private final InputStream in;

        Stream(InputStream in) {
            this.in = in;
        }

        @Override
        public int read(byte[] into, int offset, int length) throws IOException {
            return in.read(into, offset, length);
        }
    }

    private final Source source;
    private final int longest;
    private final byte[] block;
    private boolean oneByteAtATime;
    private Runnable onLongLine;
    private int taken;
    private int filled;
    private boolean ended;
    private long consumed;
    private long readAt;
    private boolean cut;
    /** The line being put together across blocks. */
    private byte[] part = new byte[256];
    private int partLength;
    /** How many bytes of the line were seen, kept or not, and the last of them. */
    private long seen;
    private byte last;

    /** A reader of lines of any length, in blocks of blockSize bytes. */
    public LineReader(InputStream in, int blockSize) {
        this(new Stream(in), blockSize, Integer.MAX_VALUE);
    }

    /** A reader of lines kept to longest bytes, in blocks of blockSize bytes. */
    public LineReader(Source source, int blockSize, int longest) {
        this.source = source;
        this.longest = longest;
        block = new byte[Math.max(1, blockSize)];
    }

    /** From now on one byte per read (on), or whole blocks again (off). */
    public void oneByteAtATime(boolean on) {
        oneByteAtATime = on;
    }

    /** Called once, as soon as a line turns out longer than the longest kept. */
    public void onLongLine(Runnable r) {
        onLongLine = r;
    }

    /** Whether the line handed on last was longer than the longest kept, and cut. */
    public boolean cut() {
        return cut;
    }

    /** The bytes taken from the source up to the end of the last line handed on. */
    public long consumed() {
        return consumed;
    }

    /** System.nanoTime() when the read that ended the last line handed on returned. */
    long readAt() {
        return readAt;
    }

    /** The next line without its line end, or null at the end of the input. */
    public byte[] next() throws IOException {
        partLength = 0;
        seen = 0;
        cut = false;
        boolean any = false;
        while (true) {
            if (taken == filled && !fill()) {
                return any ? finish() : null;
            }
            any = true;
            int start = taken;
            int i = start;
            while (i < filled && block[i] != '\n') {
                i++;
            }
            boolean lineEnd = i < filled;
            taken = lineEnd ? i + 1 : i;
            consumed += taken - start;
            if (lineEnd && seen == 0) {
                // The usual case: the whole line lies in the block.
                int end = i > start && block[i - 1] == '\r' ? i - 1 : i;
                if (end - start <= longest) {
                    return Arrays.copyOfRange(block, start, end);
                }
            }
            keep(start, i - start);
            if (lineEnd) {
                return finish();
            }
        }
    }

    /**
     * The line put together: without a carriage return that ends it, and kept to longest
     * bytes. One more byte than that is kept, in case it is that carriage return.
     */
    private byte[] finish() {
        long length = seen;
        int n = partLength;
        if (last == '\r') {
            length--;
            if (n > length) {
                n--;
            }
        }
        if (length > longest) {
            cut = true;
            n = longest;
            tellLongLine();
        }
        return Arrays.copyOf(part, n);
    }

    /** Adds what fits of a line's bytes to the line being put together. */
    private void keep(int from, int count) {
        if (count <= 0) {
            return;
        }
        seen += count;
        last = block[from + count - 1];
        int kept = (int) Math.min(count, (long) longest + 1 - partLength);
        if (seen > (long) longest + 1) {
            tellLongLine();
        }
        if (kept <= 0) {
            return;
        }
        if (partLength + kept > part.length) {
            part = Arrays.copyOf(part, Math.max(part.length * 2, partLength + kept));
        }
        System.arraycopy(block, from, part, partLength, kept);
        partLength += kept;
    }

    private void tellLongLine() {
        Runnable r = onLongLine;
        onLongLine = null;
        if (r != null) {
            r.run();
        }
    }

    private boolean fill() throws IOException {
        if (ended) {
            return false;
        }
        taken = 0;
        filled = 0;
        int n = source.read(block, 0, oneByteAtATime ? 1 : block.length);
        if (n <= 0) {
            ended = true;
            return false;
        }
        filled = n;
        readAt = System.nanoTime();
        return true;
    }
}
