package pym.session;

import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import pym.console.Console;
import pym.model.Fonts;
import pym.wire.EventHub;
import pym.wire.Trace;
import pym.wire.Wire;

import static pym.test.Checks.check;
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

        // The end takes the model's lock, which comes before the wire's.
        String failure = "none";
        synchronized (p.session.wire.lock()) {
            try {
                p.session.finish();
            } catch (AssertionError e) {
                failure = e.getMessage();
            }
        }
        check("the end while the wire's lock is held",
                "the MODEL lock taken while the WIRE lock is held", failure);

        // A line read takes the dispatcher's queue lock, which comes before the event hub's.
        failure = "none";
        synchronized (p.session.events) {
            try {
                p.send("GRect.create(\"r\", 10, 10)");
            } catch (AssertionError e) {
                failure = e.getMessage();
            }
        }
        check("a line read while the event hub's lock is held",
                "the QUEUE lock taken while the EVENTS lock is held", failure);

        // The event thread never takes the model's lock: a request may hold it while it waits
        // for that thread.
        String[] onEventThread = {"none"};
        javax.swing.SwingUtilities.invokeAndWait(() -> {
            try {
                p.session.finish();
            } catch (AssertionError e) {
                onEventThread[0] = e.getMessage();
            }
        });
        check("the end on the event thread", "the MODEL lock taken on the event thread",
                onEventThread[0]);

        // In order, the same end goes through.
        p.session.finish();
        check("the end in order", List.of(), p.halts);
    }
}
