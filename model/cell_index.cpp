#include "model/cell_index.h"

#include <algorithm>
#include <cctype>

#include "lib/cell_location.h"
#include "lib/string_utils.h"

CellIndex::CellIndex(int nRows, int nCols)
    : numRows(std::max(nRows, 0)), numCols(std::min(std::max(nCols, 0), 26)) {
    // A name is its column letter followed by its row, so the names come column by column, and
    // within a column in the string order of the rows' digits ("10" before "2").
    std::vector<std::string> rowTexts;
    for (int row = 1; row <= numRows; row++)
        rowTexts.push_back(integerToString(row));
    for (int row = 1; row <= numRows; row++)
        rowsByRank.push_back(row);
    std::sort(rowsByRank.begin(), rowsByRank.end(),
              [&](int a, int b) { return rowTexts[a - 1] < rowTexts[b - 1]; });
    rowRanks.resize(numRows);
    for (int rank = 0; rank < numRows; rank++)
        rowRanks[rowsByRank[rank] - 1] = rank;
    names.reserve(static_cast<size_t>(numRows) * numCols);
    for (int column = 0; column < numCols; column++) {
        for (int rank = 0; rank < numRows; rank++)
            names.push_back(static_cast<char>('A' + column) + rowTexts[rowsByRank[rank] - 1]);
    }
}

int CellIndex::find(const std::string& name) const {
    CellPosition cell;
    if (!parseCellName(name, cell) || cell.row < 1 || cell.row > numRows)
        return -1;
    int column = cell.column - 'A';
    if (column < 0 || column >= numCols)
        return -1;
    int number = column * numRows + rowRanks[cell.row - 1];
    return names[number] == name ? number : -1;
}

std::vector<int> CellIndex::cellsReferredToBy(const Expression& exp) const {
    FormulaReferences refs = gatherFormulaReferences(exp);
    std::vector<int> cells;
    // A block is cut to the sheet before its cells are walked. Its column letter is named in
    // upper case, as the range's names are.
    for (const FormulaReferences::Block& block : refs.blocks) {
        int column = std::toupper(static_cast<unsigned char>(block.column)) - 'A';
        if (column < 0 || column >= numCols)
            continue;
        long long first = std::max(block.firstRow, 1LL);
        long long last = std::min(block.lastRow, static_cast<long long>(numRows));
        for (long long row = first; row <= last; row++)
            cells.push_back(column * numRows + rowRanks[row - 1]);
    }
    // The blocks of a column neither overlap nor touch, but a column given in both cases would
    // name its cells twice.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}
