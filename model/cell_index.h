#pragma once

#include <string>
#include <vector>

#include "formula/expression.h"

// The cells of a sheet of nRows rows and nCols columns (lettered from A; letters only, so at
// most 26), numbered from 0 in ascending order of their canonical names: A1, A10, A11, ...,
// A2, ..., B1, ... So cell numbers sort as the names do, and a list of numbers in ascending
// order lists the cells in name order. The model keeps its cells under these numbers and
// names them only where it talks to the outside (the values table, the display, reports).
class CellIndex {
  public:
    CellIndex(int nRows, int nCols);

    // The number of cells: rows times columns.
    int size() const { return static_cast<int>(names.size()); }

    // The number of the cell whose canonical name (canonicalCellName) is name, or -1 when the
    // name is not one of the sheet's cells: outside its rows or columns, not canonical, or a
    // word.
    int find(const std::string& name) const;

    // The canonical name of the cell with that number (0 <= cell < size()).
    const std::string& name(int cell) const { return names[cell]; }

    // The numbers of the sheet's cells that the expression refers to, ascending, each once.
    // Names outside the sheet and words are left out: they can never hold a formula, so no
    // change ever starts from them. Costs what gatherFormulaReferences costs plus the cells of
    // the sheet named, however many cells outside the sheet a range covers. Fails as
    // gatherFormulaReferences does for a formula that refers to more than MAX_REFERENCED_CELLS
    // names.
    std::vector<int> cellsReferredToBy(const Expression& exp) const;

  private:
    int numRows;
    int numCols;                     // the columns that are letters
    std::vector<int> rowRanks;       // by row - 1: the row's place in the string order of rows
    std::vector<int> rowsByRank;     // the rows in the string order of their numbers
    std::vector<std::string> names;  // by cell number
};
