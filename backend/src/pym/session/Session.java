package pym.session;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.atomic.AtomicBoolean;
import pym.console.Console;
import pym.desktop.Desktop;
import pym.model.Model;
import pym.model.Picture;
import pym.model.Win;
import pym.picture.OffscreenPicture;
import pym.picture.SessionPicture;
import pym.picture.SessionPictures;
import pym.picture.Snapshots;
import pym.terminal.TerminalScreen;
import pym.wire.Dispatcher;
import pym.wire.EventHub;
import pym.wire.Failure;
import pym.wire.LockOrder;
import pym.wire.Trace;
import pym.wire.Wire;

/**
 * One session of the back end: everything the program's requests create and use (the model,
 * the windows' pictures, the console, timers, sounds, interactors, the events held), the wire
 * that answers them and the end of it all. Main builds one; a test may build several in one
 * process, each with its own wire, since nothing here is shared between sessions but the
 * caches of fonts and colours.
 *
 * <p>The threads that work for a session: the reading thread (Dispatcher.readInput) and its
 * request thread; with a display, the event thread; "timers"; "session picture" for a piped
 * session; on a terminal "terminal picture", "terminal writer" and "line editing" (or, for a
 * plain or piped console, "terminal" and "piped input"); "last window" and the shutdown hook
 * "finish" at the end. See LockOrder for the locks they take.
 */
public final class Session {
    /** How the session ends the process; a test's session only notes it. */
    interface Ending {
        void halt(int status);
    }

    /** The process ends at once (the shutdown hooks do not run: finish has run already). */
    public static final Ending PROCESS = new Ending() {
        @Override
        public void halt(int status) {
            Runtime.getRuntime().halt(status);
        }
    };

    /**
     * How long the program may take to end after the last window closed; a client that keeps
     * its end of the pipe open (a test's) is not waited for longer.
     */
    private static final long PROGRAM_GONE_MS = 3000;

    final String programName;
    public final Wire wire;
    public final LockOrder locks;
    public final Model model = new Model();
    final EventHub events;
    public final Desktop desktop;
    public final Timers timers;
    final Sounds sounds = new Sounds();
    final IdleCollection idle = new IdleCollection();
    final Interactors interactors;
    final Dispatcher<Session> dispatcher;
    private final Ending ending;
    private final Path transcript;
    private final Path snapshots;
    private volatile Console console;
    private volatile TerminalScreen screen;
    private volatile SessionPictures sessionPictures;
    private final Map<Win, OffscreenPicture> offscreen = new ConcurrentHashMap<>();
    private volatile boolean inputEnded;
    private final AtomicBoolean closing = new AtomicBoolean();
    /** Guards finished; taken after the model's lock. */
    private final Object finishing = new Object();
    private boolean finished;
    private volatile boolean warmsUp;
    private volatile boolean paintedAsDrawn;
    private volatile PauseRecord pauseRecord;

    /**
     * A session of the program of that name answering on the wire; at its end the transcript
     * and the snapshots are written where given (null for none).
     */
    public Session(String programName, Wire wire, Path transcript, Path snapshots, Ending ending) {
        this.programName = programName;
        this.wire = wire;
        this.transcript = transcript;
        this.snapshots = snapshots;
        this.ending = ending;
        locks = new LockOrder();
        events = new EventHub(wire, locks);
        desktop = new Desktop(model, events, wire, new LastWindow());
        timers = new Timers(events, locks);
        interactors = new Interactors(this);
        dispatcher = new Dispatcher<>(this, Catalogue.TABLE, model.lock, wire, new Ends(), locks);
        locks.add(LockOrder.Rank.MODEL, model.lock);
        locks.add(LockOrder.Rank.END, finishing);
        locks.add(LockOrder.Rank.QUEUE, dispatcher.queueLock());
        locks.add(LockOrder.Rank.TIMERS, timers.lock);
        locks.add(LockOrder.Rank.EVENTS, events);
        locks.add(LockOrder.Rank.WIRE, wire.lock());
        console = new NoConsole();
    }

    /** Runs lastWindowClosed; a class of its own, since the start path creates no lambda. */
    private final class LastWindow implements Runnable {
        @Override
        public void run() {
            lastWindowClosed();
        }
    }

    private final class Ends implements Dispatcher.Ends {
        @Override
        public void inputEnded() {
            markInputEnded();
        }

        @Override
        public void exit() {
            Session.this.exit();
        }
    }

    /** The console typed lines come from and printed text goes to. Set before any request. */
    public void useConsole(Console c) {
        console = c;
        if (transcript != null) {
            c.keepShown();
        }
    }

    Console console() {
        return console;
    }

    /** From now on new windows are drawn on the terminal's screen too. */
    public void useScreen(TerminalScreen s) {
        screen = s;
    }

    /** From now on new windows keep a plain picture for the end of the session. */
    public void useSessionPictures(SessionPictures p) {
        sessionPictures = p;
    }

    SessionPictures sessionPictures() {
        return sessionPictures;
    }

    /** The program's first prompt starts the warm-up of the request path. */
    public void warmUpAtFirstPrompt() {
        warmsUp = true;
    }

    /** Called when the program asks for a typed line. */
    void promptAsked() {
        if (warmsUp) {
            Warmup.start(desktop.windowsShown());
        }
    }

    /** From now on new windows' pictures are painted as drawn even without a screen. */
    void paintPicturesAsDrawn(boolean on) {
        paintedAsDrawn = on;
    }

    /** Reads the requests from the input until it ends, then ends the session. */
    public void run(InputStream requests) {
        dispatcher.readInput(requests);
    }

    /** Makes a window: its pictures, and its frame when windows are shown. */
    Win newWindow(String id, int width, int height, String topId) {
        OffscreenPicture pixels = new OffscreenPicture(width, height,
                desktop.windowsShown() || paintedAsDrawn);
        List<Picture> pictures = new ArrayList<>(3);
        pictures.add(pixels);
        TerminalScreen s = screen;
        TerminalScreen.Drawn onScreen = null;
        if (s != null) {
            onScreen = s.pictureFor(width, height);
            pictures.add(onScreen);
        }
        SessionPictures p = sessionPictures;
        Win win;
        if (p != null) {
            SessionPicture plain = p.picture(width, height);
            pictures.add(plain);
            win = new Win(id, model.created.size() + 1, width, height, topId,
                    pictures.toArray(new Picture[0]));
            p.add(win, plain);
        } else {
            win = new Win(id, model.created.size() + 1, width, height, topId,
                    pictures.toArray(new Picture[0]));
        }
        if (s != null) {
            s.add(win, onScreen);
        }
        offscreen.put(win, pixels);
        model.windows.put(id, win);
        model.created.add(win);
        desktop.open(win, pixels);
        return win;
    }

    /** A window closed or gone: the terminal's screen no longer shows it. */
    void windowGone() {
        TerminalScreen s = screen;
        if (s != null) {
            s.changed();
        }
    }

    /**
     * Makes every change visible before returning (a pause lets the user see it): on the
     * terminal, written to it before the deadline (System.nanoTime()) unless it is slower;
     * then, when pauses are recorded, records what the screen shows.
     */
    void showPending(long deadline) {
        PauseRecord r = pauseRecord;
        TerminalScreen s = screen;
        byte[] written = null;
        if (s != null) {
            // A pause being recorded waits for the terminal however long it takes (an hour),
            // so that the record shows what the screen was sent, not how busy the machine was.
            s.showNow(r == null ? deadline : System.nanoTime() + 3_600_000_000_000L);
            written = r == null ? null : s.takeWritten();
        }
        try {
            List<BufferedImage> shown = desktop.showPending(r != null);
            if (r != null) {
                r.take(this, written, shown);
            }
        } catch (Failure e) {
            wire.warn("cannot show the windows' changes: " + e.getMessage());
        }
    }

    /**
     * From now on each pause records what the screen shows as it begins (see PauseRecord).
     * Called once the console is chosen, before any request.
     */
    public void recordPauses(Path directory) {
        PauseRecord r = new PauseRecord(directory);
        r.watch(screen);
        pauseRecord = r;
    }

    void markInputEnded() {
        inputEnded = true;
        events.inputEnded();
        console.inputEnded();
    }

    boolean inputEnded() {
        return inputEnded;
    }

    /**
     * Tells the program that the last window has gone, then ends. The transcript and snapshots
     * are written first, so they are complete once the program has seen the event. A console
     * that has failed sends no event: the back end just ends, with its failure status (1, or
     * the piped console's for a reader that has gone), so that the program reports the failure
     * (the back end's last words say what it was).
     */
    public void lastWindowClosed() {
        if (closing.getAndSet(true)) {
            return;
        }
        Thread t = new Thread(() -> {
            finish();
            if (consoleFailed()) {
                ending.halt(console.failureStatus());
                return;
            }
            events.sendNow("lastWindowClosed()");
            // The program ends on this event, but may still be writing the requests of what
            // it was doing when the window closed: they are read (and carried out) until it
            // has gone, so that none of its writes fails on a closed pipe.
            try {
                events.awaitInputEnd(PROGRAM_GONE_MS);
            } catch (InterruptedException e) {
                // Ends now.
            }
            ending.halt(0);
        }, "last window");
        t.start();
    }

    /**
     * Writes the transcript and snapshots, then ends the process: with the console's failure
     * status when it has failed, which the program, waiting for this end, reports.
     */
    void exit() {
        finish();
        ending.halt(consoleFailed() ? console.failureStatus() : 0);
    }

    private boolean consoleFailed() {
        return console.failure() != null;
    }

    /** The end of the session: the console's last words, the transcript, snapshots, trace. */
    public void finish() {
        assert locks.mayTake(model.lock);
        synchronized (model.lock) {
            synchronized (finishing) {
                if (finished) {
                    return;
                }
                finished = true;
                console.end();
                save();
                Trace trace = wire.trace();
                if (trace.on()) {
                    byte[] counts = timers.pauseCounts().getBytes(StandardCharsets.UTF_8);
                    trace.note('=', counts, counts.length);
                }
                trace.save(wire);
            }
        }
    }

    private void save() {
        if (transcript != null) {
            try {
                Path part = transcript.resolveSibling(transcript.getFileName() + ".part");
                Files.write(part, console.transcript().getBytes(StandardCharsets.UTF_8));
                Files.move(part, transcript, StandardCopyOption.REPLACE_EXISTING,
                        StandardCopyOption.ATOMIC_MOVE);
            } catch (IOException e) {
                wire.warn("cannot write the transcript " + transcript + ": " + e.getMessage());
            }
        }
        if (snapshots != null) {
            writeSnapshots();
        }
    }

    /** Each window's picture with its top compound, as window-N.png in creation order. */
    private void writeSnapshots() {
        List<BufferedImage> pictures = new ArrayList<>();
        for (Win w : model.created) {
            pictures.add(offscreen.get(w).composite(model.objects.get(w.topId)));
        }
        Snapshots.write(snapshots, pictures, wire);
    }

    /** The console of a session without one: nothing is shown and nothing can be typed. */
    private static final class NoConsole extends Console {
        @Override
        protected void show(String text) {}

        @Override
        protected void showTyped(String line) {}

        @Override
        protected byte[] nextTyped() {
            return null;
        }
    }
}
