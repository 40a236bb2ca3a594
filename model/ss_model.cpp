/*
 * Checks cell names, installs and clears formulas, and tells the display what to show. Setting a
 * cell runs from name check and parsing through the cycle test to storage and recalculation, so
 * rejected input leaves the sheet unchanged. Clearing drops a cell's shown text, formula and arcs
 * together.
 */
#include "model/ss_model.h"

#include <cctype>
#include <memory>
#include <utility>
#include <vector>

#include "formula/parser.h"
#include "lib/cell_location.h"
#include "lib/error.h"
#include "lib/string_utils.h"

SSModel::SSModel(int nRows, int nCols, CellDisplay* display)
    : numRows(nRows), numCols(nCols), display(display) {}

bool SSModel::isValidCellName(const std::string& name) const {
    CellPosition location;
    if (!parseCellName(name, location))
        return false;
    if (location.row <= 0 || location.row > numRows)
        return false;
    if (!std::isalpha(static_cast<unsigned char>(location.column)))
        return false;
    // Zero-based: with numCols 3, C gives 2 and is accepted, while D gives 3 and is not.
    int column = location.column - 'A';
    return column >= 0 && column < numCols;
}

void SSModel::setCellFormula(const std::string& name, TokenScanner& scanner) {
    if (!isValidCellName(name)) {
        error(name + " does not identify a valid spreadsheet location.");
    }
    installFormula(canonicalCellName(name), std::unique_ptr<Expression>(parseFormula(scanner)));
}

void SSModel::installFormula(const std::string& name, std::unique_ptr<Expression> exp) {
    Set<std::string> references;
    collectFormulaReferences(*exp, references);
    if (wouldCreateCycle(name, references)) {
        error("expression would introduce a circular dependency.");
    }
    // As clearCell would, but the arcs of references the new formula keeps stay where they are,
    // so that a re-set formula costs what it changes in the graphs.
    if (formulas.count(name) != 0) {
        show(name, "", false);
        formulas.erase(name);
    }
    // Arcs and formula must both be in place before recalculation, which follows the dependents'
    // arcs and looks the formula up with at().
    replaceDependencies(name, references);
    formulas[name] = std::move(exp);
    recalculateCell(name);
}

void SSModel::clearSheet() {
    clearSheet(nullptr);
}

void SSModel::clearSheet(Formulas* removed) {
    // Names are copied first because clearCell erases entries from the map that the loop would
    // otherwise be walking.
    std::vector<std::string> names;
    for (const auto& entry : formulas) {
        names.push_back(entry.first);
    }
    for (const std::string& name : names) {
        // The move leaves a null pointer under the name until clearCell erases the entry.
        if (removed != nullptr)
            (*removed)[name] = std::move(formulas[name]);
        clearCell(name);
        // An emptied cell reads 0, like one that never had a formula.
        values.remove(name);
    }
}

void SSModel::clearCell(const std::string& name) {
    show(name, "", false);
    formulas.erase(name);
    removeDependencies(name);
}

void SSModel::show(const std::string& name, const std::string& text, bool flash) {
    // The display goes first: if it fails, shownTexts still holds the earlier text.
    display->displayCell(name, text, flash);
    if (text.empty()) {
        shownTexts.remove(name);
    } else {
        shownTexts.put(name, text);
    }
}
