package pym.wire;

/**
 * The processors the back end may run on (the Java machine counts those its affinity allows, as
 * taskset narrows them, not the machine's), and whether they leave one for work beside the
 * requests: a read that looks for the next line before it sleeps, a piped session's picture
 * drawn along with the start, a warm-up while a piped session's commands run. On one or two
 * processors the requests and the compilers (early in a session, above all) need them all, and
 * piped sessions ran slower with such work.
 */
public final class Processors {
    /** The fewest processors that leave one for work beside the requests. */
    public static final int SPARE_FROM = 3;

    private Processors() {}

    /** Whether that many processors leave one for work beside the requests. */
    public static boolean spareOn(int processors) {
        return processors >= SPARE_FROM;
    }

    /** Whether the processors this back end may run on leave one. */
    public static boolean spare() {
        return spareOn(Runtime.getRuntime().availableProcessors());
    }
}
