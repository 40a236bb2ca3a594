package pym.session;

import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import pym.console.Console;
import pym.console.LineConsole;
import pym.model.Fonts;
import pym.wire.EventHub;
import pym.wire.Trace;
import pym.wire.Wire;

import static pym.test.Checks.check;
import static pym.test.Checks.failureHolding;
import static pym.test.Checks.failureOf;
import static pym.test.Checks.finish;

/**
 * Two sessions of the back end in one process, each with its own wire and console, sent the
 * same ids: what one is asked and does never shows in the other. Run as a program (with -ea,
 * so that the lock order is checked); prints each failed check and ends with status 1 when
 * there was one.
 */
final class SessionsTest {
    private SessionsTest() {}

    public static void main(String[] args) throws Exception {
        twoSessionsKeepTheirObjectsConsolesAndEndsApart();
        takingTheLocksOutOfOrderFails();
        finish();
    }

    /** A console whose typed lines are given by the test and whose text is kept. */
    private static final class TestConsole extends Console {
        final StringBuilder text = new StringBuilder();

        TestConsole(String... lines) {
            for (String l : lines) {
                typed.add(l.getBytes(StandardCharsets.UTF_8));
            }
        }

        @Override
        protected synchronized void show(String s) {
            text.append(s);
        }

        @Override
        protected void showTyped(String line) {}
    }

    /** A session on in-memory streams, whose end is only noted. */
    private static final class Probe {
        final ByteArrayOutputStream out = new ByteArrayOutputStream();
        final ByteArrayOutputStream err = new ByteArrayOutputStream();
        final TestConsole console;
        final List<Integer> halts = new ArrayList<>();
        final Session session;
        private int read;

        Probe(String name, boolean piped, String... typed) {
            session = new Session(name, new Wire(out, err, new Trace(null)), null, null,
                    status -> {
                        synchronized (halts) {
                            halts.add(status);
                        }
                    });
            if (piped) {
                session.timers.answerPausesAtOnce();
            }
            console = new TestConsole(typed);
            session.useConsole(console);
        }

        /** Sends request lines, one by one, as the reading thread would. */
        void send(String... lines) {
            for (String l : lines) {
                session.dispatcher.submit(l.getBytes(StandardCharsets.ISO_8859_1),
                        System.nanoTime());
            }
        }

        /** The reply lines written since the last call. */
        List<String> replies() {
            String all = out.toString(StandardCharsets.UTF_8);
            String fresh = all.substring(read);
            read = all.length();
            return fresh.isEmpty() ? List.of() : Arrays.asList(fresh.split("\n"));
        }
    }

    private static String size(String text) {
        int w = Fonts.metrics(Fonts.get("Courier-PLAIN-12")).stringWidth(text);
        java.awt.FontMetrics fm = Fonts.metrics(Fonts.get("Courier-PLAIN-12"));
        return "result:GDimension(" + w + ", " + (fm.getAscent() + fm.getDescent()) + ")";
    }

    private static void twoSessionsKeepTheirObjectsConsolesAndEndsApart() throws Exception {
        Probe a = new Probe("first", true, "typed in the first");
        Probe b = new Probe("second", false, "typed in the second");
        String[] window = {
            "GCompound.create(\"top\")",
            "GWindow.create(\"w\", 300, 100, \"top\")",
        };
        a.send(window);
        b.send(window);
        // The same id in both, each with its own text.
        a.send("GLabel.create(\"l\", \"short\")", "GLabel.setFont(\"l\", \"Courier-PLAIN-12\")");
        b.send("GLabel.create(\"l\", \"a much longer text\")",
                "GLabel.setFont(\"l\", \"Courier-PLAIN-12\")");
        a.send("GLabel.getGLabelSize(\"l\")");
        b.send("GLabel.getGLabelSize(\"l\")");
        check("the first session's label", List.of(size("short")), a.replies());
        check("the second session's label", List.of(size("a much longer text")), b.replies());

        // Deleting in one leaves the other's object alone.
        a.send("GObject.delete(\"l\")", "GLabel.getGLabelSize(\"l\")");
        b.send("GLabel.getGLabelSize(\"l\")");
        check("the first session after the delete",
                List.of("result:GLabel.getGLabelSize: no object with id \"l\""), a.replies());
        check("the second session after the first's delete",
                List.of(size("a much longer text")), b.replies());

        // Consoles: printed text and typed lines are each session's own.
        a.send("PYMConsole.print(\"Enter command: \")", "PYMConsole.getLine()");
        b.send("PYMConsole.getLine()");
        check("the first session's typed line", List.of("result:typed in the first"),
                a.replies());
        check("the second session's typed line", List.of("result:typed in the second"),
                b.replies());
        check("the first console's text", "Enter command: ", a.console.text.toString());
        check("the second console's text", "", b.console.text.toString());

        // Pauses: answered at once in the one that nobody sees, waited out in the other.
        a.send("GTimer.pause(10)");
        b.send("GTimer.pause(10)");
        check("the first session's pause", List.of("result:ok"), a.replies());
        check("the second session's pause", List.of("result:ok"), b.replies());
        check("the first session's pauses", "pauses: 0 waited out, 1 answered at once",
                a.session.timers.pauseCounts());
        check("the second session's pauses", "pauses: 1 waited out, 0 answered at once",
                b.session.timers.pauseCounts());

        // Events held in one are handed out there only.
        a.session.events.hold(EventHub.simple("timerTicked", "t"));
        b.send("GEvent.getNextEvent()");
        a.send("GEvent.getNextEvent()");
        check("the second session's events", List.of("result:"), b.replies());
        List<String> first = a.replies();
        check("the first session's events: one event and the result", 2, first.size());
        check("the first session's event", true,
                !first.isEmpty() && first.get(0).startsWith("event:timerTicked(\"t\", "));

        // The end of one session does not end the other, which goes on answering.
        a.send("GWindow.exitGraphics()");
        check("the first session's end", List.of(0), a.halts);
        check("the second session still running", List.of(), b.halts);
        b.send("GLabel.getGLabelSize(\"l\")");
        check("the second session after the first ended", List.of(size("a much longer text")),
                b.replies());
        check("the first session's warnings", "", a.err.toString(StandardCharsets.UTF_8));
        check("the second session's warnings", "", b.err.toString(StandardCharsets.UTF_8));
    }

    private static void takingTheLocksOutOfOrderFails() throws Exception {
        Probe p = new Probe("locks", true);
        boolean enabled = false;
        assert enabled = true;
        check("assertions on (the lock order is checked only with -ea)", true, enabled);
        Session s = p.session;
        // A console whose own lock is taken to print (a plain one with no lines to type).
        LineConsole console = new LineConsole();
        console.useNoScript();
        s.useConsole(console);
        byte[] text = "printed".getBytes(StandardCharsets.UTF_8);

        Object[][] cases = {
            // the locks held, what is done then, its failure
            {"the end", new Object[] {s.wire.lock()}, (Runnable) s::finish,
                "the MODEL lock taken while the WIRE lock is held"},
            {"the end", new Object[] {s.model.lock, s.dispatcher.queueLock()},
                (Runnable) s::finish, "the END lock taken while the QUEUE lock is held"},
            {"a line read", new Object[] {s.events},
                (Runnable) () -> p.send("GRect.create(\"r\", 10, 10)"),
                "the QUEUE lock taken while the EVENTS lock is held"},
            {"a timer's tick held", new Object[] {s.wire.lock()},
                (Runnable) () -> s.events.hold(EventHub.simple("timerTicked", "t")),
                "the EVENTS lock taken while the WIRE lock is held"},
            {"printed text", new Object[] {s.wire.lock()}, (Runnable) () -> console.print(text),
                "the CONSOLE lock taken while the WIRE lock is held"},
            // In order, each goes through.
            {"printed text", new Object[] {s.model.lock}, (Runnable) () -> console.print(text),
                "none"},
            {"a warning", new Object[] {s.model.lock, console},
                (Runnable) () -> s.wire.warn("in order"), "none"},
        };
        for (Object[] c : cases) {
            check(c[0] + " while holding " + ((Object[]) c[1]).length + " lock(s)", c[3],
                    failureHolding((Object[]) c[1], (Runnable) c[2]));
        }

        // The event thread never takes the model's lock: a request may hold it while it waits
        // for that thread.
        String[] onEventThread = {"none"};
        javax.swing.SwingUtilities.invokeAndWait(() -> onEventThread[0] = failureOf(s::finish));
        check("the end on the event thread", "the MODEL lock taken on the event thread",
                onEventThread[0]);

        // A signal's handler takes none of the locks but hands its work on; once it has run,
        // its thread is as any other.
        check("the end in a signal's handler", "the MODEL lock taken by the handler of WINCH",
                failureOf(s.locks.signalHandler("WINCH", s::finish)));
        check("the end in a key's signal handler", "the EVENTS lock taken by the handler of INT",
                failureOf(s.locks.signalHandler("INT",
                        () -> s.events.hold(EventHub.simple("timerTicked", "t")))));

        // In order, the same end goes through.
        check("the end after a signal's handler ran", "none", failureOf(s::finish));
        check("the end in order", List.of(), p.halts);
        check("the warnings", "pym: in order\n", p.err.toString(StandardCharsets.UTF_8));
    }
}
