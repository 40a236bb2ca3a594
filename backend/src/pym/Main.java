package pym;

import java.awt.GraphicsEnvironment;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.net.InetSocketAddress;
import java.net.Socket;
import java.net.StandardProtocolFamily;
import java.net.UnixDomainSocketAddress;
import java.nio.channels.SocketChannel;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicBoolean;
import javax.imageio.ImageIO;

/**
 * The graphics back end. Started as "java -jar pym.jar NAME", it reads requests on standard
 * input and writes results and events on standard output until its input ends, the program
 * asks it to exit, or the user closes the last window.
 *
 * System properties: pym.headless=true (no windows even with a display), pym.script=FILE
 * (typed lines come from FILE; once they are used up, the user is taken to have closed the
 * last window), pym.transcript=FILE (the console text as shown, written at the end),
 * pym.snapshot=DIR (each window's picture as DIR/window-N.png, written at the end),
 * pym.trace=FILE (every line in and out with its time, for finding where time goes),
 * pym.terminal=true (on a terminal, the terminal is the front end even with a display) or
 * pym.terminal=false (on a terminal, never the full-screen picture: only line editing).
 *
 * <p>"java -jar pym.jar --list-requests" prints the name of every request the catalogue
 * defines, one a line; "--screenshot FILE.png" writes a picture of the whole screen.
 *
 * When the program hands on its own standard input and output (see Handover) and no script
 * is given, a pipe, file or socket there supplies the typed lines and the session text goes
 * to the program's standard output, followed by the windows' pictures as plain text; the
 * pictures are drawn off-screen and, since nobody sees them, pauses are answered at once.
 * Such a session whose output cannot be written or whose input cannot be read ends with
 * status 1 instead of 0, without the lastWindowClosed event, so that the program reports it.
 */
public final class Main {
    static String programName = "pym";
    static Console console;
    private static volatile boolean inputEnded;
    private static final AtomicBoolean closing = new AtomicBoolean();
    private static boolean finished;
    private static Path transcript;
    private static Path snapshots;

    private Main() {}

    public static void main(String[] args) {
        if (args.length > 0 && args[0].equals("--screenshot")) {
            Screenshot.main(java.util.Arrays.copyOfRange(args, 1, args.length));
            return;
        }
        if (args.length > 0 && args[0].equals("--list-requests")) {
            Catalogue.list(System.out);
            return;
        }
        if (args.length > 0 && !args[0].isEmpty()) {
            programName = args[0];
        }
        Path script = path("pym.script");
        // Typed lines from the program's standard input, unless a script supplies them.
        Handover.Input input = script == null ? Handover.input() : Handover.Input.NONE;
        // pym.terminal=true: the terminal is the front end even with a display; false: never
        // the full-screen picture, only line editing.
        String terminalChoice = System.getProperty("pym.terminal", "");
        boolean onTerminal = input == Handover.Input.TERMINAL;
        boolean headless = Boolean.getBoolean("pym.headless") || input == Handover.Input.PIPED
                || onTerminal && terminalChoice.equals("true")
                || !displayReachable(System.getenv("DISPLAY"));
        if (headless) {
            // Decided before anything touches the toolkit, which cannot change its mind later.
            System.setProperty("java.awt.headless", "true");
        }
        Fonts.warmUp();
        Thread.setDefaultUncaughtExceptionHandler(new Thread.UncaughtExceptionHandler() {
            @Override
            public void uncaughtException(Thread t, Throwable e) {
                Wire.warn("unexpected failure in " + t.getName() + ": " + e);
            }
        });
        transcript = path("pym.transcript");
        snapshots = path("pym.snapshot");
        Catalogue.install();
        if (!headless && !GraphicsEnvironment.isHeadless()) {
            try {
                console = SwingConsole.open(programName);
                Gui.windowsShown = true;
            } catch (Throwable e) {
                Wire.warn("no windows can be shown (" + e + "); running without them");
                Gui.windowsShown = false;
            }
        }
        if (console == null && input == Handover.Input.PIPED) {
            console = PipedConsole.open();
            SessionPicture.want();
            Timers.answerPausesAtOnce();
        }
        if (console == null && onTerminal) {
            console = terminalConsole(!terminalChoice.equals("false"));
        }
        if (console == null) {
            console = new TerminalConsole();
        }
        if (transcript != null) {
            console.keepShown();
        }
        if (script != null) {
            try {
                console.useScript(script);
            } catch (IOException e) {
                Wire.warn("cannot read the script " + script + ": " + e.getMessage());
                console.useNoScript();
            }
        }
        Runtime.getRuntime().addShutdownHook(new Thread("finish") {
            @Override
            public void run() {
                finish();
            }
        });
        Dispatcher.readInput();
    }

    /**
     * The console on the program's terminal, with line editing and, when wanted, the
     * full-screen picture (while the terminal is large enough); null when the terminal cannot
     * edit lines (TERM unset or "dumb"), which leaves the plain line console.
     */
    private static Console terminalConsole(boolean picture) {
        Tty tty = Tty.open();
        if (tty == null) {
            return null;
        }
        TerminalScreen screen = picture ? TerminalScreen.start(tty) : null;
        return new TerminalConsole(tty, screen);
    }

    /**
     * Whether an X server answers at the display named by DISPLAY (":0", ":1.0",
     * "host:0"), tried before the toolkit starts, since a toolkit that fails to reach its
     * display cannot fall back to drawing off-screen.
     */
    static boolean displayReachable(String display) {
        if (display == null || display.isEmpty()) {
            return false;
        }
        int colon = display.lastIndexOf(':');
        if (colon < 0) {
            return false;
        }
        String host = display.substring(0, colon);
        String rest = display.substring(colon + 1);
        int dot = rest.indexOf('.');
        String number = dot < 0 ? rest : rest.substring(0, dot);
        int n;
        try {
            n = Integer.parseInt(number);
        } catch (NumberFormatException e) {
            return false;
        }
        try {
            if (host.isEmpty() || host.equals("unix")) {
                Path socket = Paths.get("/tmp/.X11-unix/X" + n);
                try (SocketChannel ch = SocketChannel.open(StandardProtocolFamily.UNIX)) {
                    ch.connect(UnixDomainSocketAddress.of(socket));
                    return true;
                } catch (IOException e) {
                    if (host.equals("unix")) {
                        return false;
                    }
                    host = "localhost";
                }
            }
            try (Socket s = new Socket()) {
                s.connect(new InetSocketAddress(host, 6000 + n), 1000);
                return true;
            }
        } catch (IOException | RuntimeException e) {
            return false;
        }
    }

    private static Path path(String property) {
        String v = System.getProperty(property);
        return v == null || v.isEmpty() ? null : Paths.get(v);
    }

    static void markInputEnded() {
        inputEnded = true;
        EventHub.wake();
    }

    static boolean inputEnded() {
        return inputEnded;
    }

    /**
     * Tells the program that the last window has gone, then ends. The transcript and snapshots
     * are written first, so they are complete once the program has seen the event. A console
     * that has failed sends no event: the back end just ends, with status 1, so that the
     * program reports the failure (the back end's last words say what it was).
     */
    static void lastWindowClosed() {
        if (closing.getAndSet(true)) {
            return;
        }
        Thread t = new Thread(() -> {
            finish();
            if (consoleFailed()) {
                Runtime.getRuntime().halt(1);
            }
            EventHub.sendNow("lastWindowClosed()");
            // The program ends on this event, but may still be writing the requests of what
            // it was doing when the window closed: they are read (and carried out) until it
            // has gone, so that none of its writes fails on a closed pipe.
            awaitInputEnd(PROGRAM_GONE_MS);
            Runtime.getRuntime().halt(0);
        }, "last window");
        t.start();
    }

    /**
     * How long the program may take to end after the last window closed; a client that keeps
     * its end of the pipe open (a test's) is not waited for longer.
     */
    private static final long PROGRAM_GONE_MS = 3000;

    private static void awaitInputEnd(long ms) {
        long end = System.nanoTime() + ms * 1000000L;
        synchronized (EventHub.class) {
            long left;
            while (!inputEnded && (left = (end - System.nanoTime()) / 1000000L) > 0) {
                try {
                    EventHub.class.wait(left);
                } catch (InterruptedException e) {
                    return;
                }
            }
        }
    }

    /**
     * Writes the transcript and snapshots, then ends the process: with status 1 when the
     * console has failed, which the program, waiting for this end, reports.
     */
    static void exit() {
        finish();
        Runtime.getRuntime().halt(consoleFailed() ? 1 : 0);
    }

    private static boolean consoleFailed() {
        return console != null && console.failure() != null;
    }

    private static void finish() {
        // Same lock order as the requests: the model first.
        synchronized (Model.LOCK) {
            synchronized (Main.class) {
                if (!finished) {
                    finished = true;
                    if (console != null) {
                        console.end();
                    }
                    save();
                    if (Trace.ON) {
                        byte[] counts = Timers.pauseCounts().getBytes(StandardCharsets.UTF_8);
                        Trace.note('=', counts, counts.length);
                    }
                    Trace.save();
                }
            }
        }
    }

    private static void save() {
        if (transcript != null && console != null) {
            try {
                Path part = transcript.resolveSibling(transcript.getFileName() + ".part");
                Files.write(part, console.transcript().getBytes(StandardCharsets.UTF_8));
                Files.move(part, transcript, StandardCopyOption.REPLACE_EXISTING,
                        StandardCopyOption.ATOMIC_MOVE);
            } catch (IOException e) {
                Wire.warn("cannot write the transcript " + transcript + ": " + e.getMessage());
            }
        }
        if (snapshots != null) {
            writeSnapshots();
        }
    }

    private static void writeSnapshots() {
        List<BufferedImage> pictures = new ArrayList<>();
        for (Win w : Model.CREATED) {
            pictures.add(w.composite(Model.OBJECTS.get(w.topId)));
        }
        File dir = snapshots.toFile();
        dir.mkdirs();
        for (int i = 0; i < pictures.size(); i++) {
            File f = new File(dir, "window-" + (i + 1) + ".png");
            File part = new File(dir, "window-" + (i + 1) + ".png.part");
            try {
                // Written aside and renamed, so that a reader never sees half a picture.
                if (!ImageIO.write(pictures.get(i), "png", part)) {
                    throw new IOException("no PNG writer");
                }
                Files.move(part.toPath(), f.toPath(), StandardCopyOption.REPLACE_EXISTING,
                        StandardCopyOption.ATOMIC_MOVE);
            } catch (IOException e) {
                Wire.warn("cannot write the snapshot " + f + ": " + e.getMessage());
            }
        }
    }
}
