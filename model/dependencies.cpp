#include <vector>

#include "lib/error.h"
#include "lib/string_utils.h"
#include "model/ss_model.h"

std::vector<int> SSModel::checkedReferences(const SheetFormulas& sheet, int cell,
                                            const Expression& exp) const {
    std::vector<int> references = cellIndex.cellsReferredToBy(exp);
    if (wouldCreateCycle(sheet, cell, references))
        error("expression would introduce a circular dependency.");
    return references;
}

bool SSModel::wouldCreateCycle(const SheetFormulas& sheet, int cell,
                               const std::vector<int>& references) const {
    // Only cells with formulas have precedents, so the search follows formulas alone; names
    // outside the sheet and words have none to follow.
    return sheet.graph.reaches(references, cell);
}

void SSModel::recalculateCell(int cell) {
    // A failure stops the propagation: the cells after the failing one keep what they had.
    for (int next : recalculationOrder(cell, nullptr)) {
        computeCell(next);
    }
}

void SSModel::computeCell(int cell) {
    const Expression& exp = *formulas->byCell[cell];
    double value;
    std::string text;
    if (exp.getType() == TEXTSTRING) {
        value = 0;
        text = exp.toString();
    } else {
        value = exp.eval(values);
        text = realToString(value);
    }
    values.put(cellIndex.name(cell), value);
    show(cell, text, true);
}

// The reverse of the finishing order of a depth-first search over the dependents, each cell
// searched once, a cell's dependents taken in descending name order. The search keeps its own
// stack, so a long chain of cells cannot exhaust the call stack.
std::vector<int> SSModel::recalculationOrder(int cell, const CellMarks* within) const {
    struct Visit {
        int cell;
        size_t next;  // how many of its dependents, from the last one down, are left to search
    };
    const DependencyGraph& graph = formulas->graph;
    std::vector<int> finished;
    std::vector<Visit> stack;
    searchMarks.mark(cell);
    stack.push_back({cell, graph.dependentsOf(cell).size()});
    while (!stack.empty()) {
        Visit& top = stack.back();
        if (top.next == 0) {
            finished.push_back(top.cell);
            stack.pop_back();
            continue;
        }
        // The dependents ascend in name order; the last is taken first.
        int next = graph.dependentsOf(top.cell)[--top.next];
        if ((within == nullptr || within->isMarked(next)) && searchMarks.mark(next))
            stack.push_back({next, graph.dependentsOf(next).size()});
    }
    searchMarks.clear();
    return std::vector<int>(finished.rbegin(), finished.rend());
}
