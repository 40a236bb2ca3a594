package pym.console;

import java.io.BufferedOutputStream;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.channels.Pipe;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.Semaphore;
import java.util.concurrent.atomic.AtomicBoolean;
import pym.picture.SessionPictures;
import pym.wire.LineReader;
import pym.wire.Text;
import pym.wire.Wire;

/**
 * The console of a session whose typed lines come from the program's standard input (a pipe,
 * a file or a socket): one line per typed line. The console text goes to the program's
 * standard output as the transcript has it (printed text, then each typed line and its line
 * end), so that a session can be kept in a file and compared; when the session ends, a line
 * end if the text does not end with one, then the windows' pictures as plain text.
 *
 * <p>Both are the inherited descriptors themselves (see Handover), shared with whatever reads
 * and writes them around the session. So the input is read no further than the lines the
 * program has used: a file in blocks, its offset put right after each line as it is handed
 * on; a pipe or a socket, which cannot give bytes back, one byte at a time and only when the
 * program asks for its next line. Nothing of the session is kept: a line is held only up to
 * LONGEST bytes, and the text goes out through a small buffer.
 *
 * <p>A transcript that cannot be written and an input that cannot be read end the session:
 * the message goes to the program (as the back end's last words), no further line is handed
 * on, and the back end ends with status 1 (see Main), or READER_GONE when the output's reader
 * has gone.
 */
public final class PipedConsole extends Console {
    /**
     * The longest typed line handed on whole. A longer one is handed on as its first LONGEST
     * bytes, which the program refuses as too long just as it would the whole line, and the
     * rest of it is read and dropped; the transcript shows that part and an ellipsis.
     */
    static final int LONGEST = 1 << 16;
    private static final int BLOCK = 1 << 16;

    /**
     * The back end's exit status when the session ended because the reader of its output has
     * gone (a pipe or socket closed at the other end, as "| head -1" leaves it): the status a
     * shell shows for a process that SIGPIPE ended. The program then ends as such a line tool
     * does, without a message.
     */
    public static final int READER_GONE = 141;

    private final Wire wire;
    private final SessionPictures pictures;
    private final InputStream in;
    /** The input's channel when it is a file, whose offset can be set; else null. */
    private final FileChannel file;
    private final OutputStream out;
    /** Releases one line's reading from a pipe: exactly one per line asked for. */
    private final Semaphore asked = new Semaphore(0);
    private final AtomicBoolean readerStarted = new AtomicBoolean();
    private volatile String failure;
    /** Whether the output has failed: nothing more is written then. */
    private boolean broken;
    /** Whether the session's first failure was a write whose reader had gone. */
    private volatile boolean readerGone;
    private boolean endsLine = true;
    /** Whether the line read last was longer than LONGEST; one line is read at a time. */
    private volatile boolean cut;

    /** Where the file's lines start: its offset when the session began. */
    private final long startOffset;
    /** The typed lines, null without an input. */
    private final LineReader lines;

    private PipedConsole(Wire wire, SessionPictures pictures, InputStream in, FileChannel file,
            long offset, OutputStream out, String failure) {
        this.wire = wire;
        this.pictures = pictures;
        this.in = in;
        this.file = file;
        this.out = out;
        this.failure = failure;
        startOffset = offset;
        if (in == null) {
            lines = null;
        } else if (file != null) {
            lines = new LineReader(new FileBlocks(file, offset), BLOCK, LONGEST);
        } else {
            lines = new LineReader(new PipeBytes(in), BLOCK, LONGEST);
            // A pipe or socket cannot give back what was read past a line's end.
            lines.oneByteAtATime(true);
            lines.onLongLine(new Runnable() {
                @Override
                public void run() {
                    // Byte by byte, a long line takes about a second per megabyte: blocks
                    // are read when nobody else can read what is left of the input.
                    if (!Handover.inputShared()) {
                        lines.oneByteAtATime(false);
                    }
                }
            });
        }
        if (failure != null) {
            wire.warn(failure);
        }
    }

    /** A file read at explicit offsets, which leaves the file's own offset alone. */
    private static final class FileBlocks implements LineReader.Source {
        private final FileChannel file;
        private long position;

        FileBlocks(FileChannel file, long position) {
            this.file = file;
            this.position = position;
        }

        @Override
        public int read(byte[] into, int offset, int length) throws IOException {
            int n = file.read(ByteBuffer.wrap(into, offset, length), position);
            if (n > 0) {
                position += n;
            }
            return n;
        }
    }

    private static final class PipeBytes implements LineReader.Source {
        private final InputStream in;

        PipeBytes(InputStream in) {
            this.in = in;
        }

        @Override
        public int read(byte[] into, int offset, int length) throws IOException {
            return in.read(into, offset, length);
        }
    }

    /**
     * The console over the handed-on descriptors, warning on the wire, with the windows'
     * pictures to write at the end; one that cannot use the descriptors has failed.
     */
    public static PipedConsole open(Wire wire, SessionPictures pictures) {
        FileInputStream in;
        OutputStream out;
        try {
            in = new FileInputStream(Handover.descriptor(Handover.IN));
            out = new BufferedOutputStream(
                    new FileOutputStream(Handover.descriptor(Handover.OUT)), 1 << 14);
        } catch (IOException e) {
            return new PipedConsole(wire, pictures, null, null, 0, null,
                    "cannot use the program's standard input and output: " + e.getMessage());
        }
        FileChannel channel = in.getChannel();
        long offset;
        try {
            offset = channel.position();
        } catch (IOException e) {
            // A pipe or a socket: no offset to go back to.
            return new PipedConsole(wire, pictures, in, null, 0, out, null);
        }
        return new PipedConsole(wire, pictures, in, channel, offset, out, null);
    }

    @Override
    public String failure() {
        return failure;
    }

    @Override
    public int failureStatus() {
        return readerGone ? READER_GONE : 1;
    }

    /** Notes the failure unless one came first; false when one did. */
    private boolean fail(String message) {
        assert locks.mayTake(this);
        synchronized (this) {
            if (failure != null) {
                return false;
            }
            failure = message;
            wire.warn(message);
            return true;
        }
    }

    @Override
    protected void show(String text) {
        assert locks.mayTake(this);
        synchronized (this) {
            write(text);
        }
    }

    @Override
    protected void showTyped(String line) {
        // Only scripted lines are shown this way; a piped console has no script.
    }

    @Override
    public boolean lineReady() {
        // A file gives its next line (or its end) without waiting for anyone.
        return file != null || failure != null || !typed.isEmpty();
    }

    @Override
    protected byte[] nextTyped() throws InterruptedException {
        // The program is ready for its commands: the session picture may be drawn from now on.
        pictures.startDrawing();
        flush();
        if (failure != null) {
            return null;
        }
        byte[] line;
        if (file != null) {
            line = nextFromFile();
        } else {
            startReader();
            asked.release();
            line = super.nextTyped();
        }
        if (line != null && failure == null) {
            assert locks.mayTake(this);
            synchronized (this) {
                if (cut) {
                    // What was handed on, and an ellipsis for the rest.
                    write(Text.forConsole(wholeCharacters(line)) + Text.ELLIPSIS + "\n");
                } else {
                    write(Text.forConsole(line) + "\n");
                }
            }
        }
        return failure == null ? line : null;
    }

    /**
     * The session is over: a line end unless the text ends with one, then a blank line and
     * the picture of each open window. Called with the model locked.
     */
    @Override
    public void end() {
        assert locks.mayTake(this);
        synchronized (this) {
            if (!endsLine) {
                write("\n");
            }
            write(pictures.ofWindows());
        }
        flush();
    }

    /** Writes out whatever is still held. */
    void flush() {
        assert locks.mayTake(this);
        synchronized (this) {
            if (out == null || broken) {
                return;
            }
            try {
                out.flush();
            } catch (IOException e) {
                failedWriting(e);
            }
        }
    }

    private void write(String text) {
        if (out == null || broken || text.isEmpty()) {
            return;
        }
        try {
            out.write(text.getBytes(StandardCharsets.UTF_8));
            endsLine = text.charAt(text.length() - 1) == '\n';
        } catch (IOException e) {
            failedWriting(e);
        }
    }

    private void failedWriting(IOException e) {
        broken = true;
        boolean gone = readerHasGone(e);
        if (fail("cannot write the session to standard output: " + e.getMessage())) {
            readerGone = gone;
        }
    }

    /**
     * Whether the failed write met a pipe or socket without reader (EPIPE). The JDK gives no
     * error number, only the system's text for it, in the user's language; so the text is
     * compared with that of the same failure met on purpose: a write to a pipe of this process
     * whose reading end is closed.
     */
    static boolean readerHasGone(IOException e) {
        String text = e.getMessage();
        return text != null && text.equals(brokenPipeText());
    }

    private static String brokenPipeText() {
        try {
            Pipe pipe = Pipe.open();
            pipe.source().close();
            try (Pipe.SinkChannel sink = pipe.sink()) {
                sink.write(ByteBuffer.allocate(1));
            }
            return null;
        } catch (IOException e) {
            return e.getMessage();
        }
    }

    private void failedReading(IOException e) {
        fail("cannot read the typed lines from standard input: " + e.getMessage());
    }

    /** The next line of the file, its offset left right after it; null at its end. */
    private byte[] nextFromFile() {
        try {
            byte[] l = lines.next();
            cut = lines.cut();
            file.position(startOffset + lines.consumed());
            return l;
        } catch (IOException e) {
            failedReading(e);
            return null;
        }
    }

    /** Reads one line from a pipe or a socket each time the program asks for one. */
    private void startReader() {
        if (!readerStarted.compareAndSet(false, true)) {
            return;
        }
        Thread t = new Thread("piped input") {
            @Override
            public void run() {
                try {
                    while (true) {
                        asked.acquire();
                        byte[] l = lines.next();
                        if (l == null) {
                            break;
                        }
                        cut = lines.cut();
                        typed.add(l);
                    }
                } catch (IOException e) {
                    failedReading(e);
                } catch (InterruptedException e) {
                    // The back end is ending.
                }
                typed.add(END);
            }
        };
        t.setDaemon(true);
        t.start();
    }

    /** A cut line without the start of a character that the cut split. */
    private static byte[] wholeCharacters(byte[] l) {
        int n = l.length;
        for (int back = 1; back <= 3 && n - back >= 0; back++) {
            int b = l[n - back] & 0xFF;
            if (b < 0x80) {
                break;
            }
            if (b >= 0xC0) {
                // A lead byte: its sequence is whole if it has all its continuation bytes.
                int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
                if (length > back) {
                    n -= back;
                }
                break;
            }
        }
        return java.util.Arrays.copyOf(l, n);
    }
}
