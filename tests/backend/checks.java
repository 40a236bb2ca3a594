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

    /**
     * The failure of the work: the message of the AssertionError it ended with (as a broken
     * lock order gives), or "none".
     */
    public static String failureOf(Runnable work) {
        try {
            work.run();
            return "none";
        } catch (AssertionError e) {
            return e.getMessage();
        }
    }

    /** As failureOf, for work done while the thread holds the locks given, outermost first. */
    public static String failureHolding(Object[] locks, Runnable work) {
        return failureHolding(locks, 0, work);
    }

    private static String failureHolding(Object[] locks, int from, Runnable work) {
        if (from == locks.length) {
            return failureOf(work);
        }
        synchronized (locks[from]) {
            return failureHolding(locks, from + 1, work);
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
