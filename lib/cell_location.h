#pragma once

#include <string>

// A cell's place in the sheet: an upper-case column letter ('A' is the first column) and a row
// counting from 1. The sheet's bounds are not part of this record.
struct CellPosition {
    char column;
    int row;
};

// Reads a name of the form letter then row number, as standard stream extraction reads a char
// and then an int: leading whitespace and whitespace between letter and number are skipped,
// a sign and leading zeros are accepted, and nothing may follow the digits (not even a blank).
// On success stores the upper-case letter and the row in location and returns true; otherwise
// returns false and leaves location unchanged. Bounds are not checked.
bool parseCellName(const std::string& name, CellPosition& location);

// The canonical name: the upper-case column letter followed by the row in decimal.
std::string formatCellName(const CellPosition& location);

// The one name under which a cell is stored, shown and looked up: formatCellName of the location
// when parseCellName reads the text as one ("a01", "A001" and "A1" all give "A1"), and any other
// text folded to upper case ("total" gives "TOTAL").
std::string canonicalCellName(const std::string& name);
