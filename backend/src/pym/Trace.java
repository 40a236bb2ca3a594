package pym;

import java.io.IOException;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * With the property pym.trace=FILE, every request and reply line is recorded with the time it
 * came or went (microseconds since start) and written to FILE at the end: a tool for finding
 * where a session spends its time.
 */
final class Trace {
    private static final String FILE = System.getProperty("pym.trace", "");
    static final boolean ON = !FILE.isEmpty();
    private static final long START = System.nanoTime();
    private static final List<String> LINES = new ArrayList<>();

    private Trace() {}

    static void note(char direction, byte[] line, int length) {
        if (!ON) {
            return;
        }
        long us = (System.nanoTime() - START) / 1000;
        String text = new String(line, 0, Math.min(length, 120), StandardCharsets.ISO_8859_1);
        synchronized (LINES) {
            LINES.add(us + " " + direction + " " + text.replace("\n", ""));
        }
    }

    static void save() {
        if (!ON) {
            return;
        }
        try (PrintWriter out = new PrintWriter(Files.newBufferedWriter(Paths.get(FILE)))) {
            synchronized (LINES) {
                for (String l : LINES) {
                    out.println(l);
                }
            }
        } catch (IOException e) {
            Wire.warn("cannot write the trace: " + e.getMessage());
        }
    }
}
