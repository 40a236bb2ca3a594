#include <vector>

#include "lib/error.h"
#include "lib/string_utils.h"
#include "model/ss_model.h"

SSModel::CellNodes SSModel::ensureCellNodes(const std::string& name) {
    // Both graphs always hold the same names, so testing one suffices.
    Node* precedent = precedents.findNode(name);
    if (precedent == nullptr) {
        precedent = precedents.addNode(name);
        return {precedent, dependents.addNode(name)};
    }
    return {precedent, dependents.requireNode(name)};
}

void SSModel::linkCells(const CellNodes& cell, const CellNodes& ref) {
    if (!precedents.hasArcBetween(cell.precedent, ref.precedent))
        precedents.addArc(cell.precedent, ref.precedent);
    if (!dependents.hasArcBetween(ref.dependent, cell.dependent))
        dependents.addArc(ref.dependent, cell.dependent);
}

void SSModel::replaceDependencies(const std::string& cell, const Set<std::string>& references) {
    CellNodes cellNodes = ensureCellNodes(cell);
    // The names the cell refers to now (its arcs, in the order of the names they enter) and
    // the new references (in ascending order) are walked side by side.
    std::vector<Node*> current;
    for (Arc* arc : cellNodes.precedent->arcs) {
        current.push_back(arc->to);
    }
    auto old = current.begin();
    for (const std::string& ref : references) {
        for (; old != current.end() && (*old)->name < ref; ++old) {
            unlinkCells(cellNodes, *old);
        }
        if (old != current.end() && (*old)->name == ref) {
            ++old;  // referred to before and now: its arcs stay
            continue;
        }
        linkCells(cellNodes, ensureCellNodes(ref));
    }
    for (; old != current.end(); ++old) {
        unlinkCells(cellNodes, *old);
    }
}

void SSModel::unlinkCells(const CellNodes& cell, Node* refPrecedent) {
    precedents.removeArc(cell.precedent, refPrecedent);
    dependents.removeArc(dependents.requireNode(refPrecedent->name), cell.dependent);
}

void SSModel::removeDependencies(const std::string& cell) {
    replaceDependencies(cell, Set<std::string>());
}

// Searches the stored formulas from the references for the cell. A formula already searched
// cannot lead to the cell when its first search did not, so each is searched once, at a cost
// linear in the size of the sheet; names without a formula end the search there. The search
// keeps its own list of formulas to search, so a long chain of formulas cannot exhaust the
// call stack.
bool SSModel::wouldCreateCycle(const std::string& cell, const Set<std::string>& references) const {
    Set<std::string> searched;
    std::vector<const Expression*> pending;
    auto follow = [&](const Set<std::string>& names) {
        for (const std::string& name : names) {
            auto formula = formulas.find(name);
            if (formula == formulas.end() || searched.contains(name))
                continue;
            searched.add(name);
            pending.push_back(formula->second.get());
        }
    };
    if (references.contains(cell))
        return true;
    follow(references);
    while (!pending.empty()) {
        const Expression* formula = pending.back();
        pending.pop_back();
        Set<std::string> next;
        collectFormulaReferences(*formula, next);
        if (next.contains(cell))
            return true;
        follow(next);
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
    show(name, text, true);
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
