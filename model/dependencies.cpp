#include <utility>
#include <vector>

#include "lib/error.h"
#include "lib/string_utils.h"
#include "model/ss_model.h"

void SSModel::ensureCellNodes(const std::string& name) {
    // Both graphs always hold the same names, so testing one suffices.
    if (precedents.findNode(name) == nullptr) {
        precedents.addNode(name);
        dependents.addNode(name);
    }
}

void SSModel::linkCells(const std::string& cell, const std::string& ref) {
    if (!precedents.hasArcBetween(cell, ref))
        precedents.addArc(cell, ref);
    if (!dependents.hasArcBetween(ref, cell))
        dependents.addArc(ref, cell);
}

void SSModel::addDependencies(const std::string& cell, const Set<std::string>& references) {
    ensureCellNodes(cell);
    for (const std::string& ref : references) {
        ensureCellNodes(ref);
        linkCells(cell, ref);
    }
}

void SSModel::removeDependencies(const std::string& cell) {
    // Names are taken first: the live arc set shrinks, and a removed arc may be released.
    std::vector<std::string> refs;
    for (Arc* arc : precedents.arcsFrom(cell)) {
        refs.push_back(arc->to->name);
    }
    for (const std::string& ref : refs) {
        precedents.removeArc(cell, ref);
        dependents.removeArc(ref, cell);
    }
}

// Searches the stored formulas from the references for the cell. A name already searched cannot
// lead to the cell when its first search did not, so each name is searched once, at a cost
// linear in the size of the sheet; the search keeps its own list of names to search, so a
// long chain of formulas cannot exhaust the call stack.
bool SSModel::wouldCreateCycle(const std::string& cell, const Set<std::string>& references) const {
    if (references.contains(cell))
        return true;
    Set<std::string> searched;
    std::vector<std::string> pending(references.begin(), references.end());
    while (!pending.empty()) {
        std::string name = std::move(pending.back());
        pending.pop_back();
        if (searched.contains(name))
            continue;
        searched.add(name);
        auto formula = formulas.find(name);
        if (formula == formulas.end())
            continue;
        Set<std::string> next;
        collectFormulaReferences(*formula->second, next);
        if (next.contains(cell))
            return true;
        for (const std::string& ref : next) {
            if (!searched.contains(ref))
                pending.push_back(ref);
        }
    }
    return false;
}

void SSModel::recalculateCell(const std::string& name) {
    // A failure stops the propagation: the cells after the failing one keep what they had.
    for (const std::string& cell : recalculationOrder(name)) {
        computeCell(cell);
    }
}

void SSModel::computeCell(const std::string& name) {
    const Expression& exp = *formulas.at(name);
    double value;
    std::string text;
    if (exp.getType() == TEXTSTRING) {
        value = 0;
        text = exp.toString();
    } else {
        value = exp.eval(values);
        text = realToString(value);
    }
    values.put(name, value);
    display->displayCell(name, text, true);
}

// The reverse of the finishing order of a depth-first search over the dependents, each cell
// searched once, a cell's dependents taken in descending name order. The search keeps its own
// stack, so a long chain of cells cannot exhaust the call stack.
std::vector<std::string> SSModel::recalculationOrder(const std::string& name) const {
    struct Visit {
        std::string cell;
        std::vector<std::string> next;  // dependents still to search, the next one last
    };
    auto visit = [this](const std::string& cell) {
        Visit v{cell, {}};
        // The arcs come in ascending order of the dependents' names; the last is taken first.
        for (Arc* arc : dependents.requireNode(cell)->arcs) {
            v.next.push_back(arc->to->name);
        }
        return v;
    };
    std::vector<std::string> finished;
    Set<std::string> seen;
    std::vector<Visit> stack;
    seen.add(name);
    stack.push_back(visit(name));
    while (!stack.empty()) {
        Visit& top = stack.back();
        if (top.next.empty()) {
            finished.push_back(top.cell);
            stack.pop_back();
            continue;
        }
        std::string cell = top.next.back();
        top.next.pop_back();
        if (!seen.contains(cell)) {
            seen.add(cell);
            stack.push_back(visit(cell));
        }
    }
    return std::vector<std::string>(finished.rbegin(), finished.rend());
}
