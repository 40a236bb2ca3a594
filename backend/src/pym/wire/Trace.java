package pym.wire;

import java.io.IOException;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * With the property pym.trace=FILE, every request and reply line of a session is recorded
 * with the time it came or went (microseconds since the start) and written to FILE at the
 * end: a tool for finding where a session spends its time. Without a file nothing is kept.
 */
public final class Trace {
    private final Path file;
    private final long start = System.nanoTime();
    private final List<String> lines = new ArrayList<>();

    /** A trace written to the file at the end, or none at all for null. */
    public Trace(Path file) {
        this.file = file;
    }

    public boolean on() {
        return file != null;
    }

    /** Records a line: '>' read, '<' written, '!' a warning, '=' a note of the back end. */
    public void note(char direction, byte[] line, int length) {
        if (file == null) {
            return;
        }
        long us = (System.nanoTime() - start) / 1000;
        String text = new String(line, 0, Math.min(length, 120), StandardCharsets.ISO_8859_1);
        synchronized (lines) {
            lines.add(us + " " + direction + " " + text.replace("\n", ""));
        }
    }

    public void save(Wire wire) {
        if (file == null) {
            return;
        }
        try (PrintWriter out = new PrintWriter(Files.newBufferedWriter(file))) {
            synchronized (lines) {
                for (String l : lines) {
                    out.println(l);
                }
            }
        } catch (IOException e) {
            wire.warn("cannot write the trace: " + e.getMessage());
        }
    }
}
