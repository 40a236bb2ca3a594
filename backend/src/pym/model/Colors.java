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

    /** How many colours a terminal shows: none, the basic 16, a palette of 256, any. */
    public enum Depth { NONE, BASIC, PALETTE, TRUE }

    /**
     * The terminal's sequence that sets a cell's look: the default attributes, then the
     * foreground and background (0xRRGGBB, -1 for the terminal's own), as near as the depth
     * allows. Without colours a filled background other than white shows in reverse video.
     */
    public static String terminalStyle(Depth depth, int fg, int bg) {
        StringBuilder sb = new StringBuilder("\033[0");
        switch (depth) {
            case NONE:
                if (bg != -1 && bg != 0xFFFFFF) {
                    sb.append(";7");
                }
                break;
            case TRUE:
                if (fg != -1) {
                    sb.append(";38;2;").append(fg >> 16 & 255).append(';').append(fg >> 8 & 255)
                            .append(';').append(fg & 255);
                }
                if (bg != -1) {
                    sb.append(";48;2;").append(bg >> 16 & 255).append(';').append(bg >> 8 & 255)
                            .append(';').append(bg & 255);
                }
                break;
            case PALETTE:
                if (fg != -1) {
                    sb.append(";38;5;").append(palette(fg));
                }
                if (bg != -1) {
                    sb.append(";48;5;").append(palette(bg));
                }
                break;
            default:
                if (fg != -1) {
                    int n = basic(fg);
                    sb.append(';').append(n < 8 ? 30 + n : 90 + n - 8);
                }
                if (bg != -1) {
                    int n = basic(bg);
                    sb.append(';').append(n < 8 ? 40 + n : 100 + n - 8);
                }
                break;
        }
        return sb.append('m').toString();
    }

    /** The nearest of the 6x6x6 colour cube or the grey ramp of a 256-colour terminal. */
    public static int palette(int rgb) {
        int r = rgb >> 16 & 255;
        int g = rgb >> 8 & 255;
        int b = rgb & 255;
        int[] levels = {0, 95, 135, 175, 215, 255};
        int ri = nearest(levels, r);
        int gi = nearest(levels, g);
        int bi = nearest(levels, b);
        int cube = 16 + 36 * ri + 6 * gi + bi;
        int cubeError = sq(levels[ri] - r) + sq(levels[gi] - g) + sq(levels[bi] - b);
        int grey = Math.max(0, Math.min(23, (int) Math.round(((r + g + b) / 3.0 - 8) / 10)));
        int gv = 8 + 10 * grey;
        int greyError = sq(gv - r) + sq(gv - g) + sq(gv - b);
        return greyError < cubeError ? 232 + grey : cube;
    }

    /** The nearest of the sixteen basic colours (their usual xterm values). */
    public static int basic(int rgb) {
        int[] values = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD,
            0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF,
            0xFFFFFF};
        int best = 0;
        int bestError = Integer.MAX_VALUE;
        for (int i = 0; i < values.length; i++) {
            int v = values[i];
            int e = sq((v >> 16 & 255) - (rgb >> 16 & 255)) + sq((v >> 8 & 255) - (rgb >> 8 & 255))
                    + sq((v & 255) - (rgb & 255));
            if (e < bestError) {
                bestError = e;
                best = i;
            }
        }
        return best;
    }

    private static int nearest(int[] levels, int v) {
        int best = 0;
        for (int i = 1; i < levels.length; i++) {
            if (Math.abs(levels[i] - v) < Math.abs(levels[best] - v)) {
                best = i;
            }
        }
        return best;
    }

    private static int sq(int v) {
        return v * v;
    }
}
