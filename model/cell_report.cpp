#include <iostream>
#include <vector>

#include "lib/cell_location.h"
#include "lib/collections/set.h"
#include "model/ss_model.h"

namespace {

// The names, each followed by a blank, or "[none]".
template <typename Names>
void printNames(const Names& names) {
    if (names.begin() == names.end()) {
        std::cout << "[none]";
        return;
    }
    for (const std::string& name : names) {
        std::cout << name << " ";
    }
}

}  // namespace

void SSModel::printCellReport(const std::string& given) const {
    std::cout << std::endl;
    if (!isValidCellName(given)) {
        std::cout << "   Cell " << given << " isn't even valid." << std::endl;
        std::cout << std::endl;
        return;
    }
    const std::string name = canonicalCellName(given);
    int cell = cellIndex.find(name);
    if (const Expression* formula = formulas->byCell[cell].get()) {
        std::cout << "   " << name << " = " << formula->toString() << std::endl;
        // Every name the formula refers to, in ascending order, also those outside the sheet
        // and words, which the graph does not hold.
        Set<std::string> references;
        collectFormulaReferences(*formula, references);
        std::cout << "   Cells that " << name << " directly depends on: ";
        printNames(references);
        std::cout << std::endl;
    } else {
        std::cout << "   Cell " << name << " is empty." << std::endl;
    }
    std::vector<std::string> dependents;
    for (int dependent : formulas->graph.dependentsOf(cell))
        dependents.push_back(cellIndex.name(dependent));
    std::cout << "   Cells that directly depend on " << name << ": ";
    printNames(dependents);
    std::cout << std::endl;
    std::cout << std::endl;
}
