#pragma once

// Turns the request lines that the grid view sends while it shows cells back into one entry
// per displayCell call, so that model tests can check what was shown where, in which order
// and with or without a flash.

#include <string>
#include <utility>
#include <vector>

#include "tests/support/scripted_back_end.h"

namespace view_log {

struct Request {
    std::string name;
    std::vector<std::string> args;
};

// Geometry of the view at its created size.
const double ROW_HEADER_WIDTH = 22;
const double COLUMN_HEADER_HEIGHT = 15;
const double COLUMN_WIDTH = 96;
const double ROW_HEIGHT = 15;

// The name of the cell whose inner box (one pixel inside the grid lines) starts at (x, y), or
// the empty text when (x, y) is no such corner.
inline std::string cellAt(double x, double y) {
    double col = (x - 1 - ROW_HEADER_WIDTH) / COLUMN_WIDTH;
    double row = (y - 1 - COLUMN_HEADER_HEIGHT) / ROW_HEIGHT;
    if (col < 0 || row < 0 || col != static_cast<int>(col) || row != static_cast<int>(row)) {
        return "";
    }
    return std::string(1, static_cast<char>('A' + static_cast<int>(col))) +
           std::to_string(static_cast<int>(row) + 1);
}

// One entry per displayCell call found in the requests (each call ends with a repaint):
// "C1 *18" for a flash followed by the text 18, "C1 18" for the text shown without a flash,
// "C1 -" for the cell erased. Requests before the first cell drawing are ignored.
inline std::vector<std::string> displayedCells(const std::vector<std::string>& lines) {
    std::vector<std::string> entries;
    std::string location;  // cell of the object placed last
    std::string cell;      // cell being drawn in this call
    bool flashed = false;
    std::string text;
    std::vector<std::pair<std::string, std::string>> labels;  // id -> text
    std::string labelColor;
    std::string lastColoredId;
    for (const std::string& line : lines) {
        Request r;
        parseRequestLine(line, r.name, r.args);
        if (r.name == "GObject.setLocation" && r.args.size() == 3) {
            location = cellAt(std::stod(r.args[1]), std::stod(r.args[2]));
        } else if (r.name == "GObject.setFillColor" && r.args.size() == 2) {
            if (!location.empty()) {
                cell = location;
                if (r.args[1] == "#99FFFF")
                    flashed = true;
            }
        } else if ((r.name == "GLabel.create" || r.name == "GLabel.setLabel") &&
                   r.args.size() == 2) {
            labels.push_back({r.args[0], r.args[1]});
        } else if (r.name == "GObject.setColor" && r.args.size() == 2) {
            lastColoredId = r.args[0];
            labelColor = r.args[1];
        } else if (r.name == "GWindow.draw" && r.args.size() == 2) {
            if (r.args[1] == lastColoredId && labelColor == "#000000") {
                for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
                    if (it->first == r.args[1]) {
                        text = it->second;
                        break;
                    }
                }
            }
        } else if (r.name == "GWindow.repaint") {
            if (!cell.empty()) {
                entries.push_back(cell + " " + (flashed ? "*" : "") + (text.empty() ? "-" : text));
            }
            cell.clear();
            text.clear();
            flashed = false;
            labels.clear();
        }
    }
    return entries;
}

}  // namespace view_log
