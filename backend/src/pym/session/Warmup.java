package pym.session;

import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.atomic.AtomicBoolean;
import pym.wire.Trace;
import pym.wire.Wire;

/**
 * Runs the request path from the program's first prompt on (the start itself is quicker
 * without it), on a thread of its own: the lines the program sends for a window and for a
 * flashed cell, carried out by a session of its own whose replies go nowhere, so that the
 * virtual machine has compiled that code before the program's first cells need it. Nothing of
 * the program's session is touched; only the caches of fonts and their metrics, which hold
 * the same values whoever fills them, are shared.
 *
 * <p>The lines are the program's own, copied from the recording of a whole session in the
 * tests (tests/app/wire/whole_session.requests), which a test holds them to.
 */
public final class Warmup {
    /** The program's window, as it makes it. */
    static final String[] WINDOW = {
        "GCompound.create(\"#1\")",
        "GWindow.create(\"#2\", 1174, 540, \"#1\")",
    };

    /**
     * One command as the program carries it out: a number measured and its cell flashed,
     * paused, drawn again and shown, the next prompt printed; then a text too long for its
     * cell (quoted and escaped) measured and shortened with the program's ellipsis, and a
     * line of the program's printed.
     */
    static final String[] CELL = {
        "GLabel.create(\"#986\", \"5\")",
        "GLabel.setFont(\"#986\", \"Dialog-13\")",
        "GLabel.getGLabelSize(\"#986\")",
        "GLabel.getFontAscent(\"#986\")",
        "GLabel.getFontDescent(\"#986\")",
        "GLabel.getGLabelSize(\"#986\")",
        "GLabel.getFontAscent(\"#986\")",
        "GLabel.getFontDescent(\"#986\")",
        "GLabel.setFont(\"#986\", \"Courier-PLAIN-12\")",
        "GLabel.getGLabelSize(\"#986\")",
        "GLabel.getFontAscent(\"#986\")",
        "GLabel.getFontDescent(\"#986\")",
        "GObject.delete(\"#986\")",
        "GRect.create(\"#987\", 94, 13)",
        "GObject.setLocation(\"#987\", 23, 16)",
        "GObject.setFilled(\"#987\", true)",
        "GObject.setFillColor(\"#987\", \"#99FFFF\")",
        "GWindow.draw(\"#2\", \"#987\")",
        "GObject.delete(\"#987\")",
        "GRect.create(\"#988\", 94, 13)",
        "GObject.setLocation(\"#988\", 23, 16)",
        "GObject.setColor(\"#988\", \"#99FFFF\")",
        "GWindow.draw(\"#2\", \"#988\")",
        "GObject.delete(\"#988\")",
        "GLabel.create(\"#989\", \"5\")",
        "GLabel.setFont(\"#989\", \"Dialog-13\")",
        "GLabel.getGLabelSize(\"#989\")",
        "GLabel.getFontAscent(\"#989\")",
        "GLabel.getFontDescent(\"#989\")",
        "GLabel.getGLabelSize(\"#989\")",
        "GLabel.getFontAscent(\"#989\")",
        "GLabel.getFontDescent(\"#989\")",
        "GLabel.setFont(\"#989\", \"Courier-PLAIN-12\")",
        "GLabel.getGLabelSize(\"#989\")",
        "GLabel.getFontAscent(\"#989\")",
        "GLabel.getFontDescent(\"#989\")",
        "GObject.setColor(\"#989\", \"#FFFFFF\")",
        "GObject.setLocation(\"#989\", 108, 27)",
        "GWindow.draw(\"#2\", \"#989\")",
        "GObject.delete(\"#989\")",
        "GTimer.pause(10)",
        "GRect.create(\"#990\", 94, 13)",
        "GObject.setLocation(\"#990\", 23, 16)",
        "GObject.setFilled(\"#990\", true)",
        "GObject.setFillColor(\"#990\", \"#FFFFFF\")",
        "GWindow.draw(\"#2\", \"#990\")",
        "GObject.delete(\"#990\")",
        "GRect.create(\"#991\", 94, 13)",
        "GObject.setLocation(\"#991\", 23, 16)",
        "GObject.setColor(\"#991\", \"#FFFFFF\")",
        "GWindow.draw(\"#2\", \"#991\")",
        "GObject.delete(\"#991\")",
        "GLabel.create(\"#992\", \"5\")",
        "GLabel.setFont(\"#992\", \"Dialog-13\")",
        "GLabel.getGLabelSize(\"#992\")",
        "GLabel.getFontAscent(\"#992\")",
        "GLabel.getFontDescent(\"#992\")",
        "GLabel.getGLabelSize(\"#992\")",
        "GLabel.getFontAscent(\"#992\")",
        "GLabel.getFontDescent(\"#992\")",
        "GLabel.setFont(\"#992\", \"Courier-PLAIN-12\")",
        "GLabel.getGLabelSize(\"#992\")",
        "GLabel.getFontAscent(\"#992\")",
        "GLabel.getFontDescent(\"#992\")",
        "GObject.setColor(\"#992\", \"#000000\")",
        "GObject.setLocation(\"#992\", 108, 27)",
        "GWindow.draw(\"#2\", \"#992\")",
        "GObject.delete(\"#992\")",
        "GWindow.repaint(\"#2\")",
        "PYMConsole.print(\"Enter command: \")",
        "GLabel.create(\"#1007\", \"a long text, far wider than one cell: \\\\\\042quoted\\\\\\042 and more words\")",
        "GLabel.setFont(\"#1007\", \"Dialog-13\")",
        "GLabel.getGLabelSize(\"#1007\")",
        "GLabel.getFontAscent(\"#1007\")",
        "GLabel.getFontDescent(\"#1007\")",
        "GLabel.getGLabelSize(\"#1007\")",
        "GLabel.getFontAscent(\"#1007\")",
        "GLabel.getFontDescent(\"#1007\")",
        "GLabel.setFont(\"#1007\", \"Courier-PLAIN-12\")",
        "GLabel.getGLabelSize(\"#1007\")",
        "GLabel.getFontAscent(\"#1007\")",
        "GLabel.getFontDescent(\"#1007\")",
        "GLabel.setLabel(\"#1007\", \"a long text, far wider than one cell: \\\\\\042quoted\\\\\\042 and more words\\311\")",
        "GLabel.getGLabelSize(\"#1007\")",
        "GLabel.setLabel(\"#1007\", \"a long text, far wider than one cell: \\\\\\042quoted\\\\\\042 and more word\\311\")",
        "PYMConsole.print(\"Error in set command: expression would introduce a circular dependency.\")",
        "PYMConsole.println()",
    };

    /**
     * Enough rounds for the request path to be compiled; more only leave garbage behind, which
     * grows the back end's memory while the program's first commands run.
     */
    private static final int ROUNDS = 300;
    /** The warm-up gives up after this long, whatever is left. */
    private static final long LIMIT_NS = 1_500_000_000L;

    /** The end of the warm-up's session: nothing, the process goes on. */
    private static final Session.Ending STAYS = new Session.Ending() {
        @Override
        public void halt(int status) {}
    };

    private static final AtomicBoolean STARTED = new AtomicBoolean();
    private static volatile boolean running;

    private Warmup() {}

    /**
     * Starts the warm-up, once in the process; later calls do nothing. painted: the pictures
     * are painted as drawn, as a session with a screen paints them. Called when the program
     * first asks for a typed line: before that, the start's own loading of fonts and drawing
     * needs every processor it can get, and the warm-up would only compete with it.
     */
    static void start(boolean painted) {
        if (STARTED.getAndSet(true)) {
            return;
        }
        Thread t = new Thread("warm-up requests") {
            @Override
            public void run() {
                Warmup.run(painted);
            }
        };
        t.setDaemon(true);
        t.setPriority(Thread.MIN_PRIORITY);
        running = true;
        t.start();
    }

    /** Whether the warm-up has started and not yet finished. */
    static boolean running() {
        return running;
    }

    /** painted: the windows' pictures painted as drawn, as a session with a screen does. */
    private static void run(boolean painted) {
        Pauses.measureSleepOvershoot();
        try {
            OutputStream nowhere = OutputStream.nullOutputStream();
            Session s = new Session("warm-up", new Wire(nowhere, nowhere, new Trace(null)),
                    null, null, STAYS);
            s.timers.answerPausesAtOnce();
            s.paintPicturesAsDrawn(painted);
            send(s, WINDOW);
            long end = System.nanoTime() + LIMIT_NS;
            for (int round = 0; round < ROUNDS && System.nanoTime() < end; round++) {
                send(s, CELL);
            }
        } catch (RuntimeException | Error e) {
            // Only a head start: the same code is compiled anyway once the program uses it.
        } finally {
            running = false;
        }
    }

    private static void send(Session s, String[] lines) {
        for (String line : lines) {
            s.dispatcher.submit(line.getBytes(StandardCharsets.ISO_8859_1), System.nanoTime());
        }
    }
}
