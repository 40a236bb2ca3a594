package pym.wire;

/** How bytes from the program are shown. */
public final class Text {
    public static final char ELLIPSIS = '\u2026';

    private Text() {}

    /**
     * Valid UTF-8 sequences become their characters; any other byte is its Latin-1 character,
     * except a lone 0xC9, which the program uses as its ellipsis.
     */
    public static String show(byte[] b) {
        return decode(b, false);
    }

    /**
     * As show, for a console, which may be a terminal: every control character but the line
     * end and the tab (the bytes below 32, 127, and the characters U+0080 to U+009F, whether
     * a UTF-8 sequence or a lone byte) becomes a backslash and three octal digits for each of
     * its bytes, so that no text can reach a terminal as a control sequence.
     */
    public static String forConsole(byte[] b) {
        return decode(b, true);
    }

    private static String decode(byte[] b, boolean escapeControls) {
        StringBuilder sb = new StringBuilder(b.length);
        int i = 0;
        while (i < b.length) {
            int c = b[i] & 0xFF;
            int n = c < 0x80 ? 0 : sequenceLength(b, i);
            if (c < 0x80) {
                if (escapeControls && (c < 32 && c != '\n' && c != '\t' || c == 127)) {
                    octal(sb, c);
                } else {
                    sb.append((char) c);
                }
                i++;
            } else if (n > 0) {
                int cp = c & (0xFF >> (n + 1));
                for (int k = 1; k < n; k++) {
                    cp = (cp << 6) | (b[i + k] & 0x3F);
                }
                if (escapeControls && cp <= 0x9F) {
                    for (int k = 0; k < n; k++) {
                        octal(sb, b[i + k] & 0xFF);
                    }
                } else {
                    sb.appendCodePoint(cp);
                }
                i += n;
            } else {
                if (c == 0xC9) {
                    sb.append(ELLIPSIS);
                } else if (escapeControls && c <= 0x9F) {
                    octal(sb, c);
                } else {
                    sb.append((char) c);
                }
                i++;
            }
        }
        return sb.toString();
    }

    private static void octal(StringBuilder sb, int c) {
        sb.append('\\').append((char) ('0' + (c >> 6))).append((char) ('0' + (c >> 3 & 7)))
                .append((char) ('0' + (c & 7)));
    }

    /** Length of the well-formed UTF-8 sequence starting at i, or 0 when there is none. */
    private static int sequenceLength(byte[] b, int i) {
        int c = b[i] & 0xFF;
        int n;
        int lo = 0x80;
        int hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0) {
                lo = 0xA0;
            } else if (c == 0xED) {
                hi = 0x9F;
            }
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0) {
                lo = 0x90;
            } else if (c == 0xF4) {
                hi = 0x8F;
            }
        } else {
            return 0;
        }
        if (i + n > b.length) {
            return 0;
        }
        int second = b[i + 1] & 0xFF;
        if (second < lo || second > hi) {
            return 0;
        }
        for (int k = 2; k < n; k++) {
            int t = b[i + k] & 0xFF;
            if (t < 0x80 || t > 0xBF) {
                return 0;
            }
        }
        return n;
    }
}
