package pym.session;

import java.io.PrintStream;
import java.util.Collections;
import java.util.HashMap;
import java.util.Map;
import java.util.TreeSet;
import pym.wire.RequestType;

/**
 * Every request the back end understands, from its groups: each group an enum whose constants
 * give the requests' names and argument kinds and whose switch carries them out.
 */
public final class Catalogue {
    /** The requests by name. */
    static final Map<String, RequestType<Session>> TABLE;

    static {
        Map<String, RequestType<Session>> t = new HashMap<>(256);
        add(t, WindowRequests.values());
        add(t, ObjectRequests.values());
        add(t, ShapeRequests.values());
        add(t, LabelRequests.values());
        add(t, Interactors.Requests.values());
        add(t, Timers.Requests.values());
        add(t, Sounds.Requests.values());
        add(t, EventRequests.values());
        add(t, ConsoleRequests.values());
        TABLE = Collections.unmodifiableMap(t);
    }

    private Catalogue() {}

    private static void add(Map<String, RequestType<Session>> table,
            RequestType<Session>[] group) {
        for (RequestType<Session> type : group) {
            if (table.put(type.form().name, type) != null) {
                throw new IllegalStateException("two requests named " + type.form().name);
            }
        }
    }

    /** Prints the name of every request the catalogue defines, one a line, in ascending order. */
    public static void list(PrintStream out) {
        for (String name : new TreeSet<>(TABLE.keySet())) {
            out.println(name);
        }
    }
}
