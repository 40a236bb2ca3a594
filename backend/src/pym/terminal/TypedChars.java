package pym.terminal;

import java.io.IOException;
import java.io.InterruptedIOException;
import java.io.Reader;
import org.jline.utils.NonBlockingReader;

/**
 * The characters typed on the terminal, on their way from the reading of keys to the line
 * reader: the terminal hands on each byte once its signal keys are handled (add), and the line
 * reader reads characters from here, decoded from UTF-8.
 *
 * <p>It takes the place of JLine's own reader, which hands every character over from a thread
 * of its own through a pipe of a kilobyte: a paste of thousands of characters cost seconds
 * there, and while the line reader was busy the pipe was full and no key behind the paste,
 * Ctrl-C included, was seen. Here a read takes a character that is there at once, waits only
 * when there is none, and the keys are taken in as they come, however many wait.
 *
 * <p>A read ends with InterruptedIOException when the reading thread is interrupted (the line
 * reader's Ctrl-C), even while characters are waiting, so that Ctrl-C in the middle of a long
 * paste is answered at once.
 */
final class TypedChars extends NonBlockingReader {
    private char[] queue = new char[256];
    private int head;
    private int size;
    private boolean closed;
    /** A UTF-8 sequence under way: the code point so far and the bytes still to come. */
    private int partial;
    private int missing;

    TypedChars() {
        super("typed characters", Reader.nullReader());
    }

    /** A byte typed (after the terminal's handling of signal keys and line ends). */
    synchronized void add(int b) {
        b &= 0xFF;
        if (missing > 0) {
            if ((b & 0xC0) == 0x80) {
                partial = partial << 6 | b & 0x3F;
                if (--missing == 0) {
                    put(partial);
                }
                return;
            }
            // A sequence cut short: its bytes stand for one unknown character.
            missing = 0;
            put(0xFFFD);
        }
        if (b < 0x80) {
            put(b);
        } else if ((b & 0xE0) == 0xC0) {
            partial = b & 0x1F;
            missing = 1;
        } else if ((b & 0xF0) == 0xE0) {
            partial = b & 0x0F;
            missing = 2;
        } else if ((b & 0xF8) == 0xF0) {
            partial = b & 0x07;
            missing = 3;
        } else {
            put(0xFFFD);
        }
    }

    private void put(int codePoint) {
        if (codePoint > Character.MAX_CODE_POINT
                || codePoint >= Character.MIN_SURROGATE && codePoint <= Character.MAX_SURROGATE) {
            codePoint = 0xFFFD;
        }
        if (Character.isBmpCodePoint(codePoint)) {
            putChar((char) codePoint);
        } else {
            putChar(Character.highSurrogate(codePoint));
            putChar(Character.lowSurrogate(codePoint));
        }
        notifyAll();
    }

    private void putChar(char c) {
        if (size == queue.length) {
            char[] bigger = new char[queue.length * 2];
            for (int i = 0; i < size; i++) {
                bigger[i] = queue[(head + i) % queue.length];
            }
            queue = bigger;
            head = 0;
        }
        queue[(head + size) % queue.length] = c;
        size++;
    }

    /** The next character, waiting for it as long as it takes; -1 once closed. */
    @Override
    public int read() throws IOException {
        return next(0, false);
    }

    /** The next character, waiting up to timeout ms (0: as long as it takes); READ_EXPIRED. */
    @Override
    public int read(long timeout) throws IOException {
        return next(timeout, false);
    }

    /** As read(timeout), but the character stays to be read. */
    @Override
    public int peek(long timeout) throws IOException {
        return next(timeout, true);
    }

    @Override
    public int read(char[] into, int offset, int length) throws IOException {
        if (length == 0) {
            return 0;
        }
        int c = read();
        if (c < 0) {
            return -1;
        }
        int n = 0;
        into[offset + n++] = (char) c;
        synchronized (this) {
            while (n < length && size > 0) {
                into[offset + n++] = take();
            }
        }
        return n;
    }

    @Override
    public synchronized boolean ready() {
        return size > 0;
    }

    /** The characters waiting now, all dropped. */
    @Override
    public synchronized void clear() {
        size = 0;
        head = 0;
    }

    @Override
    public synchronized void shutdown() {
        // No thread of its own to stop.
    }

    @Override
    public synchronized void close() {
        closed = true;
        notifyAll();
    }

    private char take() {
        char c = queue[head];
        head = (head + 1) % queue.length;
        size--;
        return c;
    }

    private synchronized int next(long timeout, boolean peek) throws IOException {
        if (Thread.interrupted()) {
            throw new InterruptedIOException();
        }
        long deadline = System.nanoTime() + timeout * 1_000_000;
        while (size == 0) {
            if (closed) {
                return -1;
            }
            long left = deadline - System.nanoTime();
            if (timeout > 0 && left <= 0) {
                return READ_EXPIRED;
            }
            try {
                wait(timeout > 0 ? Math.max(1, left / 1_000_000) : 0);
            } catch (InterruptedException e) {
                throw new InterruptedIOException();
            }
        }
        return peek ? queue[head] : take();
    }
}
