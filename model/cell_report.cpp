/*
 * Prints what a cell holds and how it is linked, from the stored formulas and both dependency
 * graphs, changing neither. The name is validated as given, then made canonical, because formulas
 * and graph nodes are keyed by canonical names.
 */
#include <iostream>

#include "lib/cell_location.h"
#include "model/ss_model.h"

void SSModel::printCellList(const Set<Arc*>& arcs) const {
    if (arcs.isEmpty()) {
        std::cout << "[none]";
        return;
    }
    for (Arc* arc : arcs) {
        std::cout << arc->to->name << " ";
    }
}

void SSModel::printCellReport(const std::string& given) const {
    std::cout << std::endl;
    if (!isValidCellName(given)) {
        std::cout << "   Cell " << given << " isn't even valid." << std::endl;
        std::cout << std::endl;
        return;
    }
    const std::string name = canonicalCellName(given);
    auto formula = formulas.find(name);
    if (formula != formulas.end()) {
        std::cout << "   " << name << " = " << formula->second->toString() << std::endl;
        std::cout << "   Cells that " << name << " directly depends on: ";
        // A stored formula guarantees this node: installFormula has replaceDependencies create it
        // before storing the formula.
        printCellList(precedents.requireNode(name)->arcs);
        std::cout << std::endl;
    } else {
        std::cout << "   Cell " << name << " is empty." << std::endl;
    }
    std::cout << "   Cells that directly depend on " << name << ": ";
    // An empty cell can still have dependents; a name never set or referred to has no node.
    if (dependents.findNode(name) != nullptr) {
        printCellList(dependents.requireNode(name)->arcs);
    } else {
        printCellList(Set<Arc*>());
    }
    std::cout << std::endl;
    std::cout << std::endl;
}
