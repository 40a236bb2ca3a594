#include "platform/request_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Whole numbers below a million have at most six digits, so the stream writes them plainly;
// they are most of what a session sends (coordinates and sizes).
const double PLAIN_INTEGER_LIMIT = 1e6;

}  // namespace

void appendInteger(std::string& out, long long n) {
    char digits[24];
    int length = 0;
    unsigned long long magnitude =
        n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0)
        out += '-';
    while (length > 0)
        out += digits[--length];
}

void appendReal(std::string& out, double x) {
    if (x > -PLAIN_INTEGER_LIMIT && x < PLAIN_INTEGER_LIMIT) {
        long long whole = static_cast<long long>(x);
        if (static_cast<double>(whole) == x) {
            if (whole == 0 && std::signbit(x)) {
                out += "-0";
            } else {
                appendInteger(out, whole);
            }
            return;
        }
    }
    // The stream's own conversion for a double without flags is "%.6g".
    char text[32];
    int length = std::snprintf(text, sizeof text, "%.6g", x);
    if (length > 0)
        out.append(text, static_cast<size_t>(length) < sizeof text ? length : sizeof text - 1);
}

void appendId(std::string& out, const void* object) {
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(object);
    if (address == 0) {
        out += '0';
        return;
    }
    static const char HEX[] = "0123456789abcdef";
    char digits[2 * sizeof address];
    int length = 0;
    while (address != 0) {
        digits[length++] = HEX[address & 15];
        address >>= 4;
    }
    out += "0x";
    while (length > 0)
        out += digits[--length];
}
