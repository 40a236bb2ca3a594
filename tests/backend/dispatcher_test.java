package pym.wire;

import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.util.HashMap;
import java.util.Map;

import static pym.test.Checks.check;
import static pym.test.Checks.finish;

/**
 * How the dispatcher finds a line's request: by the bytes of its name, and through the name's
 * text where blanks or control bytes surround it; what a name that names no request and a
 * malformed line give. Run as a program; prints each failed check and ends with status 1 when
 * there was one.
 */
final class DispatcherTest {
    private DispatcherTest() {}

    public static void main(String[] args) {
        aLineFindsItsRequestWithOrWithoutBlanksAroundTheName();
        everyNameOfALargeTableIsFoundAndNoOther();
        finish();
    }

    /** Two requests: one that waits and answers its id, one that answers nothing. */
    private enum Fake implements RequestType<Object> {
        ECHO("T.echo", "I", WAITS),
        QUIET("T.quiet", "", 0);

        private final Form form;

        Fake(String name, String kinds, int flags) {
            form = new Form(name, kinds, flags);
        }

        @Override
        public Form form() {
            return form;
        }

        @Override
        public String handle(Object session, Request r) {
            return this == ECHO ? r.id(0) : null;
        }
    }

    private static final class NoEnds implements Dispatcher.Ends {
        @Override
        public void inputEnded() {}

        @Override
        public void exit() {}
    }

    private static void aLineFindsItsRequestWithOrWithoutBlanksAroundTheName() {
        String[][] cases = {
            {"T.echo(\"a\")", "result:a\n", ""},
            {"  T.echo(\"b\")", "result:b\n", ""},
            {"T.echo (\"c\")", "result:c\n", ""},
            {"\tT.echo\t( \"d\" ) ", "result:d\n", ""},
            {"T.quiet()", "", ""},
            {"T.ech(\"e\")", "", "pym: unknown request: \"T.ech(\\42e\\42)\"\n"},
            {"T.echoo(\"e\")", "", "pym: unknown request: \"T.echoo(\\42e\\42)\"\n"},
            {"x", "", "pym: unknown request: \"x\"\n"},
            {"T.echo", "result:T.echo: missing '(' after the request name\n", ""},
            {"T.echo(\"f\", \"g\")", "result:T.echo: too many arguments (expected 1)\n", ""},
            {"", "", ""},
            {"   ", "", ""},
            {" (", "", "pym: unusable request line: \" (\"\n"},
        };
        Map<String, Fake> table = new HashMap<>();
        for (Fake f : Fake.values()) {
            table.put(f.form().name, f);
        }
        for (String[] c : cases) {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            ByteArrayOutputStream err = new ByteArrayOutputStream();
            LockOrder locks = new LockOrder();
            Dispatcher<Object> d = new Dispatcher<>(new Object(), table, new Object(),
                    new Wire(out, err, new Trace(null)), new NoEnds(), locks);
            d.submit(c[0].getBytes(StandardCharsets.ISO_8859_1), System.nanoTime());
            check("reply to " + c[0], c[1], out.toString(StandardCharsets.UTF_8));
            check("warning for " + c[0], c[2], err.toString(StandardCharsets.UTF_8));
        }
    }

    /** Names that share their start, their length and (some of them) their hash. */
    private static void everyNameOfALargeTableIsFoundAndNoOther() {
        Map<String, Integer> table = new HashMap<>();
        for (int i = 0; i < 300; i++) {
            table.put("G" + i + ".request", i);
        }
        // "Aa" and "BB" have the same String hash, and so the same bytes' hash here.
        table.put("Aa.x", 1000);
        table.put("BB.x", 1001);
        Dispatcher.Names<Integer> names = new Dispatcher.Names<>(table);
        for (Map.Entry<String, Integer> e : table.entrySet()) {
            check("found " + e.getKey(), e.getValue(),
                    names.find((e.getKey() + "(\"id\")").getBytes(StandardCharsets.ISO_8859_1)));
            check("found whole line " + e.getKey(), e.getValue(),
                    names.find(e.getKey().getBytes(StandardCharsets.ISO_8859_1)));
        }
        for (String other : new String[] {"G300.request()", "G1.reques()", "G1.requestt()",
                "Ab.x()", "G1.request)"}) {
            check("not found " + other, null,
                    names.find(other.getBytes(StandardCharsets.ISO_8859_1)));
        }
    }
}
