/*
 * Installs formulas into the sheet, empties it, and passes cell texts to the display. A new
 * formula is parsed and checked first, then replaces the old one, and only then is the cell
 * recalculated. Display changes go through show, whose record applySheet compares when it undoes a
 * failed load.
 */
#include "model/ss_model.h"

#include <cctype>
#include <memory>
#include <utility>
#include <vector>

#include "formula/parser.h"
#include "lib/cell_location.h"
#include "lib/error.h"

// Members initialise in declaration order, so cellIndex must stay declared before formulas,
// shownTexts and searchMarks, which take their size from it.
SSModel::SSModel(int nRows, int nCols, CellDisplay* display)
    : numRows(nRows),
      numCols(nCols),
      cellIndex(nRows, nCols),
      formulas(std::make_unique<SheetFormulas>(cellIndex.size())),
      shownTexts(cellIndex.size()),
      display(display),
      searchMarks(cellIndex.size()) {}

bool SSModel::isValidCellName(const std::string& name) const {
    CellPosition location;
    if (!parseCellName(name, location))
        return false;
    if (location.row <= 0 || location.row > numRows)
        return false;
    if (!std::isalpha(static_cast<unsigned char>(location.column)))
        return false;
    int column = location.column - 'A';
    // With 5 columns, 'E' gives 4 and passes, while 'F' gives 5 and fails.
    return column >= 0 && column < numCols;
}

void SSModel::setCellFormula(const std::string& name, TokenScanner& scanner) {
    if (!isValidCellName(name)) {
        error(name + " does not identify a valid spreadsheet location.");
    }
    installFormula(cellIndex.find(canonicalCellName(name)),
                   std::unique_ptr<Expression>(parseFormula(scanner)));
}

void SSModel::installFormula(int cell, std::unique_ptr<Expression> exp) {
    // This may throw, so it comes before the first change to the display, graph or formulas.
    std::vector<int> references = checkedReferences(*formulas, cell, *exp);
    // The old formula's references that the new one keeps stay where they are, so that a
    // re-set formula costs what it changes in the graph.
    if (formulas->byCell[cell])
        show(cell, "", false);
    formulas->graph.setPrecedents(cell, references);
    formulas->byCell[cell] = std::move(exp);
    recalculateCell(cell);
}

void SSModel::clearSheet() {
    showEmptied(*formulas);
    // Replaced only after showEmptied, which needs the old formulas to know which cells to blank.
    formulas = std::make_unique<SheetFormulas>(cellIndex.size());
}

void SSModel::showEmptied(const SheetFormulas& f) {
    for (int cell = 0; cell < cellIndex.size(); cell++) {
        if (!f.byCell[cell])
            continue;
        show(cell, "", false);
        values.remove(cellIndex.name(cell));
    }
}

void SSModel::show(int cell, const std::string& text, bool flash) {
    display->displayCell(cellIndex.name(cell), text, flash);
    shownTexts[cell] = text;
}
