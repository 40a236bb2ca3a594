/*
 * Updates both directions of the reference graph together, using binary search to keep each
 * dependents list ascending, and answers reachability queries by walking the precedents lists with
 * an explicit stack.
 */
#include "model/dependency_graph.h"

#include <algorithm>

namespace {

void insertSorted(std::vector<int>& list, int cell) {
    list.insert(std::lower_bound(list.begin(), list.end(), cell), cell);
}

void eraseSorted(std::vector<int>& list, int cell) {
    auto place = std::lower_bound(list.begin(), list.end(), cell);
    if (place != list.end() && *place == cell)
        list.erase(place);
}

}  // namespace

void DependencyGraph::setPrecedents(int cell, const std::vector<int>& refs) {
    const std::vector<int>& old = precedents[cell];
    auto before = old.begin();
    auto now = refs.begin();
    // With old {2, 5} and refs {5, 7}, cell leaves the dependents of 2, stays in those of 5 and
    // joins those of 7.
    while (before != old.end() || now != refs.end()) {
        if (now == refs.end() || (before != old.end() && *before < *now)) {
            eraseSorted(dependents[*before++], cell);
        } else if (before == old.end() || *now < *before) {
            insertSorted(dependents[*now++], cell);
        } else {
            ++before;  // referred to before and now: it stays
            ++now;
        }
    }
    // Stored last, because old and its iterator refer to this very list during the walk.
    precedents[cell] = refs;
}

bool DependencyGraph::reaches(const std::vector<int>& cells, int target) const {
    std::vector<int> pending;
    for (int cell : cells) {
        if (marks.mark(cell))
            pending.push_back(cell);
    }
    bool found = false;
    while (!pending.empty() && !found) {
        int cell = pending.back();
        pending.pop_back();
        found = cell == target;
        for (int next : precedents[cell]) {
            if (marks.mark(next))
                pending.push_back(next);
        }
    }
    // Needed after an early hit too: a leftover mark would make the next search skip that cell.
    marks.clear();
    return found;
}
