package pym.terminal;

import java.io.ByteArrayOutputStream;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadInfo;
import java.nio.charset.StandardCharsets;
import java.util.EnumSet;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.function.BooleanSupplier;
import org.jline.terminal.Attributes;
import pym.console.TerminalConsole;
import pym.model.Model;
import pym.test.TestPty;
import pym.wire.LockOrder;
import pym.wire.Trace;
import pym.wire.Wire;

import static pym.test.Checks.check;
import static pym.test.Checks.fail;
import static pym.test.Checks.finish;

/**
 * How a session on the terminal ends and is suspended, on a terminal of the test's own (its
 * settings kept in memory, what is written kept in a buffer): the settings as they were
 * whatever the order of the ends and continuations, and every typed line on the normal screen
 * at the end. Run as a program; prints each failed check and ends with status 1 when there
 * was one.
 */
final class TerminalEndingsTest {
    /** A guard against a hang, not a measure of speed. */
    private static final long GUARD_SECONDS = 30;
    private static final String LEAVE_SCREEN = "\033[?1049l";

    private TerminalEndingsTest() {}

    public static void main(String[] args) throws Exception {
        theSettingsEndAsTheyWereWhateverTheOrder();
        noEndReturnsBeforeTheSettingsAreBack();
        aLineTypedAsTheSessionIsSuspendedReachesTheNormalScreen();
        finish();
    }

    /** A shell's settings: a line at a time, echoed, with signal keys. */
    private static Attributes shellSettings() {
        Attributes a = new Attributes();
        a.setLocalFlags(EnumSet.of(Attributes.LocalFlag.ICANON, Attributes.LocalFlag.ECHO,
                Attributes.LocalFlag.ISIG), true);
        a.setInputFlag(Attributes.InputFlag.ICRNL, true);
        a.setOutputFlag(Attributes.OutputFlag.OPOST, true);
        return a;
    }

    private static String shown(Attributes a) {
        return a.getLocalFlags() + " " + a.getInputFlags() + " " + a.getOutputFlags();
    }

    private static Wire quietWire(LockOrder locks) {
        Wire wire = new Wire(OutputStream.nullOutputStream(), OutputStream.nullOutputStream(),
                new Trace(null));
        wire.useLockOrder(locks);
        return wire;
    }

    private static Tty tty(LockOrder locks, TestPty pty, OutputStream device) throws IOException {
        return new Tty(quietWire(locks), locks, pty, pty.getAttr(),
                new FileInputStream("/dev/null"), device, "xterm");
    }

    private static boolean waitUntil(BooleanSupplier test) throws InterruptedException {
        long end = System.nanoTime() + TimeUnit.SECONDS.toNanos(GUARD_SECONDS);
        while (!test.getAsBoolean()) {
            if (System.nanoTime() > end) {
                return false;
            }
            Thread.sleep(5);
        }
        return true;
    }

    /**
     * Suspensions (the terminal given back, and taken again at the continuation) and the end,
     * in the orders they can come in: the settings end as the session found them, or as the
     * shell left them when the session ended while suspended; never raw once it has ended.
     */
    private static void theSettingsEndAsTheyWereWhateverTheOrder() throws IOException {
        Attributes shell = shellSettings();
        // What the shell set while the session was suspended.
        Attributes changed = new Attributes(shell);
        changed.setLocalFlag(Attributes.LocalFlag.ECHO, false);
        String raw = shown(Tty.raw(shell));
        Object[][] cases = {
            // the steps, the settings at the end
            {"end", shown(shell)},
            {"give back, take back", raw},
            {"give back, take back, end", shown(shell)},
            // Continued after the end (its program killed while it was stopped).
            {"give back, shell, end, take back", shown(changed)},
            {"end, give back, take back", shown(shell)},
            {"give back, give back, take back, take back, end", shown(shell)},
        };
        for (Object[] c : cases) {
            TestPty pty = new TestPty(shell, 80, 24);
            Tty tty = tty(new LockOrder(), pty, new ByteArrayOutputStream());
            for (String step : ((String) c[0]).split(", ")) {
                switch (step) {
                    case "end" -> tty.end("");
                    case "give back" -> tty.giveBack("");
                    case "take back" -> tty.takeBack();
                    case "shell" -> pty.setAttr(changed);
                    default -> throw new IllegalArgumentException(step);
                }
            }
            check("the settings after: " + c[0], c[1], shown(pty.getAttr()));
        }
    }

    /**
     * The session's end comes from two threads at once (the keys' thread, once the program
     * has gone, and the end of the requests), and the process ends as soon as one has
     * returned: none may return while the other is still putting the settings back.
     */
    private static void noEndReturnsBeforeTheSettingsAreBack() throws Exception {
        Attributes shell = shellSettings();
        TestPty pty = new TestPty(shell, 80, 24);
        Tty tty = tty(new LockOrder(), pty, new ByteArrayOutputStream());
        CountDownLatch release = new CountDownLatch(1);
        pty.hold = release;
        Thread first = new Thread(() -> tty.end(""), "first end");
        first.start();
        if (!pty.holding.await(GUARD_SECONDS, TimeUnit.SECONDS)) {
            fail("the first end never set the settings");
            return;
        }
        Thread second = new Thread(() -> tty.end(""), "second end");
        second.start();
        // Either it has returned, or it waits for the terminal's lock.
        boolean settled = waitUntil(() -> second.getState() == Thread.State.TERMINATED
                || waitsFor(second, tty.lock));
        check("the second end has come to a stop", true, settled);
        check("the second end returned before the settings were back", false,
                second.getState() == Thread.State.TERMINATED);
        release.countDown();
        first.join();
        second.join();
        check("the settings after both ends", shown(shell), shown(pty.getAttr()));
    }

    private static boolean waitsFor(Thread t, Object lock) {
        ThreadInfo info = ManagementFactory.getThreadMXBean().getThreadInfo(t.getId());
        return info != null && info.getLockInfo() != null
                && info.getLockInfo().getIdentityHashCode() == System.identityHashCode(lock);
    }

    /**
     * A line typed on the picture, and one whose keys were taken just before the session was
     * suspended, so that the line reader takes it in while the terminal is the shell's: at
     * the end the normal screen gets each, with its prompt.
     */
    private static void aLineTypedAsTheSessionIsSuspendedReachesTheNormalScreen()
            throws Exception {
        for (boolean suspended : new boolean[] {false, true}) {
            String name = suspended ? "a line typed as the session is suspended"
                                    : "a line typed on the picture";
            LockOrder locks = new LockOrder();
            Model model = new Model();
            locks.add(LockOrder.Rank.MODEL, model.lock);
            TestPty pty = new TestPty(shellSettings(), 80, 24);
            ByteArrayOutputStream device = new ByteArrayOutputStream();
            Tty tty = tty(locks, pty, device);
            SessionText text = new SessionText(tty.lock, locks);
            TerminalScreen screen = TerminalScreen.start(tty, model, locks, text);
            TerminalConsole console = new TerminalConsole(tty, screen, text, () -> {});
            console.useLockOrder(locks);
            console.print("Enter command: ".getBytes(StandardCharsets.UTF_8));
            byte[][] line = new byte[1][];
            Thread asking = new Thread(() -> {
                try {
                    line[0] = console.readLine();
                } catch (InterruptedException e) {
                    // Checked below as no line.
                }
            }, "asking");
            asking.start();
            if (!waitUntil(tty::editing)) {
                fail(name + ": no line is edited");
                return;
            }
            if (suspended) {
                screen.suspend();
            }
            Tty.Settled keys = (Tty.Settled) tty.reader().getTerminal();
            for (byte b : "set A1 = 5\r".getBytes(StandardCharsets.UTF_8)) {
                keys.processInputByte(b);
            }
            asking.join(TimeUnit.SECONDS.toMillis(GUARD_SECONDS));
            check(name + ": the line handed on", "set A1 = 5",
                    line[0] == null ? null : new String(line[0], StandardCharsets.UTF_8));
            if (suspended) {
                tty.takeBack();
                screen.resume();
            }
            console.end();
            String written;
            synchronized (tty.lock) {
                written = device.toString(StandardCharsets.UTF_8);
            }
            String last = written.substring(written.lastIndexOf(LEAVE_SCREEN));
            check(name + ": on the normal screen at the end", true,
                    last.contains("Enter command: set A1 = 5\r\n"));
        }
    }
}
