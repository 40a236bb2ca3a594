package pym;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.List;

/**
 * Mouse, key, resize, action and timer events wait here until the program asks for events,
 * so a program that never asks does not have them pile up in its pipe. At most LIMIT wait;
 * beyond that the oldest are dropped.
 */
final class EventHub {
    static final int LIMIT = 1000;
    private static final ArrayDeque<String> HELD = new ArrayDeque<>();

    enum Wait { NONE, ANY, CLICK }

    private EventHub() {}

    static double now() {
        return System.currentTimeMillis();
    }

    static synchronized void hold(String payload) {
        if (HELD.size() >= LIMIT) {
            HELD.removeFirst();
        }
        HELD.addLast(payload);
        EventHub.class.notifyAll();
    }

    /** Drops the held events whose payload starts with the prefix. */
    static synchronized void withdraw(String prefix) {
        HELD.removeIf(e -> e.startsWith(prefix));
    }

    /** Sends an event at once (window closing). */
    static void sendNow(String payload) {
        Wire.event(payload);
    }

    /** Wakes waiters so they notice that the input has ended. */
    static synchronized void wake() {
        EventHub.class.notifyAll();
    }

    /**
     * Answers a "GEvent." request: waits as the mode says, then writes every held event and one
     * result line. Returns false when the input ended while waiting (nothing was written).
     */
    static boolean handOut(Wait mode) throws InterruptedException {
        List<String> out;
        synchronized (EventHub.class) {
            while (!ready(mode)) {
                if (Main.inputEnded()) {
                    return false;
                }
                EventHub.class.wait(200);
            }
            out = new ArrayList<>(HELD);
            HELD.clear();
        }
        Wire.eventsThenResult(out, "");
        return true;
    }

    private static boolean ready(Wait mode) {
        switch (mode) {
            case ANY:
                return !HELD.isEmpty();
            case CLICK:
                for (String e : HELD) {
                    if (e.startsWith("mouseClicked(") || e.startsWith("actionPerformed(")) {
                        return true;
                    }
                }
                return false;
            default:
                return true;
        }
    }

    static String mouse(String type, String windowId, int modifiers, double x, double y) {
        return type + "(" + Wire.quote(windowId) + ", " + Wire.number(now()) + ", " + modifiers
                + ", " + Wire.number(x) + ", " + Wire.number(y) + ")";
    }

    static String key(String type, String windowId, int modifiers, int keyChar, int keyCode) {
        return type + "(" + Wire.quote(windowId) + ", " + Wire.number(now()) + ", " + modifiers
                + ", " + Math.max(0, keyChar) + ", " + Math.max(0, keyCode) + ")";
    }

    static String action(String sourceId, String command) {
        return "actionPerformed(" + Wire.quote(sourceId) + ", " + Wire.quote(command) + ", "
                + Wire.number(now()) + ")";
    }

    static String simple(String type, String id) {
        return type + "(" + Wire.quote(id) + ", " + Wire.number(now()) + ")";
    }
}
