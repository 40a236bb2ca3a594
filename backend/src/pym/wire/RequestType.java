package pym.wire;

/**
 * One request of the catalogue: its name, the kinds of its arguments (see Request), whether
 * it waits for a reply and whether it may take long, and what it does to a session of type S.
 * Each group of requests is an enum of these whose constants give the form and whose one
 * switch over them carries the requests out, so that a request without a handler cannot be
 * compiled.
 */
public interface RequestType<S> {
    /** The program waits for the request's one result line. */
    int WAITS = 1;
    /** The request may wait long (a pause, a typed line, events): run off the reading thread. */
    int MAY_BLOCK = 2;

    /** A request's name, argument kinds and flags. */
    final class Form {
        public final String name;
        public final String kinds;
        final int flags;

        public Form(String name, String kinds, int flags) {
            this.name = name;
            this.kinds = kinds;
            this.flags = flags;
        }

        public boolean waits() {
            return (flags & WAITS) != 0;
        }

        public boolean mayBlock() {
            return (flags & MAY_BLOCK) != 0;
        }
    }

    Form form();

    /**
     * Carries out the request; for a waiting request, the result text, or null when the
     * handler has written the result itself.
     */
    String handle(S session, Request r) throws Failure, InterruptedException;

    /** Whether a request that may wait long can be answered now without waiting. */
    default boolean answersAtOnce(S session, Request r) {
        return false;
    }
}
