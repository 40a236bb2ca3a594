package pym;

import java.awt.GraphicsEnvironment;
import java.io.FileDescriptor;
import java.io.FileInputStream;
import java.io.IOException;
import java.net.InetSocketAddress;
import java.net.Socket;
import java.net.StandardProtocolFamily;
import java.net.UnixDomainSocketAddress;
import java.nio.channels.SocketChannel;
import java.nio.file.Path;
import java.nio.file.Paths;
import pym.console.Console;
import pym.console.Handover;
import pym.console.LineConsole;
import pym.console.PipedConsole;
import pym.console.SwingConsole;
import pym.console.TerminalConsole;
import pym.model.Fonts;
import pym.picture.SessionPictures;
import pym.session.Session;
import pym.terminal.SessionText;
import pym.terminal.TerminalScreen;
import pym.terminal.Tty;
import pym.wire.Processors;
import pym.wire.Trace;
import pym.wire.Wire;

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
 * pym.pauseshots=DIR (what the screen shows as each pause begins, see PauseRecord),
 * pym.terminal=true (on a terminal, the terminal is the front end even with a display) or
 * pym.terminal=false (on a terminal, never the full-screen picture: only line editing).
 *
 * <p>The command line carries the program's name and nothing else: whatever the name is, it
 * is never taken for an option (a name with blanks comes as several words, joined again). The
 * jar's tools have main classes of their own: ListRequests and Screenshot.
 *
 * When the program hands on its own standard input and output (see Handover) and no script
 * is given, a pipe, file or socket there supplies the typed lines and the session text goes
 * to the program's standard output, followed by the windows' pictures as plain text; the
 * pictures are drawn off-screen and, since nobody sees them, pauses are answered at once.
 * Such a session whose output cannot be written or whose input cannot be read ends with
 * status 1 instead of 0, without the lastWindowClosed event, so that the program reports it.
 */
public final class Main {
    private Main() {}

    public static void main(String[] args) {
        String joined = String.join(" ", args);
        String programName = joined.isEmpty() ? "pym" : joined;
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
        Wire wire = Wire.standard(new Trace(path("pym.trace")));
        Thread.setDefaultUncaughtExceptionHandler(new Thread.UncaughtExceptionHandler() {
            @Override
            public void uncaughtException(Thread t, Throwable e) {
                wire.warn("unexpected failure in " + t.getName() + ": " + e);
            }
        });
        Session session = new Session(programName, wire, path("pym.transcript"),
                path("pym.snapshot"), Session.PROCESS);
        // A piped session's commands come at once: on few processors a warm-up would only
        // compete with them.
        if (input != Handover.Input.PIPED || Processors.spare()) {
            session.warmUpAtFirstPrompt();
        }
        Console console = null;
        if (!headless && !GraphicsEnvironment.isHeadless()) {
            try {
                SwingConsole swing = SwingConsole.open(programName, new LastWindow(session));
                session.desktop.showWindows(swing);
                console = swing;
            } catch (Throwable e) {
                wire.warn("no windows can be shown (" + e + "); running without them");
            }
        }
        if (console == null && input == Handover.Input.PIPED) {
            SessionPictures pictures = new SessionPictures();
            session.useSessionPictures(pictures);
            session.timers.answerPausesAtOnce();
            console = PipedConsole.open(wire, pictures);
        }
        if (console == null && onTerminal) {
            console = terminalConsole(session, !terminalChoice.equals("false"));
        }
        if (console == null) {
            console = new LineConsole();
        }
        session.useConsole(console);
        Path pauses = path("pym.pauseshots");
        if (pauses != null) {
            session.recordPauses(pauses);
        }
        if (script != null) {
            try {
                console.useScript(script);
            } catch (IOException e) {
                wire.warn("cannot read the script " + script + ": " + e.getMessage());
                console.useNoScript();
            }
        }
        Runtime.getRuntime().addShutdownHook(new Thread("finish") {
            @Override
            public void run() {
                session.finish();
            }
        });
        session.run(new FileInputStream(FileDescriptor.in));
    }

    /** The session's lastWindowClosed; a class of its own, since the start makes no lambda. */
    private static final class LastWindow implements Runnable {
        private final Session session;

        LastWindow(Session session) {
            this.session = session;
        }

        @Override
        public void run() {
            session.lastWindowClosed();
        }
    }

    /**
     * The console on the program's terminal, with line editing and, when wanted, the
     * full-screen picture (while the terminal is large enough); null when the terminal cannot
     * edit lines (TERM unset or "dumb"), which leaves the plain line console.
     */
    private static Console terminalConsole(Session session, boolean picture) {
        Tty tty = Tty.open(session.wire, session.locks);
        if (tty == null) {
            return null;
        }
        SessionText text = new SessionText(tty.lock, session.locks);
        TerminalScreen screen = picture ? TerminalScreen.start(tty, session.model, session.locks, text) : null;
        if (screen != null) {
            session.useScreen(screen);
        }
        return new TerminalConsole(tty, screen, text, new LastWindow(session));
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

}
