#pragma once

// What the squares of a RecordingDisplay show after its entries, for tests of the model.

#include <map>
#include <string>
#include <vector>

namespace display_grid {

// What each square shows: its text, "*" in front when it was drawn flashed.
using Grid = std::map<std::string, std::string>;

// The grid after the entries of a RecordingDisplay, given the grid before them.
inline Grid gridAfter(Grid grid, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        size_t blank = entry.find(' ');
        std::string text = entry.substr(blank + 1);
        if (text == "-") {
            grid.erase(entry.substr(0, blank));
        } else {
            grid[entry.substr(0, blank)] = text;
        }
    }
    return grid;
}

// The same grid whatever was flashed.
inline Grid unflashed(Grid grid) {
    for (auto& square : grid) {
        if (!square.second.empty() && square.second[0] == '*')
            square.second.erase(0, 1);
    }
    return grid;
}

}  // namespace display_grid
