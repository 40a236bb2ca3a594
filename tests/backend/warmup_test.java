package pym.session;

import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;
import pym.wire.Request;
import pym.wire.Trace;
import pym.wire.Wire;

import static pym.test.Checks.check;
import static pym.test.Checks.fail;
import static pym.test.Checks.finish;

/**
 * The warm-up's copy of the program's request lines held to the recording of a whole session
 * (the first argument): every line is one the program sent, the lines run in a session as the
 * program's do, and every request the program sends often is among them, so that the warm-up
 * compiles what the program's cells use. Run as a program; prints each failed check and ends
 * with status 1 when there was one.
 */
final class WarmupTest {
    /** A request the recording sends at least this often is on the program's common path. */
    private static final int OFTEN = 10;

    private WarmupTest() {}

    public static void main(String[] args) throws Exception {
        List<String> recorded = Files.readAllLines(Paths.get(args[0]), StandardCharsets.ISO_8859_1);
        List<String> warm = new ArrayList<>(List.of(Warmup.WINDOW));
        warm.addAll(List.of(Warmup.CELL));
        everyLineIsOneTheProgramSent(recorded, warm);
        theCommonRequestsAreAllWarmedUp(recorded, warm);
        theLinesRunAsTheProgramsDo(warm);
        finish();
    }

    private static void everyLineIsOneTheProgramSent(List<String> recorded, List<String> warm) {
        Set<String> sent = new HashSet<>(recorded);
        for (String line : warm) {
            check("the warm-up's line " + line + " in the recording", true, sent.contains(line));
        }
    }

    private static String name(String line) {
        return Request.nameOf(line.getBytes(StandardCharsets.ISO_8859_1));
    }

    private static void theCommonRequestsAreAllWarmedUp(List<String> recorded, List<String> warm) {
        Map<String, Integer> counts = new HashMap<>();
        for (String line : recorded) {
            counts.merge(name(line), 1, Integer::sum);
        }
        Set<String> warmed = new HashSet<>();
        for (String line : warm) {
            warmed.add(name(line));
        }
        // The typed line itself is waited for, not worked on.
        warmed.add("PYMConsole.getLine");
        Set<String> missing = new TreeSet<>();
        for (Map.Entry<String, Integer> e : counts.entrySet()) {
            if (e.getValue() >= OFTEN && !warmed.contains(e.getKey())) {
                missing.add(e.getKey());
            }
        }
        check("requests sent " + OFTEN + " times or more that the warm-up leaves out", Set.of(),
                missing);
    }

    /** In a session of their own: no warning, and one result line per waiting request. */
    private static void theLinesRunAsTheProgramsDo(List<String> warm) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ByteArrayOutputStream err = new ByteArrayOutputStream();
        Session s = new Session("warm-up test", new Wire(out, err, new Trace(null)), null, null,
                status -> fail("the session ended with status " + status));
        s.timers.answerPausesAtOnce();
        int waiting = 0;
        for (String line : warm) {
            if (Catalogue.TABLE.get(name(line)).form().waits()) {
                waiting++;
            }
            s.dispatcher.submit(line.getBytes(StandardCharsets.ISO_8859_1), System.nanoTime());
        }
        check("warnings", "", err.toString(StandardCharsets.UTF_8));
        String[] results = out.toString(StandardCharsets.UTF_8).split("\n");
        check("result lines", waiting, results.length);
        for (String r : results) {
            check("a result line", true, r.startsWith("result:") && !r.contains(": no ")
                    && !r.contains("argument"));
        }
    }
}
