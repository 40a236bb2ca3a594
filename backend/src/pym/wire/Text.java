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
     * As show, for a label that a picture draws: the characters that override the direction
     * of text (U+202A to U+202E, U+2066 to U+2069) become a backslash and three octal digits
     * for each of their bytes, as a console shows control bytes, so that no text can show its
     * characters in another order than it holds them. A text without them is as show gives it.
     */
    public static String forPicture(byte[] b) {
        return decode(b, false, true);
    }

    /**
     * As show, for a console, which may be a terminal: every control character but the line
     * end and the tab (the bytes below 32, 127, and the characters U+0080 to U+009F, whether
     * a UTF-8 sequence or a lone byte) and every direction override (see forPicture) becomes
     * a backslash and three octal digits for each of its bytes, so that no text can reach a
     * terminal as a control sequence or reorder what it shows.
     */
    public static String forConsole(byte[] b) {
        return decode(b, true, true);
    }

    /** Whether the character overrides the direction of the text around it (see forPicture). */
    public static boolean overridesDirection(int cp) {
        return cp >= 0x202A && cp <= 0x202E || cp >= 0x2066 && cp <= 0x2069;
    }

    private static String decode(byte[] b, boolean escapeControls) {
        return decode(b, escapeControls, false);
    }

    private static String decode(byte[] b, boolean escapeControls, boolean escapeOverrides) {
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
                if (escapeControls && cp <= 0x9F || escapeOverrides && overridesDirection(cp)) {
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

    /**
     * The columns that a terminal gives the character: 0 for one that joins the character
     * before it (combining marks, format characters, the vowels and finals of the Hangul
     * syllables' parts), 2 for a wide one (East Asian wide and full-width characters, emoji),
     * else 1. Control characters count 1: a picture shows them as blanks.
     */
    public static int columns(int cp) {
        if (cp < 0x300) {
            return 1;
        }
        int type = Character.getType(cp);
        if (type == Character.NON_SPACING_MARK || type == Character.ENCLOSING_MARK
                || type == Character.FORMAT && cp != 0x00AD
                || cp >= 0x1160 && cp <= 0x11FF || cp == 0x200B) {
            return 0;
        }
        int lo = 0;
        int hi = WIDE.length / 2 - 1;
        while (lo <= hi) {
            int mid = (lo + hi) >>> 1;
            if (cp < WIDE[2 * mid]) {
                hi = mid - 1;
            } else if (cp > WIDE[2 * mid + 1]) {
                lo = mid + 1;
            } else {
                return 2;
            }
        }
        return 1;
    }

    /** The wide characters, as ranges from and to (both included), in order. */
    private static final int[] WIDE = {
        0x1100, 0x115F, 0x231A, 0x231B, 0x2329, 0x232A, 0x23E9, 0x23EC, 0x23F0, 0x23F0,
        0x23F3, 0x23F3, 0x25FD, 0x25FE, 0x2614, 0x2615, 0x2648, 0x2653, 0x267F, 0x267F,
        0x2693, 0x2693, 0x26A1, 0x26A1, 0x26AA, 0x26AB, 0x26BD, 0x26BE, 0x26C4, 0x26C5,
        0x26CE, 0x26CE, 0x26D4, 0x26D4, 0x26EA, 0x26EA, 0x26F2, 0x26F3, 0x26F5, 0x26F5,
        0x26FA, 0x26FA, 0x26FD, 0x26FD, 0x2705, 0x2705, 0x270A, 0x270B, 0x2728, 0x2728,
        0x274C, 0x274C, 0x274E, 0x274E, 0x2753, 0x2755, 0x2757, 0x2757, 0x2795, 0x2797,
        0x27B0, 0x27B0, 0x27BF, 0x27BF, 0x2B1B, 0x2B1C, 0x2B50, 0x2B50, 0x2B55, 0x2B55,
        0x2E80, 0x303E, 0x3041, 0x33FF, 0x3400, 0x4DBF, 0x4E00, 0x9FFF, 0xA000, 0xA4CF,
        0xA960, 0xA97F, 0xAC00, 0xD7A3, 0xF900, 0xFAFF, 0xFE10, 0xFE19, 0xFE30, 0xFE6F,
        0xFF00, 0xFF60, 0xFFE0, 0xFFE6, 0x16FE0, 0x16FE4, 0x17000, 0x18CFF, 0x1B000, 0x1B2FF,
        0x1F004, 0x1F004, 0x1F0CF, 0x1F0CF, 0x1F18E, 0x1F18E, 0x1F191, 0x1F19A,
        0x1F200, 0x1F251, 0x1F300, 0x1F320, 0x1F32D, 0x1F335, 0x1F337, 0x1F37C,
        0x1F37E, 0x1F393, 0x1F3A0, 0x1F3CA, 0x1F3CF, 0x1F3D3, 0x1F3E0, 0x1F3F0,
        0x1F3F4, 0x1F3F4, 0x1F3F8, 0x1F43E, 0x1F440, 0x1F440, 0x1F442, 0x1F4FC,
        0x1F4FF, 0x1F53D, 0x1F54B, 0x1F54E, 0x1F550, 0x1F567, 0x1F57A, 0x1F57A,
        0x1F595, 0x1F596, 0x1F5A4, 0x1F5A4, 0x1F5FB, 0x1F64F, 0x1F680, 0x1F6C5,
        0x1F6CC, 0x1F6CC, 0x1F6D0, 0x1F6D2, 0x1F6D5, 0x1F6D7, 0x1F6EB, 0x1F6EC,
        0x1F6F4, 0x1F6FC, 0x1F7E0, 0x1F7EB, 0x1F90C, 0x1F93A, 0x1F93C, 0x1F945,
        0x1F947, 0x1F9FF, 0x1FA70, 0x1FAFF, 0x20000, 0x2FFFD, 0x30000, 0x3FFFD,
    };

    /** The columns that a terminal gives the text: the sum of its characters' (see columns). */
    public static int columns(CharSequence s) {
        int n = 0;
        for (int i = 0; i < s.length(); ) {
            int cp = Character.codePointAt(s, i);
            n += columns(cp);
            i += Character.charCount(cp);
        }
        return n;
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
