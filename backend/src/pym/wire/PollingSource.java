package pym.wire;

import java.io.IOException;
import java.io.InputStream;

/**
 * The request pipe as a line source that, before it blocks, looks for a while whether the next
 * bytes have come. The program sends its next request within microseconds of a reply; waking
 * a thread that sleeps in a read costs more than that, on a virtual machine several times
 * more, and the program pays for it in every round trip. So when nothing is there, the reader
 * asks again (available(), which does not block) for up to spinNanos before it reads and
 * sleeps. A single processor gains nothing by it (the program cannot run meanwhile): there it
 * reads at once.
 */
final class PollingSource implements LineReader.Source {
    /** How long to look before sleeping: a few round trips of the program. */
    static final long SPIN_NANOS = 100_000;

    private final InputStream in;
    private final long spinNanos;
    private boolean pollable = true;

    /** Polls for up to spinNanos (0: never) before each read that would block. */
    PollingSource(InputStream in, long spinNanos) {
        this.in = in;
        this.spinNanos = spinNanos;
    }

    /** The request pipe as the back end reads it on this machine. */
    static PollingSource forRequests(InputStream in) {
        return new PollingSource(in, Runtime.getRuntime().availableProcessors() > 1 ? SPIN_NANOS : 0);
    }

    @Override
    public int read(byte[] into, int offset, int length) throws IOException {
        if (spinNanos > 0 && pollable) {
            try {
                long end = System.nanoTime() + spinNanos;
                while (in.available() == 0 && System.nanoTime() - end < 0) {
                    Thread.onSpinWait();
                }
            } catch (IOException e) {
                // A stream that cannot tell what is waiting is simply read.
                pollable = false;
            }
        }
        return in.read(into, offset, length);
    }
}
