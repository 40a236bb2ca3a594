#include "lib/cell_location.h"

#include <cctype>
#include <sstream>

#include "lib/string_utils.h"

bool parseCellName(const std::string& name, CellPosition& location) {
    std::istringstream in(name);
    char letter = 0;
    int row = 0;
    in >> letter >> row;
    // eof() after the number means the digits ran to the end of the text.
    if (in.fail() || !std::isalpha(static_cast<unsigned char>(letter)) || !in.eof()) {
        return false;
    }
    location.column = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    location.row = row;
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
