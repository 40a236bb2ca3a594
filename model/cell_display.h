#pragma once

#include <string>

// Whatever shows the sheet's cells. The model drives it one way only: it hands over, for one
// cell at a time, the text to show and whether the change is to be flashed, and never reads
// anything back. A number arrives already formatted, a text string as its bare text, and an
// empty text means the cell is shown empty.
class CellDisplay {
  public:
    virtual ~CellDisplay() = default;

    // Shows text in the named cell, flashing it first when flash is true. An implementation
    // may fail through error() for a name it cannot place.
    virtual void displayCell(const std::string& name, const std::string& text, bool flash) = 0;
};
