package pym.wire;

import java.io.IOException;
import java.io.InputStream;

/**
 * The request pipe as a line source that, before it blocks, looks for a while whether the next
 * bytes have come. The program sends its next request within microseconds of a reply; waking
 * a thread that sleeps in a read costs more than that, on a virtual machine several times
 * more, and the program pays for it in every round trip. So when nothing is there, the reader
 * asks again (available(), which does not block) for up to spinNanos before it reads and
 * sleeps, and lets any other thread that is ready to run on its processor go first each time:
 * that thread may be the program it waits for. Only where the back end's processors leave one
 * for it (Processors): on one, the program cannot run meanwhile, and on two, the processor
 * looked on is one that the back end's own threads need. There it reads at once.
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

    /** How long the reader looks before it sleeps where the back end may use that many processors. */
    static long spinNanosFor(int processors) {
        return Processors.spareOn(processors) ? SPIN_NANOS : 0;
    }

    /** The request pipe as the back end reads it here: judged by the processors it may run on. */
    static PollingSource forRequests(InputStream in) {
        return new PollingSource(in, spinNanosFor(Runtime.getRuntime().availableProcessors()));
    }

    /** How long this source looks before it sleeps in a read. */
    long spinNanos() {
        return spinNanos;
    }

    @Override
    public int read(byte[] into, int offset, int length) throws IOException {
        if (spinNanos > 0 && pollable) {
            try {
                long end = System.nanoTime() + spinNanos;
                while (in.available() == 0 && System.nanoTime() - end < 0) {
                    Thread.yield();
                }
            } catch (IOException e) {
                // A stream that cannot tell what is waiting is simply read.
                pollable = false;
            }
        }
        return in.read(into, offset, length);
    }
}
