package pym.test;

import java.io.IOException;
import java.io.InputStream;
import java.io.InterruptedIOException;
import java.io.OutputStream;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import org.jline.terminal.Attributes;
import org.jline.terminal.Size;
import org.jline.terminal.spi.Pty;

/**
 * A pseudo-terminal of the tests' own: its settings kept in memory, its size fixed, nothing
 * read from it or written to it. A change of its settings waits, while hold is set, until
 * hold is released (a slow stty); holding counts down as the first such change starts.
 */
public final class TestPty implements Pty {
    /** A guard against a hang, not a measure of speed. */
    private static final long GUARD_SECONDS = 30;

    private Attributes settings;
    private final Size size;
    public volatile CountDownLatch hold;
    public final CountDownLatch holding = new CountDownLatch(1);

    public TestPty(Attributes settings, int columns, int rows) {
        this.settings = new Attributes(settings);
        this.size = new Size(columns, rows);
    }

    @Override public InputStream getMasterInput() {
        return InputStream.nullInputStream();
    }
    @Override public OutputStream getMasterOutput() {
        return OutputStream.nullOutputStream();
    }
    @Override public InputStream getSlaveInput() {
        return InputStream.nullInputStream();
    }
    @Override public OutputStream getSlaveOutput() {
        return OutputStream.nullOutputStream();
    }
    @Override public synchronized Attributes getAttr() {
        return new Attributes(settings);
    }
    @Override public void setAttr(Attributes a) throws IOException {
        CountDownLatch h = hold;
        if (h != null) {
            holding.countDown();
            try {
                h.await(GUARD_SECONDS, TimeUnit.SECONDS);
            } catch (InterruptedException e) {
                throw new InterruptedIOException();
            }
        }
        synchronized (this) {
            settings = new Attributes(a);
        }
    }
    @Override public Size getSize() {
        return size;
    }
    @Override public void setSize(Size s) {}
    @Override public void close() {}
}
