package pym.model;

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
public final class Fonts {
    static final String DEFAULT = "Dialog-13";
    private static final Map<String, Font> CACHE = new ConcurrentHashMap<>();
    private static final Map<Font, FontMetrics> METRICS = new ConcurrentHashMap<>();
    private static final Measure MEASURE = new Measure();
    /** Texts that bring the common glyphs into the caches ahead of use. */
    private static final String SAMPLE =
            "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz .,-+*/()\"\u2026";

    private Fonts() {}

    /** Hints shared by measuring and drawing, so that measured and drawn widths agree. */
    public static void hint(Graphics2D g) {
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
    public static Font get(String fontName) {
        Font f = CACHE.get(fontName);
        if (f == null) {
            Font made = decode(fontName);
            f = CACHE.putIfAbsent(fontName, made);
            if (f == null) {
                f = made;
            }
        }
        return f;
    }

    /**
     * The metrics of the font as a picture's pen measures them. Each font's metrics are made
     * once: a caller that asks while another thread makes them waits for that one (inside the
     * map, which takes no lock of the session's, so that any lock may be held meanwhile).
     */
    public static FontMetrics metrics(Font f) {
        FontMetrics fm = METRICS.get(f);
        return fm != null ? fm : METRICS.computeIfAbsent(f, MEASURE);
    }

    /** Makes a font's metrics; a class of its own, since the start path creates no lambda. */
    private static final class Measure implements java.util.function.Function<Font, FontMetrics> {
        @Override
        public FontMetrics apply(Font f) {
            Graphics2D g = new BufferedImage(1, 1, BufferedImage.TYPE_INT_RGB).createGraphics();
            hint(g);
            FontMetrics fm = g.getFontMetrics(f);
            g.dispose();
            return fm;
        }
    }

    /**
     * Loads the fonts the program is known to use while the first requests are read: the
     * first label measured waits for them, and loading them is the slowest part of the start.
     * Two threads, since the two halves do not wait for each other: one loads the font
     * machinery and the fonts' metrics (the headers' font first, since the first label
     * measured uses it), the other the drawing machinery. Plain thread classes, not lambdas:
     * the first lambda of a run costs the start tens of milliseconds.
     */
    public static void warmUp() {
        new FontWarmup().start();
        new DrawingWarmup().start();
    }

    /** The fonts the program uses, in the order in which it first measures them. */
    public static final String[] KNOWN = {"Courier-BOLD-12", "Courier-PLAIN-12", DEFAULT};

    private static final class FontWarmup extends Thread {
        FontWarmup() {
            super("warm-up fonts");
            setDaemon(true);
        }

        @Override
        public void run() {
            try {
                // The fonts alone first, which needs no picture: the drawing machinery that
                // the metrics below need is loaded meanwhile by the other thread.
                FontRenderContext frc = new FontRenderContext(null, true, false);
                for (String name : KNOWN) {
                    get(name).getStringBounds(SAMPLE, frc);
                }
                for (String name : KNOWN) {
                    metrics(get(name)).stringWidth(SAMPLE);
                }
                BufferedImage img = new BufferedImage(64, 32, BufferedImage.TYPE_INT_RGB);
                Graphics2D g = img.createGraphics();
                hint(g);
                for (String name : KNOWN) {
                    g.setFont(get(name));
                    g.drawString(SAMPLE, 0, 20);
                }
                g.dispose();
            } catch (RuntimeException | Error e) {
                // Only a head start: the same work happens again when it is needed.
            }
        }
    }

    private static final class DrawingWarmup extends Thread {
        DrawingWarmup() {
            super("warm-up drawing");
            setDaemon(true);
        }

        @Override
        public void run() {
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
