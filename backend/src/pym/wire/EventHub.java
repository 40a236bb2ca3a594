package pym.wire;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.List;

/**
 * Mouse, key, resize, action and timer events wait here until the program asks for events,
 * so a program that never asks does not have them pile up in its pipe. At most LIMIT wait;
 * beyond that the oldest are dropped.
 */
public final class EventHub {
    static final int LIMIT = 1000;
    private final Wire wire;
    private final LockOrder locks;
    private final ArrayDeque<String> held = new ArrayDeque<>();
    /** Set once the program's requests have ended: nobody waits for events any more. */
    private boolean inputEnded;

    public enum Wait { NONE, ANY, CLICK }

    public EventHub(Wire wire, LockOrder locks) {
        this.wire = wire;
        this.locks = locks;
    }

    static double now() {
        return System.currentTimeMillis();
    }

    public void hold(String payload) {
        assert locks.mayTake(this);
        synchronized (this) {
            if (held.size() >= LIMIT) {
                held.removeFirst();
            }
            held.addLast(payload);
            notifyAll();
        }
    }

    /** Drops the held events whose payload starts with the prefix. */
    public void withdraw(String prefix) {
        assert locks.mayTake(this);
        synchronized (this) {
            held.removeIf(e -> e.startsWith(prefix));
        }
    }

    /** Sends an event at once (window closing). */
    public void sendNow(String payload) {
        wire.event(payload);
    }

    /** The program's requests have ended: waiters give up. */
    public void inputEnded() {
        assert locks.mayTake(this);
        synchronized (this) {
            inputEnded = true;
            notifyAll();
        }
    }

    /**
     * Waits until the input has ended, at most ms milliseconds; false when the time ran out
     * first.
     */
    public boolean awaitInputEnd(long ms) throws InterruptedException {
        long end = System.nanoTime() + ms * 1000000L;
        long left;
        assert locks.mayTake(this);
        synchronized (this) {
            while (!inputEnded && (left = (end - System.nanoTime()) / 1000000L) > 0) {
                wait(left);
            }
            return inputEnded;
        }
    }

    /**
     * Answers a "GEvent." request: waits as the mode says, then writes every held event and one
     * result line. Returns false when the input ended while waiting (nothing was written).
     */
    public boolean handOut(Wait mode) throws InterruptedException {
        List<String> out;
        assert locks.mayTake(this);
        synchronized (this) {
            while (!ready(mode)) {
                if (inputEnded) {
                    return false;
                }
                wait();
            }
            out = new ArrayList<>(held);
            held.clear();
        }
        wire.eventsThenResult(out, "");
        return true;
    }

    private boolean ready(Wait mode) {
        switch (mode) {
            case ANY:
                return !held.isEmpty();
            case CLICK:
                for (String e : held) {
                    if (e.startsWith("mouseClicked(") || e.startsWith("actionPerformed(")) {
                        return true;
                    }
                }
                return false;
            default:
                return true;
        }
    }

    public static String mouse(String type, String windowId, int modifiers, double x, double y) {
        return type + "(" + Wire.quote(windowId) + ", " + Wire.number(now()) + ", " + modifiers
                + ", " + Wire.number(x) + ", " + Wire.number(y) + ")";
    }

    public static String key(String type, String windowId, int modifiers, int keyChar, int keyCode) {
        return type + "(" + Wire.quote(windowId) + ", " + Wire.number(now()) + ", " + modifiers
                + ", " + Math.max(0, keyChar) + ", " + Math.max(0, keyCode) + ")";
    }

    public static String action(String sourceId, String command) {
        return "actionPerformed(" + Wire.quote(sourceId) + ", " + Wire.quote(command) + ", "
                + Wire.number(now()) + ")";
    }

    public static String simple(String type, String id) {
        return type + "(" + Wire.quote(id) + ", " + Wire.number(now()) + ")";
    }
}
