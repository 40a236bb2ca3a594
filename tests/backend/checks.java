package pym.test;

import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/**
 * The checks of the back end's own test programs: each failed check is kept, and finish()
 * prints them and ends the program with status 1 when there was one. Built into each test's
 * jar as pym/test/Checks.java (a public class takes its file's name).
 */
public final class Checks {
    private static final List<String> FAILURES = new ArrayList<>();

    private Checks() {}

    /** A failure unless expected and actual are equal (either may be null). */
    public static void check(String what, Object expected, Object actual) {
        if (!Objects.equals(expected, actual)) {
            fail(what + ": expected <" + expected + "> but was <" + actual + ">");
        }
    }

    public static synchronized void fail(String message) {
        FAILURES.add(message);
    }

    /** Prints each failure and a summary, and ends the program: status 1 after a failure. */
    public static synchronized void finish() {
        for (String f : FAILURES) {
            System.out.println("FAILED: " + f);
        }
        System.out.println(FAILURES.isEmpty() ? "all passed" : FAILURES.size() + " failed");
        System.exit(FAILURES.isEmpty() ? 0 : 1);
    }
}
