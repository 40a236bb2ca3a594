#include "model/ss_model.h"

#include <cctype>
#include <memory>
#include <vector>

#include "formula/parser.h"
#include "lib/cell_location.h"
#include "lib/error.h"
#include "lib/string_utils.h"

SSModel::SSModel(int nRows, int nCols, SSView* view) : numRows(nRows), numCols(nCols), view(view) {}

SSModel::~SSModel() {
    for (const std::string& name : formulas) {
        delete formulas.get(name);
    }
}

bool SSModel::isValidCellName(const std::string& name) const {
    CellPosition location;
    if (!parseCellName(name, location))
        return false;
    if (location.row <= 0 || location.row > numRows)
        return false;
    if (!std::isalpha(static_cast<unsigned char>(location.column)))
        return false;
    int column = location.column - 'A';
    return column >= 0 && column < numCols;
}

void SSModel::setCellFormula(const std::string& name, TokenScanner& scanner) {
    if (!isValidCellName(name)) {
        error(name + " does not identify a valid spreadsheet location.");
    }
    // Held here until it is stored, so that a refused formula is released.
    std::unique_ptr<Expression> exp(parseFormula(scanner));
    Set<std::string> references;
    exp->collectReferencedCells(references);
    if (wouldCreateCycle(name, references)) {
        error("expression would introduce a circular dependency.");
    }
    if (formulas.containsKey(name))
        clearCell(name);
    addDependencies(name, references);
    formulas.put(name, exp.release());
    recalculateCell(name);
}

void SSModel::clearSheet() {
    std::vector<std::string> names(formulas.begin(), formulas.end());
    for (const std::string& name : names) {
        clearCell(name);
    }
}

void SSModel::clearCell(const std::string& name) {
    view->displayCell(name, "", false);
    delete formulas.get(name);
    formulas.remove(name);
    removeDependencies(name);
}
