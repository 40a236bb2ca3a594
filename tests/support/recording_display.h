#pragma once

// A cell display that draws nothing and records what the model asked it to show, so that model
// and command tests need neither a window nor a back end. Header only.

#include <string>
#include <vector>

#include "model/cell_display.h"

class RecordingDisplay : public CellDisplay {
  public:
    // One entry per call, the name as it was passed: "C1 *18" for the text 18 shown with a
    // flash, "C1 18" for it shown without one, "C1 -" for the cell shown empty.
    void displayCell(const std::string& name, const std::string& text, bool flash) override {
        entries.push_back(name + " " + (flash ? "*" : "") + (text.empty() ? "-" : text));
    }

    // The entries recorded since the last call, oldest first.
    std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(entries);
        return taken;
    }

  private:
    std::vector<std::string> entries;
};
