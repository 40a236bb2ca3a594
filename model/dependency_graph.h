#pragma once

#include <vector>

// A set of cell numbers (CellIndex) for one search at a time: marking a cell and, afterwards,
// forgetting every marked cell cost O(1) per marked cell, however large the sheet.
class CellMarks {
  public:
    explicit CellMarks(int cells) : flags(cells, 0) {}

    // Marks the cell; false when it was marked already.
    bool mark(int cell) {
        if (flags[cell])
            return false;
        flags[cell] = 1;
        marked.push_back(cell);
        return true;
    }

    bool isMarked(int cell) const { return flags[cell] != 0; }

    // Forgets every mark.
    void clear() {
        for (int cell : marked)
            flags[cell] = 0;
        marked.clear();
    }

  private:
    std::vector<char> flags;  // by cell number
    std::vector<int> marked;
};

// The references between the cells of a sheet, by cell number, both ways: for every cell, the
// cells its formula refers to (its precedents) and the cells whose formulas refer to it (its
// dependents). Every list ascends (so it names the cells in name order) and holds a cell once.
// Only cells of the sheet are recorded: a name outside the sheet, or a word, can never hold a
// formula, so no recalculation ever starts from it. Memory: a few bytes per reference.
class DependencyGraph {
  public:
    explicit DependencyGraph(int cells) : precedents(cells), dependents(cells), marks(cells) {}

    const std::vector<int>& precedentsOf(int cell) const { return precedents[cell]; }
    const std::vector<int>& dependentsOf(int cell) const { return dependents[cell]; }

    // Makes the cell's precedents exactly refs (ascending, each once), and the cell a dependent
    // of exactly those: the references the cell keeps stay as they are, the dropped ones go and
    // the new ones come. Costs the two lists walked side by side, and for each reference that
    // goes or comes an insertion into or removal from a list of dependents.
    void setPrecedents(int cell, const std::vector<int>& refs);

    // Whether target is one of the cells or is reached from them along precedents: whether a
    // formula of target that referred to the cells would make it depend on itself. Each cell is
    // searched once, with a list of its own rather than the call stack, so the search costs at
    // most the size of the graph and a chain of any length is followed. Not for two searches at
    // once (it marks the cells it searched in a list of its own).
    bool reaches(const std::vector<int>& cells, int target) const;

  private:
    std::vector<std::vector<int>> precedents;  // by cell number
    std::vector<std::vector<int>> dependents;  // by cell number
    mutable CellMarks marks;                   // reaches's searched cells
};
