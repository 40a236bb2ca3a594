package pym.session;

import java.awt.Color;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.atomic.AtomicBoolean;
import pym.model.Colors;
import pym.model.Fonts;
import pym.model.Shape;
import pym.model.Win;
import pym.picture.OffscreenPicture;
import pym.wire.Failure;
import pym.wire.Request;
import pym.wire.RequestType;
import pym.wire.Wire;

/**
 * Runs the request path on a thread of its own from the program's first prompt on (the start
 * itself is quicker without it): decoding the lines a flashed cell
 * sends, drawing rectangles and labels, measuring labels and forming the replies, all on
 * objects of its own (a window and shapes that are never registered, replies that are never
 * sent), so that the virtual machine has compiled that code before the program's first cells
 * need it. The program's objects, the wire and the console are never touched; only the caches
 * of fonts and their metrics, which hold the same values whoever fills them, are shared.
 */
public final class Warmup {
    /** One cell as the program flashes it: what it sends, with made-up ids. */
    private static final String[] CELL = {
        "GRect.create(\"0x7ffc00000040\", 94, 13)",
        "GObject.setLocation(\"0x7ffc00000040\", 23, 16)",
        "GObject.setFilled(\"0x7ffc00000040\", true)",
        "GObject.setFillColor(\"0x7ffc00000040\", \"#99FFFF\")",
        "GObject.setColor(\"0x7ffc00000040\", \"#FFFFFF\")",
        "GWindow.draw(\"0x5600000000a0\", \"0x7ffc00000040\")",
        "GObject.delete(\"0x7ffc00000040\")",
        "GWindow.repaint(\"0x5600000000a0\")",
        "GLabel.create(\"0x7ffc00000080\", \"12345.5\")",
        "GLabel.create(\"0x7ffc00000080\", \"A text \\42quoted\\42 and cut\\311\")",
        "GLabel.setFont(\"0x7ffc00000080\", \"Dialog-13\")",
        "GLabel.setFont(\"0x7ffc00000080\", \"Courier-PLAIN-12\")",
        "GLabel.getGLabelSize(\"0x7ffc00000080\")",
        "GLabel.getFontAscent(\"0x7ffc00000080\")",
        "GLabel.getFontDescent(\"0x7ffc00000080\")",
        "GObject.setLocation(\"0x7ffc00000080\", 108.5, -27)",
        "GTimer.pause(10)",
        "PYMConsole.print(\"Enter command: \")",
        "PYMConsole.getLine()",
    };
    private static final String[] COLORS = {"#FFFFFF", "#99FFFF", "#000000", "#CCCCCC"};
    /**
     * Enough rounds for the request path to be compiled; more only leave garbage behind, which
     * grows the back end's memory while the program's first commands run.
     */
    private static final int ROUNDS = 1000;
    /** The warm-up gives up after this long, whatever is left. */
    private static final long LIMIT_NS = 1_500_000_000L;

    /** Keeps the results alive, so that none of the work is optimised away. */
    static volatile long sink;

    private Warmup() {}

    private static final AtomicBoolean STARTED = new AtomicBoolean();

    /**
     * Starts the warm-up, once; later calls do nothing. Called when the program first asks for
     * a typed line: before that, the start's own loading of fonts and drawing needs every
     * processor it can get, and the warm-up would only compete with it.
     */
    static void start() {
        if (STARTED.getAndSet(true)) {
            return;
        }
        Thread t = new Thread("warm-up requests") {
            @Override
            public void run() {
                Warmup.run();
            }
        };
        t.setDaemon(true);
        t.setPriority(Thread.MIN_PRIORITY);
        t.start();
    }

    private static void run() {
        Pauses.measureSleepOvershoot();
        try {
            byte[][] lines = new byte[CELL.length][];
            for (int i = 0; i < CELL.length; i++) {
                lines[i] = CELL[i].getBytes(StandardCharsets.ISO_8859_1);
            }
            Win win = new Win("warm-up", 0, 1200, 700, "",
                    new OffscreenPicture(1200, 700, false));
            long end = System.nanoTime() + LIMIT_NS;
            for (int round = 0; round < ROUNDS && System.nanoTime() < end; round++) {
                sink += round(lines, win, round);
            }
        } catch (RuntimeException | Error | Failure | Request.Malformed e) {
            // Only a head start: the same code is compiled anyway once the program uses it.
        }
    }

    /** The sum of the lengths and values of the request's arguments. */
    private static long read(Request r, String kinds) throws Request.Malformed {
        long h = 0;
        for (int k = 0; k < kinds.length(); k++) {
            switch (kinds.charAt(k)) {
                case 'I': h += r.id(k).length(); break;
                case 'W': h += r.raw(k).length(); break;
                case 'S': h += r.text(k).length(); break;
                case 'D': h += (long) r.real(k); break;
                default: break;
            }
        }
        return h;
    }

    private static long round(byte[][] lines, Win win, int round)
            throws Failure, Request.Malformed {
        long h = 0;
        Shape label = null;
        for (byte[] line : lines) {
            String name = Request.nameOf(line);
            RequestType<Session> type = Catalogue.TABLE.get(name);
            if (type == null) {
                continue;
            }
            String kinds = type.form().kinds;
            Request r = Request.parse(line, name, kinds, System.nanoTime());
            h += read(r, kinds);
            if (name.equals("GLabel.create")) {
                label = new Shape(r.id(0), Shape.Kind.LABEL);
                label.setLabel(r.bytes(1));
            }
        }
        // A cell: its background, its frame, then its text measured in two fonts and drawn.
        int col = round % 12;
        int row = (round / 12) % 35;
        Shape rect = new Shape("warm-up", Shape.Kind.RECT);
        rect.width = 94;
        rect.height = 13;
        rect.x = 23 + 96 * col;
        rect.y = 16 + 15 * row;
        rect.filled = true;
        rect.fillColor = Colors.decode(COLORS[round % COLORS.length]);
        win.draw(rect);
        rect.filled = false;
        rect.color = Colors.decode(COLORS[(round + 1) % COLORS.length]);
        win.draw(rect);
        if (label == null) {
            label = new Shape("warm-up", Shape.Kind.LABEL);
        }
        label.setLabel(Integer.toString(round).getBytes(StandardCharsets.ISO_8859_1));
        for (String font : Fonts.KNOWN) {
            label.setFont(font);
            h += Wire.lineBytes("result:", Wire.dimension(label.labelWidth(),
                    label.labelHeight())).length;
            h += Wire.lineBytes("result:", Wire.number(label.metrics().getAscent())).length;
            h += Wire.lineBytes("result:", Wire.number(label.metrics().getDescent())).length;
        }
        label.color = round % 2 == 0 ? Color.BLACK : Color.WHITE;
        label.x = rect.x + 85;
        label.y = rect.y + 11;
        win.draw(label);
        h += win.takeDirty() == null ? 0 : 1;
        return h;
    }
}
