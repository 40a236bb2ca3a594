package pym.model;

import java.awt.Color;
import java.util.HashMap;
import java.util.Locale;
import java.util.Map;
import pym.wire.Failure;

/** Colour texts: "#RRGGBB" (any number of hexadecimal digits), names, or empty for none. */
public final class Colors {
    private static final Map<String, Color> NAMES = new HashMap<>();

    static {
        NAMES.put("black", new Color(0x000000));
        NAMES.put("darkgray", new Color(0x595959));
        NAMES.put("gray", new Color(0x999999));
        NAMES.put("lightgray", new Color(0xBFBFBF));
        NAMES.put("white", new Color(0xFFFFFF));
        NAMES.put("red", new Color(0xFF0000));
        NAMES.put("yellow", new Color(0xFFFF00));
        NAMES.put("green", new Color(0x00FF00));
        NAMES.put("cyan", new Color(0x00FFFF));
        NAMES.put("blue", new Color(0x0000FF));
        NAMES.put("magenta", new Color(0xFF00FF));
        NAMES.put("orange", new Color(0xFFC800));
        NAMES.put("pink", new Color(0xFFAFAF));
    }

    private Colors() {}

    /** Colours already parsed, by their text (at most 4096 of them). */
    private static final Map<String, Color> PARSED = new java.util.concurrent.ConcurrentHashMap<>();

    /** The colour, or null for the empty text; fails with a message for anything else. */
    public static Color parse(String text) throws Failure {
        if (text.isEmpty()) {
            return null;
        }
        Color seen = PARSED.get(text);
        if (seen != null) {
            return seen;
        }
        Color c = decode(text);
        if (PARSED.size() < 4096) {
            PARSED.put(text, c);
        }
        return c;
    }

    /** The colour a text names, without the cache of parse. */
    public static Color decode(String text) throws Failure {
        String t = text.trim();
        if (t.isEmpty()) {
            return null;
        }
        if (t.charAt(0) == '#') {
            String hex = t.substring(1).trim();
            long v = 0;
            for (int i = 0; i < hex.length(); i++) {
                int d = Character.digit(hex.charAt(i), 16);
                if (d < 0 || i >= 8) {
                    throw new Failure("Illegal color - " + text);
                }
                v = v * 16 + d;
            }
            if (hex.isEmpty()) {
                throw new Failure("Illegal color - " + text);
            }
            return new Color((int) (v & 0xFFFFFF));
        }
        StringBuilder key = new StringBuilder();
        for (char c : t.toCharArray()) {
            if (!Character.isWhitespace(c) && c != '_') {
                key.append(Character.toLowerCase(c));
            }
        }
        Color c = NAMES.get(key.toString().toLowerCase(Locale.ROOT));
        if (c == null) {
            throw new Failure("Undefined color - " + text);
        }
        return c;
    }
}
