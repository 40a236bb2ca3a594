#include "lib/string_utils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <ios>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include "lib/error.h"

namespace {

// The precision of a default output stream, which realToString keeps.
const int DEFAULT_SIGNIFICANT_DIGITS = 6;

// Enough significant digits to tell every double from its neighbours.
const int MAX_SIGNIFICANT_DIGITS = std::numeric_limits<double>::max_digits10;

// The lowest and highest character codes writeEscapedQuoted writes as themselves.
const unsigned char FIRST_PRINTABLE = 32;
const unsigned char LAST_PRINTABLE = 126;

// The number in default notation with upper-case letters and the given precision.
std::string formatReal(double d, int significantDigits) {
    std::ostringstream out;
    out << std::uppercase << std::setprecision(significantDigits) << d;
    return out.str();
}

bool isWhitespace(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// After a successful extraction: skips trailing whitespace and reports whether the stream
// is then exhausted. Avoids std::ws, which sets failbit when eof was already reached.
bool onlyWhitespaceLeft(std::istream& in) {
    int ch;
    while ((ch = in.peek()) != EOF && isWhitespace(ch)) {
        in.get();
    }
    return in.peek() == EOF;
}

// A stream over the text to convert, made once per thread and reset for each conversion:
// making a stream costs more than reading a short number from it, and every number in the
// back end's replies is read this way.
std::istringstream& conversionStream(const std::string& str) {
    thread_local std::istringstream in;
    in.clear();
    in.str(str);
    return in;
}

}  // namespace

std::string integerToString(int n) {
    // The digits a default stream writes, without the cost of building a stream: cell names
    // are formed by the thousand.
    return std::to_string(n);
}

int stringToInteger(const std::string& str) {
    std::istringstream& in = conversionStream(str);
    int value;
    in >> value;  // sets failbit on overflow as well as on a malformed number
    if (in.fail() || !onlyWhitespaceLeft(in)) {
        error("stringToInteger: Illegal integer format (" + str + ")");
    }
    return value;
}

std::string realToString(double d) {
    return formatReal(d, DEFAULT_SIGNIFICANT_DIGITS);
}

std::string realToExactString(double d) {
    if (!std::isfinite(d)) {
        return realToString(d);
    }
    for (int digits = DEFAULT_SIGNIFICANT_DIGITS; digits < MAX_SIGNIFICANT_DIGITS; digits++) {
        std::string text = formatReal(d, digits);
        // Read back the way stringToReal reads.
        std::istringstream in(text);
        double back;
        if (in >> back && back == d) {
            return text;
        }
    }
    return formatReal(d, MAX_SIGNIFICANT_DIGITS);
}

double stringToReal(const std::string& str) {
    // A plain number (a reply's width, a formula's literal) is converted directly: the same
    // correctly rounded value as the stream gives, at a fraction of its cost. Anything else
    // (blanks, a sign of +, a value out of range) goes through the stream, which has the
    // last word on what is accepted.
    const char* first = str.data();
    const char* last = first + str.size();
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    if (digits != last && ((*digits >= '0' && *digits <= '9') || *digits == '.')) {
        double value;
        std::from_chars_result r = std::from_chars(first, last, value);
        if (r.ec == std::errc() && r.ptr == last) {
            return value;
        }
    }
    std::istringstream& in = conversionStream(str);
    double value;
    in >> value;
    if (in.fail() || !onlyWhitespaceLeft(in)) {
        error("stringToReal: Illegal floating-point format (" + str + ")");
    }
    return value;
}

std::string toUpperCase(const std::string& str) {
    std::string result = str;
    for (char& ch : result) {
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
    }
    return result;
}

std::string toLowerCase(const std::string& str) {
    std::string result = str;
    for (char& ch : result) {
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return result;
}

bool startsWith(const std::string& str, const std::string& prefix) {
    return str.size() >= prefix.size() && str.compare(0, prefix.size(), prefix) == 0;
}

std::string trim(const std::string& str) {
    std::string::size_type start = 0;
    std::string::size_type end = str.size();
    while (start < end && isWhitespace(static_cast<unsigned char>(str[start]))) {
        start++;
    }
    while (end > start && isWhitespace(static_cast<unsigned char>(str[end - 1]))) {
        end--;
    }
    return str.substr(start, end - start);
}

void appendEscapedQuoted(std::string& out, const std::string& str) {
    out += '"';
    for (char c : str) {
        unsigned char ch = static_cast<unsigned char>(c);
        switch (ch) {
            case 7:
                out += "\\a";
                break;
            case 8:
                out += "\\b";
                break;
            case 9:
                out += "\\t";
                break;
            case 10:
                out += "\\n";
                break;
            case 11:
                out += "\\v";
                break;
            case 12:
                out += "\\f";
                break;
            case 13:
                out += "\\r";
                break;
            case '"':
                out += "\\042";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (ch >= FIRST_PRINTABLE && ch <= LAST_PRINTABLE) {
                    out += c;
                } else {
                    // Always three octal digits, so that a digit written after the escape
                    // can never be read as part of it.
                    out += '\\';
                    out += static_cast<char>('0' + ((ch >> 6) & 7));
                    out += static_cast<char>('0' + ((ch >> 3) & 7));
                    out += static_cast<char>('0' + (ch & 7));
                }
                break;
        }
    }
    out += '"';
}

void writeEscapedQuoted(std::ostream& out, const std::string& str) {
    std::string text;
    appendEscapedQuoted(text, str);
    out << text;
}
