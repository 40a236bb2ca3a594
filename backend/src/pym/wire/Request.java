package pym.wire;

import java.nio.charset.StandardCharsets;

/**
 * One request line split into its name and its arguments, read by the argument kinds that the
 * request's entry in the catalogue lists:
 * I id, S quoted text (escapes decoded), W raw text, D real, N integer, B truth value.
 */
public final class Request {
    /** A line that does not fit its request's form; the message says what was wrong. */
    public static final class Malformed extends Exception {
        private static final long serialVersionUID = 1L;

        Malformed(String message) {
            super(message);
        }
    }

    final String name;
    private final Object[] args;
    /** System.nanoTime() when the line was read from the input. */
    public final long arrived;

    private Request(String name, Object[] args, long arrived) {
        this.name = name;
        this.args = args;
        this.arrived = arrived;
    }

    public String id(int i) {
        return (String) args[i];
    }

    public byte[] bytes(int i) {
        return (byte[]) args[i];
    }

    public String text(int i) {
        return Text.show((byte[]) args[i]);
    }

    public String raw(int i) {
        return (String) args[i];
    }

    public double real(int i) {
        return (Double) args[i];
    }

    public int integer(int i) {
        return (Integer) args[i];
    }

    public boolean flag(int i) {
        return (Boolean) args[i];
    }

    /** The request name: the bytes before the first '(' (or the whole line), trimmed. */
    public static String nameOf(byte[] line) {
        int end = 0;
        while (end < line.length && line[end] != '(') {
            end++;
        }
        return new String(line, 0, end, StandardCharsets.ISO_8859_1).trim();
    }

    /**
     * Reads the arguments of a line whose name is known to take the given kinds; arrived is
     * when the line was read (System.nanoTime()). The blanks between the parts are skipped in
     * place, without a call each: before the program's first commands this runs interpreted,
     * for thousands of lines, and a call costs more there than the work it would do.
     */
    public static Request parse(byte[] line, String name, String kinds, long arrived)
            throws Malformed {
        Cursor c = new Cursor(line);
        int n = line.length;
        int p = 0;
        while (p < n && (line[p] == ' ' || line[p] == '\t')) {
            p++;
        }
        p += name.length();
        while (p < n && (line[p] == ' ' || line[p] == '\t')) {
            p++;
        }
        if (p >= n || line[p] != '(') {
            throw new Malformed(name + ": missing '(' after the request name");
        }
        p++;
        int count = kinds.length();
        Object[] args = new Object[count];
        for (int k = 0; k < count; k++) {
            while (p < n && (line[p] == ' ' || line[p] == '\t')) {
                p++;
            }
            if (k > 0) {
                if (p >= n || line[p] != ',') {
                    c.pos = p;
                    throw new Malformed(name + ": expected " + count + " arguments, found " + k
                            + (c.peek() == ')' ? "" : " and then '" + c.rest() + "'"));
                }
                p++;
                while (p < n && (line[p] == ' ' || line[p] == '\t')) {
                    p++;
                }
            }
            c.pos = p;
            args[k] = c.argument(name, k + 1, kinds.charAt(k), k == count - 1);
            p = c.pos;
        }
        while (p < n && (line[p] == ' ' || line[p] == '\t')) {
            p++;
        }
        c.pos = p;
        if (p >= n || line[p] != ')') {
            if (c.peek() == ',') {
                throw new Malformed(name + ": too many arguments (expected " + count + ")");
            }
            throw new Malformed(name + ": expected ')' but found "
                    + (c.atEnd() ? "the end of the line" : "'" + c.rest() + "'"));
        }
        p++;
        while (p < n && (line[p] == ' ' || line[p] == '\t')) {
            p++;
        }
        if (p < n) {
            c.pos = p;
            throw new Malformed(name + ": unexpected text after ')': '" + c.rest() + "'");
        }
        return new Request(name, args, arrived);
    }

    /** A growing byte buffer without the locking of ByteArrayOutputStream. */
    private static final class Bytes {
        private byte[] bytes;
        private int length;

        Bytes(int capacity) {
            bytes = new byte[capacity];
        }

        void write(int v) {
            if (length == bytes.length) {
                bytes = java.util.Arrays.copyOf(bytes, length * 2);
            }
            bytes[length++] = (byte) v;
        }

        byte[] toByteArray() {
            return java.util.Arrays.copyOf(bytes, length);
        }
    }

    private static final class Cursor {
        final byte[] line;
        int pos;

        Cursor(byte[] line) {
            this.line = line;
        }

        boolean atEnd() {
            return pos >= line.length;
        }

        int peek() {
            return atEnd() ? -1 : line[pos];
        }

        boolean take(char ch) {
            if (peek() == ch) {
                pos++;
                return true;
            }
            return false;
        }

        void skipSpaces() {
            while (!atEnd() && (line[pos] == ' ' || line[pos] == '\t')) {
                pos++;
            }
        }

        String rest() {
            String s = new String(line, pos, line.length - pos, StandardCharsets.ISO_8859_1);
            return s.length() > 40 ? s.substring(0, 40) + "..." : s;
        }

        /** The request name and argument number, for messages; built only when one is needed. */
        private String requestName;
        private int argumentNumber;

        String where() {
            return requestName + ": argument " + argumentNumber;
        }

        Object argument(String name, int number, char kind, boolean last) throws Malformed {
            requestName = name;
            argumentNumber = number;
            switch (kind) {
                case 'I': {
                    int start = plain(false);
                    return new String(line, start, pos - 1 - start, StandardCharsets.ISO_8859_1);
                }
                case 'W': {
                    int start = plain(last);
                    return new String(line, start, pos - 1 - start, StandardCharsets.UTF_8);
                }
                case 'S':
                    return quoted();
                case 'D':
                    return real();
                case 'N':
                    return integer();
                case 'B':
                    return flag();
                default:
                    throw new IllegalStateException("kind " + kind);
            }
        }

        /**
         * An id or raw text: everything up to the closing quote, nothing escaped. Returns where
         * the text starts; it ends just before pos - 1, the closing quote.
         */
        int plain(boolean last) throws Malformed {
            if (pos >= line.length || line[pos] != '"') {
                throw new Malformed(where() + " should be a text in double quotes");
            }
            int start = ++pos;
            int end = -1;
            if (last) {
                // A raw text may itself hold a quote: the last one before the final ')' ends it.
                int close = line.length - 1;
                while (close > start && (line[close] == ' ' || line[close] == '\t')) {
                    close--;
                }
                if (close >= start && line[close] == ')') {
                    int q = close - 1;
                    while (q >= start && (line[q] == ' ' || line[q] == '\t')) {
                        q--;
                    }
                    if (q >= start && line[q] == '"') {
                        end = q;
                    }
                }
            }
            if (end < 0) {
                end = start;
                while (end < line.length && line[end] != '"') {
                    end++;
                }
                if (end >= line.length) {
                    throw new Malformed(where() + ": the closing double quote is missing");
                }
            }
            pos = end + 1;
            return start;
        }

        byte[] quoted() throws Malformed {
            if (!take('"')) {
                throw new Malformed(where() + " should be a text in double quotes");
            }
            // Most texts hold no escape: those are copied in one piece.
            int end = pos;
            while (end < line.length && line[end] != '"' && line[end] != '\\') {
                end++;
            }
            if (end < line.length && line[end] == '"') {
                byte[] text = java.util.Arrays.copyOfRange(line, pos, end);
                pos = end + 1;
                return text;
            }
            Bytes out = new Bytes(end - pos + 16);
            while (true) {
                if (atEnd()) {
                    throw new Malformed(where() + ": the closing double quote is missing");
                }
                int c = line[pos++] & 0xFF;
                if (c == '"') {
                    return out.toByteArray();
                }
                if (c != '\\') {
                    out.write(c);
                    continue;
                }
                if (atEnd()) {
                    throw new Malformed(where() + ": the text ends in a lone backslash");
                }
                int e = line[pos++] & 0xFF;
                switch (e) {
                    case 'a': out.write(7); break;
                    case 'b': out.write(8); break;
                    case 't': out.write(9); break;
                    case 'n': out.write(10); break;
                    case 'v': out.write(11); break;
                    case 'f': out.write(12); break;
                    case 'r': out.write(13); break;
                    case '\\': out.write('\\'); break;
                    case '"': out.write('"'); break;
                    case '\'': out.write('\''); break;
                    case '?': out.write('?'); break;
                    case 'x': {
                        int v = 0;
                        int digits = 0;
                        while (digits < 2 && !atEnd() && Character.digit(line[pos], 16) >= 0) {
                            v = v * 16 + Character.digit(line[pos++], 16);
                            digits++;
                        }
                        if (digits == 0) {
                            throw new Malformed(where() + ": \\x without hexadecimal digits");
                        }
                        out.write(v);
                        break;
                    }
                    default:
                        if (e >= '0' && e <= '7') {
                            int v = e - '0';
                            int digits = 1;
                            while (digits < 3 && !atEnd() && line[pos] >= '0' && line[pos] <= '7'
                                    && v * 8 + (line[pos] - '0') <= 255) {
                                v = v * 8 + (line[pos++] - '0');
                                digits++;
                            }
                            out.write(v);
                        } else {
                            throw new Malformed(where() + ": unknown escape \\" + (char) e);
                        }
                }
            }
        }

        String token() {
            int start = pos;
            while (!atEnd() && line[pos] != ',' && line[pos] != ')' && line[pos] != ' ') {
                pos++;
            }
            return new String(line, start, pos - start, StandardCharsets.ISO_8859_1);
        }

        Double real() throws Malformed {
            // The usual case, a whole number of a few digits, without building a text.
            int p = pos;
            boolean negative = p < line.length && line[p] == '-';
            if (negative) {
                p++;
            }
            int digitsStart = p;
            long v = 0;
            while (p < line.length && p - digitsStart < 15 && line[p] >= '0' && line[p] <= '9') {
                v = v * 10 + (line[p++] - '0');
            }
            if (p > digitsStart && p < line.length
                    && (line[p] == ',' || line[p] == ')' || line[p] == ' ')) {
                pos = p;
                double d = v;
                return negative ? -d : d;
            }
            String t = token();
            switch (t) {
                case "inf": case "+inf": return Double.POSITIVE_INFINITY;
                case "-inf": return Double.NEGATIVE_INFINITY;
                case "nan": case "-nan": return Double.NaN;
                default: break;
            }
            if (!isDecimal(t)) {
                throw new Malformed(where() + " should be a number, not '" + t + "'");
            }
            return Double.parseDouble(t);
        }

        /** Digits with an optional sign, point and exponent (what a C++ stream writes). */
        static boolean isDecimal(String t) {
            int i = 0;
            int n = t.length();
            if (i < n && (t.charAt(i) == '-' || t.charAt(i) == '+')) {
                i++;
            }
            int digits = 0;
            while (i < n && Character.isDigit(t.charAt(i))) {
                i++;
                digits++;
            }
            if (i < n && t.charAt(i) == '.') {
                i++;
                while (i < n && Character.isDigit(t.charAt(i))) {
                    i++;
                    digits++;
                }
            }
            if (digits == 0) {
                return false;
            }
            if (i < n && (t.charAt(i) == 'e' || t.charAt(i) == 'E')) {
                i++;
                if (i < n && (t.charAt(i) == '-' || t.charAt(i) == '+')) {
                    i++;
                }
                int exp = 0;
                while (i < n && Character.isDigit(t.charAt(i))) {
                    i++;
                    exp++;
                }
                if (exp == 0) {
                    return false;
                }
            }
            return i == n;
        }

        Integer integer() throws Malformed {
            String t = token();
            try {
                return Integer.parseInt(t.startsWith("+") ? t.substring(1) : t);
            } catch (NumberFormatException e) {
                throw new Malformed(where() + " should be an integer, not '" + t + "'");
            }
        }

        Boolean flag() throws Malformed {
            String t = token();
            switch (t) {
                case "true": case "1": return Boolean.TRUE;
                case "false": case "0": return Boolean.FALSE;
                default:
                    throw new Malformed(where() + " should be true or false, not '" + t + "'");
            }
        }
    }
}
