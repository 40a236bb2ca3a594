package pym;

import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.font.FontRenderContext;
import java.awt.image.BufferedImage;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

/** Font names of the form "Family-STYLE-size" and their metrics. */
final class Fonts {
    static final String DEFAULT = "Dialog-13";
    private static final Map<String, Font> CACHE = new ConcurrentHashMap<>();
    private static final Map<Font, FontMetrics> METRICS = new ConcurrentHashMap<>();
    /** Texts that bring the common glyphs into the caches ahead of use. */
    private static final String SAMPLE =
            "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz .,-+*/()\"\u2026";

    private Fonts() {}

    /** Hints shared by measuring and drawing, so that measured and drawn widths agree. */
    static void hint(Graphics2D g) {
        g.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING,
                RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
        g.setRenderingHint(RenderingHints.KEY_FRACTIONALMETRICS,
                RenderingHints.VALUE_FRACTIONALMETRICS_OFF);
    }

    /**
     * The font for a name such as "Courier-PLAIN-12", "Courier-BOLD-12", "Dialog-13" or
     * "SansSerif-18". Courier and its kin map to the monospaced font; a missing style means
     * plain and a missing size 12.
     */
    static Font get(String fontName) {
        return CACHE.computeIfAbsent(fontName, Fonts::decode);
    }

    static FontMetrics metrics(Font f) {
        return METRICS.computeIfAbsent(f, font -> {
            Graphics2D g = new BufferedImage(1, 1, BufferedImage.TYPE_INT_RGB).createGraphics();
            hint(g);
            FontMetrics fm = g.getFontMetrics(font);
            g.dispose();
            return fm;
        });
    }

    /**
     * Loads the fonts the program is known to use, and draws once, while the first requests
     * are read: these are the slowest part of the start. Two threads, since the two halves
     * do not wait for each other: one loads the font machinery and the fonts' glyphs (measured
     * without any picture), the other the drawing machinery; the cell texts' font comes
     * first, since the first label measured needs it.
     */
    static void warmUp() {
        Thread fonts = new Thread(() -> {
            try {
                FontRenderContext frc = new FontRenderContext(null, true, false);
                for (String name : new String[] {DEFAULT, "Courier-PLAIN-12", "Courier-BOLD-12"}) {
                    get(name).getStringBounds(SAMPLE, frc);
                }
                BufferedImage img = new BufferedImage(64, 32, BufferedImage.TYPE_INT_RGB);
                Graphics2D g = img.createGraphics();
                hint(g);
                for (String name : new String[] {DEFAULT, "Courier-PLAIN-12", "Courier-BOLD-12"}) {
                    Font f = get(name);
                    metrics(f).stringWidth(SAMPLE);
                    g.setFont(f);
                    g.drawString(SAMPLE, 0, 20);
                }
                g.dispose();
            } catch (RuntimeException | Error e) {
                // Only a head start: the same work happens again when it is needed.
            }
        }, "warm-up fonts");
        Thread drawing = new Thread(() -> {
            try {
                BufferedImage img = new BufferedImage(64, 32, BufferedImage.TYPE_INT_RGB);
                Graphics2D g = img.createGraphics();
                hint(g);
                g.fillRect(0, 0, 10, 10);
                g.drawRect(0, 0, 10, 10);
                g.dispose();
            } catch (RuntimeException | Error e) {
                // As above.
            }
        }, "warm-up drawing");
        for (Thread t : new Thread[] {fonts, drawing}) {
            t.setDaemon(true);
            t.start();
        }
    }

    private static Font decode(String fontName) {
        String s = fontName.trim();
        int style = Font.PLAIN;
        int size = 12;
        String[] parts = s.split("-", -1);
        int n = parts.length;
        if (n >= 2 && parts[n - 1].matches("\\d+")) {
            size = Math.max(1, Math.min(400, Integer.parseInt(parts[n - 1])));
            n--;
        }
        if (n >= 2) {
            Integer st = style(parts[n - 1]);
            if (st != null) {
                style = st;
                n--;
            }
        }
        String family = String.join("-", java.util.Arrays.copyOf(parts, n)).trim();
        return new Font(family(family), style, size);
    }

    private static Integer style(String word) {
        switch (word.toUpperCase(Locale.ROOT)) {
            case "PLAIN": return Font.PLAIN;
            case "BOLD": return Font.BOLD;
            case "ITALIC": return Font.ITALIC;
            case "BOLDITALIC": case "ITALICBOLD": return Font.BOLD | Font.ITALIC;
            default: return null;
        }
    }

    private static String family(String name) {
        String key = name.toLowerCase(Locale.ROOT).replace(" ", "");
        switch (key) {
            case "courier": case "couriernew": case "monospaced": case "monospace":
            case "mono":
                return Font.MONOSPACED;
            case "times": case "timesroman": case "timesnewroman": case "serif":
                return Font.SERIF;
            case "helvetica": case "arial": case "sansserif": case "sans":
                return Font.SANS_SERIF;
            case "dialoginput":
                return Font.DIALOG_INPUT;
            case "dialog": case "":
                return Font.DIALOG;
            default:
                return name;
        }
    }
}
