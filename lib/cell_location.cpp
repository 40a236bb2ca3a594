#include "lib/cell_location.h"

#include <cctype>
#include <limits>

#include "lib/string_utils.h"

namespace {

// The characters a stream's standard extraction skips as whitespace.
bool isStreamSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Reads the text as a string stream's char and then int extraction would, without building a
// stream (names are read by the thousand): whitespace before the letter and before the number,
// an optional sign directly before the digits, a value that fits an int, and the digits running
// to the end of the text.
bool parseCellName(const std::string& name, CellPosition& location) {
    size_t i = 0;
    const size_t n = name.size();
    while (i < n && isStreamSpace(name[i]))
        i++;
    if (i == n || !std::isalpha(static_cast<unsigned char>(name[i])))
        return false;
    char letter = name[i++];
    while (i < n && isStreamSpace(name[i]))
        i++;
    bool negative = false;
    if (i < n && (name[i] == '+' || name[i] == '-')) {
        negative = name[i] == '-';
        i++;
    }
    if (i == n || !isDigit(name[i]))
        return false;
    long long value = 0;
    for (; i < n && isDigit(name[i]); i++) {
        value = value * 10 + (name[i] - '0');
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (i != n)
        return false;
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return false;
    location.column = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    location.row = static_cast<int>(value);
    return true;
}

std::string formatCellName(const CellPosition& location) {
    return toUpperCase(std::string(1, location.column)) + integerToString(location.row);
}

std::string canonicalCellName(const std::string& name) {
    CellPosition location;
    if (parseCellName(name, location))
        return formatCellName(location);
    return toUpperCase(name);
}
