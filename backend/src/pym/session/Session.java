package pym.session;

import java.awt.image.BufferedImage;
import java.io.InputStream;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import pym.console.Console;
import pym.desktop.Desktop;
import pym.model.Model;
import pym.model.Picture;
import pym.model.Win;
import pym.picture.OffscreenPicture;
import pym.picture.SessionPicture;
import pym.picture.SessionPictures;
import pym.terminal.TerminalScreen;
import pym.wire.Dispatcher;
import pym.wire.EventHub;
import pym.wire.Failure;
import pym.wire.LockOrder;
import pym.wire.Wire;

/**
 * One session of the back end: everything the program's requests create and use (the model,
 * the windows' pictures, the console, timers, sounds, interactors, the events held), the wire
 * that answers them, and its end (SessionEnd). Main builds one; a test may build several in
 * one process, each with its own wire, since nothing here is shared between sessions but the
 * caches of fonts and colours. The threads that work for a session, and the locks they take,
 * are those of the back end's README (Threads).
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
    private final SessionEnd end;
    private volatile Console console;
    private volatile TerminalScreen screen;
    private volatile SessionPictures sessionPictures;
    private final Map<Win, OffscreenPicture> offscreen = new ConcurrentHashMap<>();
    private volatile boolean inputEnded;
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
        locks = new LockOrder();
        events = new EventHub(wire, locks);
        desktop = new Desktop(model, events, wire, new LastWindow());
        timers = new Timers(events, locks);
        interactors = new Interactors(this);
        dispatcher = new Dispatcher<>(this, Catalogue.TABLE, model.lock, wire, new Ends(), locks);
        locks.add(LockOrder.Rank.MODEL, model.lock);
        end = new SessionEnd(this, transcript, snapshots, ending);
        locks.add(LockOrder.Rank.QUEUE, dispatcher.queueLock());
        locks.add(LockOrder.Rank.TIMERS, timers.lock);
        locks.add(LockOrder.Rank.EVENTS, events);
        wire.useLockOrder(locks);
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
            end.exit();
        }
    }

    /** The console typed lines come from and printed text goes to. Set before any request. */
    public void useConsole(Console c) {
        c.useLockOrder(locks);
        console = c;
        if (end.writesTranscript()) {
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

    /**
     * Makes a window: its pictures (its pixels, and those the terminal's screen and the plain
     * pictures keep of it, when there are such), and its frame when windows are shown.
     */
    Win newWindow(String id, int width, int height, String topId) {
        OffscreenPicture pixels = new OffscreenPicture(width, height,
                desktop.windowsShown() || paintedAsDrawn);
        List<Picture> pictures = new ArrayList<>(3);
        pictures.add(pixels);
        TerminalScreen s = screen;
        TerminalScreen.Drawn onScreen = s == null ? null : s.pictureFor(width, height);
        if (onScreen != null) {
            pictures.add(onScreen);
        }
        SessionPictures p = sessionPictures;
        SessionPicture plain = p == null ? null : p.picture(width, height);
        if (plain != null) {
            pictures.add(plain);
        }
        Win win = new Win(id, model.created.size() + 1, width, height, topId,
                pictures.toArray(new Picture[0]));
        if (plain != null) {
            p.add(win, plain);
        }
        if (onScreen != null) {
            s.add(win, onScreen);
        }
        offscreen.put(win, pixels);
        model.windows.put(id, win);
        model.created.add(win);
        desktop.open(win, pixels);
        return win;
    }

    /** Each window's picture with its top compound, in creation order (for the snapshots). */
    List<BufferedImage> windowPictures() {
        List<BufferedImage> out = new ArrayList<>();
        for (Win w : model.created) {
            out.add(offscreen.get(w).composite(model.objects.get(w.topId)));
        }
        return out;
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

    /** The user closed the last window, or typing ended: see SessionEnd.lastWindowClosed. */
    public void lastWindowClosed() {
        end.lastWindowClosed();
    }

    /** GWindow.exitGraphics: the session ends and so does the process (SessionEnd.exit). */
    void exit() {
        end.exit();
    }

    /** Writes what the session leaves behind, once (SessionEnd.finish); the process goes on. */
    public void finish() {
        end.finish();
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
