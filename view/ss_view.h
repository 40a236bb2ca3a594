#pragma once

// The sheet's grid, drawn in a graphics window titled "Cellvane".
//
// The view is the window. It draws the empty grid with its row and column
// headers once, when it is created, and afterwards redraws one cell at a time
// when the model asks it to, through the model's CellDisplay interface. It keeps
// no graphical objects: every rectangle and label is created, drawn once onto the
// window's background and deleted.

#include <string>

#include "graphics/window.h"
#include "lib/geometry.h"
#include "model/cell_display.h"

// Placement of a label relative to its anchor point.
enum Alignment { LEFT = 0, CENTER = 1, RIGHT = 2 };

class SSView : public GWindow, public CellDisplay {
  public:
    // The sheet's size: the grid shows exactly this many rows and columns, and start-up
    // builds the model with the same numbers.
    static constexpr int NUM_ROWS = 35;
    static constexpr int NUM_COLS = 12;
    static constexpr double ROW_HEADER_WIDTH = 22;
    static constexpr double COLUMN_HEADER_HEIGHT = 15;
    static constexpr double DEFAULT_COLUMN_WIDTH = 96;
    static constexpr double DEFAULT_ROW_HEIGHT = 15;
    static constexpr double CELL_MARGIN = 4;
    static constexpr double FLASH_PAUSE = 10;
    static constexpr char ELLIPSIS = '\xC9';

    // Opens the 1174 x 540 window, titles it and draws the empty sheet.
    SSView();
    virtual ~SSView();

    // Shows text in the named cell, right-aligned on a white background, after a
    // brief cyan flash when flash is true. An empty text erases the cell's inside.
    // Fails with "displayCell called with invalid cell name " + name when the name
    // is not a letter followed by a row number; nothing is drawn then.
    void displayCell(const std::string& name, const std::string& text, bool flash = true) override;

    // The full form behind displayCell.
    void displayCell(const std::string& name, const std::string& text, Alignment alignment,
                     const std::string& bgColor, const std::string& flashColor, bool flash);

    // The rectangle of cell (column, row) shrunk by inset on every side.
    GRectangle getCellBounds(char column, int row, double inset) const;

    // The longest form of text that fits maxWidth in the cell font: the text
    // itself, or a prefix of whole characters followed by the ellipsis byte.
    std::string truncateToWidth(const std::string& text, double maxWidth);

  private:
    void drawEmptySheet();
    void drawHeaders();
    void drawRowHeader(int i);
    void drawColumnHeader(int j);
    void drawBox(const GRectangle& r, const std::string& fill, const std::string& frame);
    void fillColoredRect(double x, double y, double width, double height, const std::string& color);
    void drawColoredRect(double x, double y, double width, double height, const std::string& color);
    void drawLabel(const std::string& text, const std::string& font, const std::string& color,
                   double x, double y, Alignment alignment);

    double columnWidth;
    double rowHeight;
};
