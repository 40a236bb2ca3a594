package pym.session;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.concurrent.atomic.AtomicBoolean;
import pym.picture.Snapshots;
import pym.wire.LockOrder;
import pym.wire.Trace;

/**
 * The end of a session, however it comes: the user closed the last window (or typing ended),
 * the program asked for it (GWindow.exitGraphics), its requests ended, or the process is shut
 * down. Whichever comes first writes what the session leaves behind (the console's last
 * words, the transcript, the snapshots, the trace), once, and then the process ends the way
 * the session was given (Session.Ending).
 */
final class SessionEnd {
    /**
     * How long the program may take to end after the last window closed; a client that keeps
     * its end of the pipe open (a test's) is not waited for longer.
     */
    private static final long PROGRAM_GONE_MS = 3000;

    private final Session session;
    private final Session.Ending ending;
    private final Path transcript;
    private final Path snapshots;
    private final AtomicBoolean closing = new AtomicBoolean();
    /** Guards finished; taken after the model's lock (LockOrder.Rank.END). */
    private final Object finishing = new Object();
    private boolean finished;

    /** The transcript and the snapshots are written where given (null for none). */
    SessionEnd(Session session, Path transcript, Path snapshots, Session.Ending ending) {
        this.session = session;
        this.transcript = transcript;
        this.snapshots = snapshots;
        this.ending = ending;
        session.locks.add(LockOrder.Rank.END, finishing);
    }

    /** Whether a transcript is written at the end (the console keeps its text for it). */
    boolean writesTranscript() {
        return transcript != null;
    }

    /**
     * Tells the program that the last window has gone, then ends. The transcript and snapshots
     * are written first, so they are complete once the program has seen the event. A console
     * that has failed sends no event: the back end just ends, with its failure status (1, or
     * the piped console's for a reader that has gone), so that the program reports the failure
     * (the back end's last words say what it was).
     */
    void lastWindowClosed() {
        if (closing.getAndSet(true)) {
            return;
        }
        new LastWindow().start();
    }

    /**
     * Ends the session after the last window has gone. A class of its own, not a lambda: a
     * short session reaches this first, and linking a lambda would hold its end up.
     */
    private final class LastWindow extends Thread {
        LastWindow() {
            super("last window");
        }

        @Override
        public void run() {
            finish();
            if (consoleFailed()) {
                ending.halt(session.console().failureStatus());
                return;
            }
            session.events.sendNow("lastWindowClosed()");
            // The program ends on this event, but may still be writing the requests of what
            // it was doing when the window closed: they are read (and carried out) until it
            // has gone, so that none of its writes fails on a closed pipe.
            try {
                session.events.awaitInputEnd(PROGRAM_GONE_MS);
            } catch (InterruptedException e) {
                // Ends now.
            }
            ending.halt(0);
        }
    }

    /**
     * Writes the transcript and snapshots, then ends the process: with the console's failure
     * status when it has failed, which the program, waiting for this end, reports.
     */
    void exit() {
        finish();
        ending.halt(consoleFailed() ? session.console().failureStatus() : 0);
    }

    private boolean consoleFailed() {
        return session.console().failure() != null;
    }

    /** The end of the session: the console's last words, the transcript, snapshots, trace. */
    void finish() {
        Object modelLock = session.model.lock;
        assert session.locks.mayTake(modelLock);
        synchronized (modelLock) {
            assert session.locks.mayTake(finishing);
            synchronized (finishing) {
                if (finished) {
                    return;
                }
                finished = true;
                session.console().end();
                save();
                Trace trace = session.wire.trace();
                if (trace.on()) {
                    byte[] counts =
                            session.timers.pauseCounts().getBytes(StandardCharsets.UTF_8);
                    trace.note('=', counts, counts.length);
                }
                trace.save(session.wire);
            }
        }
    }

    private void save() {
        if (transcript != null) {
            try {
                Path part = transcript.resolveSibling(transcript.getFileName() + ".part");
                Files.write(part, session.console().transcript().getBytes(StandardCharsets.UTF_8));
                Files.move(part, transcript, StandardCopyOption.REPLACE_EXISTING,
                        StandardCopyOption.ATOMIC_MOVE);
            } catch (IOException e) {
                session.wire.warn("cannot write the transcript " + transcript + ": "
                        + e.getMessage());
            }
        }
        if (snapshots != null) {
            Snapshots.write(snapshots, session.windowPictures(), session.wire);
        }
    }
}
