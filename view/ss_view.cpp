/*
 * Draws the sheet as coloured rectangles and labels at positions computed from one column width
 * and one row height. The constructor fixes these two sizes before it paints the headers and the
 * empty grid, since the geometry below depends on them. Later updates enter through displayCell,
 * which turns a cell name into a rectangle, shortens the text to the column and paints over what
 * the cell held. Nothing records what a cell shows, so clearing the window loses the texts until
 * displayCell is called again for them.
 */
#include "view/ss_view.h"

#include "graphics/objects.h"
#include "lib/cell_location.h"
#include "lib/error.h"
#include "lib/string_utils.h"

namespace {

const std::string WINDOW_TITLE = "Cellvane";
const std::string HEADER_FILL_COLOR = "#CCCCCC";
const std::string HEADER_FRAME_COLOR = "White";
const std::string GRID_COLOR = "LightGray";
const std::string COLUMN_LABEL_COLOR = "#000077";
const std::string ROW_LABEL_COLOR = "#007700";
const std::string CELL_FILL_COLOR = "#FFFFFF";
const std::string FLASH_COLOR = "#99FFFF";
const std::string TEXT_COLOR = "#000000";
const std::string CELL_FONT = "Courier-PLAIN-12";
const std::string HEADER_FONT = "Courier-BOLD-12";

// More characters than any cell can show in a readable font.
const size_t MAX_SHOWN_CHARACTERS = 256;

// Length of the last whole UTF-8 character of s, so that shortening a text
// never leaves half a character behind. A byte that does not belong to a
// well-formed sequence counts as a character of its own.
size_t lastCharLength(const std::string& s) {
    size_t n = s.size();
    if (n == 0)
        return 0;
    size_t start = n - 1;
    size_t continuations = 0;
    while (start > 0 && continuations < 3 &&
           (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
        --start;
        ++continuations;
    }
    unsigned char lead = static_cast<unsigned char>(s[start]);
    size_t expected = 0;
    // C0, C1 and bytes above F4 never begin valid UTF-8, so they keep an expected count of 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        expected = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        expected = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        expected = 3;
    }
    if (continuations > 0 && expected == continuations)
        return continuations + 1;
    return 1;
}

}  // namespace

SSView::SSView()
    : GWindow(NUM_COLS * DEFAULT_COLUMN_WIDTH + ROW_HEADER_WIDTH,
              NUM_ROWS * DEFAULT_ROW_HEIGHT + COLUMN_HEADER_HEIGHT, true) {
    setTitle(WINDOW_TITLE);
    // Takes the headers off before dividing: (540 - 15) / 35 gives 15 per row and (1174 - 22) / 12
    // gives 96 per column when the window has the requested size.
    rowHeight = (getHeight() - COLUMN_HEADER_HEIGHT) / NUM_ROWS;
    columnWidth = (getWidth() - ROW_HEADER_WIDTH) / NUM_COLS;
    drawEmptySheet();
}

SSView::~SSView() {}

void SSView::displayCell(const std::string& name, const std::string& text, bool flash) {
    displayCell(name, text, RIGHT, CELL_FILL_COLOR, FLASH_COLOR, flash);
}

void SSView::displayCell(const std::string& name, const std::string& text, Alignment alignment,
                         const std::string& bgColor, const std::string& flashColor, bool flash) {
    CellPosition pos;
    if (!parseCellName(name, pos)) {
        error("displayCell called with invalid cell name " + name);
    }
    // The inset of 1 keeps the repainting off the grid lines that drawEmptySheet put on the cell's
    // border.
    GRectangle b = getCellBounds(pos.column, pos.row, 1);
    if (text.empty()) {
        drawBox(b, bgColor, bgColor);
    } else {
        double x;
        switch (alignment) {
            case LEFT:
                x = b.getX() + CELL_MARGIN;
                break;
            case CENTER:
                x = b.getX() + columnWidth / 2;
                break;
            default:
                x = b.getX() + columnWidth - CELL_MARGIN;
                break;
        }
        double y = b.getY() + rowHeight - CELL_MARGIN;
        // With right alignment in column A, the text ends at 23 + 96 - 4 = 115 and is at most 92
        // wide, so it starts no further left than 23, the edge of the inset box.
        std::string shown = truncateToWidth(text, columnWidth - CELL_MARGIN);
        if (flash) {
            drawBox(b, flashColor, flashColor);
            // During the flash the text takes the background colour; the box drawn after the pause
            // covers it before the final text appears.
            drawLabel(shown, CELL_FONT, bgColor, x, y, alignment);
            pause(FLASH_PAUSE);
        }
        drawBox(b, bgColor, bgColor);
        drawLabel(shown, CELL_FONT, TEXT_COLOR, x, y, alignment);
    }
    repaint();
}

// Columns count from 'A' in either case and rows from 1. At the default sizes, B3 with inset 1
// gives x = 96 + 22 + 1 = 119, y = 30 + 15 + 1 = 46, width 94 and height 13.
GRectangle SSView::getCellBounds(char column, int row, double inset) const {
    char upper = (column >= 'a' && column <= 'z') ? static_cast<char>(column - 'a' + 'A') : column;
    return GRectangle((upper - 'A') * columnWidth + ROW_HEADER_WIDTH + inset,
                      (row - 1) * rowHeight + COLUMN_HEADER_HEIGHT + inset, columnWidth - 2 * inset,
                      rowHeight - 2 * inset);
}

std::string SSView::truncateToWidth(const std::string& text, double maxWidth) {
    // Serves only for measuring, so its font must be the one displayCell draws with.
    GLabel label(text);
    label.setFont(CELL_FONT);
    if (label.getWidth() <= maxWidth)
        return text;
    // No cell shows anywhere near this many characters, so a longer text is cut to this many
    // first; the shortening below then measures a few hundred candidates at most instead of
    // one per character of a text that may be megabytes long.
    std::string s = text;
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); i++) {
        // Continuation bytes are not counted, so the cut falls where the 257th character starts
        // and never inside one.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && ++chars > MAX_SHOWN_CHARACTERS) {
            s.erase(i);
            break;
        }
    }
    while (true) {
        label.setLabel(s + ELLIPSIS);
        // With nothing left to remove, the ellipsis alone is the best there is.
        if (label.getWidth() <= maxWidth || s.empty())
            break;
        // Each pass removes at least one byte, so the loop ends at the latest when s is empty.
        s.erase(s.size() - lastCharLength(s));
    }
    return label.getLabel();
}

void SSView::drawEmptySheet() {
    clear();
    drawHeaders();
    for (int r = 1; r <= NUM_ROWS; r++) {
        for (int c = 0; c < NUM_COLS; c++) {
            // Inset 0 makes neighbouring boxes share their edges, which leaves single grid lines
            // between cells.
            drawBox(getCellBounds(static_cast<char>('A' + c), r, 0), CELL_FILL_COLOR, GRID_COLOR);
        }
    }
    repaint();
}

void SSView::drawHeaders() {
    drawBox(GRectangle(0, 0, ROW_HEADER_WIDTH, COLUMN_HEADER_HEIGHT), HEADER_FILL_COLOR,
            HEADER_FRAME_COLOR);
    for (int i = 0; i < NUM_ROWS; i++)
        drawRowHeader(i);
    for (int j = 0; j < NUM_COLS; j++)
        drawColumnHeader(j);
}

// Takes a row index from 0, while the label shows i + 1 to match the row numbers in cell names.
void SSView::drawRowHeader(int i) {
    double y = i * rowHeight + COLUMN_HEADER_HEIGHT;
    drawBox(GRectangle(0, y, ROW_HEADER_WIDTH, rowHeight), HEADER_FILL_COLOR, HEADER_FRAME_COLOR);
    drawLabel(integerToString(i + 1), HEADER_FONT, ROW_LABEL_COLOR, 0 + 0.5 * ROW_HEADER_WIDTH,
              y + 0.5 * rowHeight, CENTER);
}

void SSView::drawColumnHeader(int j) {
    double x = j * columnWidth + ROW_HEADER_WIDTH;
    drawBox(GRectangle(x, 0, columnWidth, COLUMN_HEADER_HEIGHT), HEADER_FILL_COLOR,
            HEADER_FRAME_COLOR);
    // One letter per column, from 'A' for 0 to 'L' for 11; more than 26 columns would run past
    // 'Z'.
    drawLabel(std::string(1, static_cast<char>('A' + j)), HEADER_FONT, COLUMN_LABEL_COLOR,
              x + 0.5 * columnWidth, 0 + 0.5 * COLUMN_HEADER_HEIGHT, CENTER);
}

// The fill comes first so that it cannot cover the outline. An empty frame colour means no
// outline.
void SSView::drawBox(const GRectangle& r, const std::string& fill, const std::string& frame) {
    fillColoredRect(r.getX(), r.getY(), r.getWidth(), r.getHeight(), fill);
    if (!frame.empty())
        drawColoredRect(r.getX(), r.getY(), r.getWidth(), r.getHeight(), frame);
}

void SSView::fillColoredRect(double x, double y, double width, double height,
                             const std::string& color) {
    GRect rect(x, y, width, height);
    rect.setFilled(true);
    rect.setFillColor(color);
    draw(&rect);
}

void SSView::drawColoredRect(double x, double y, double width, double height,
                             const std::string& color) {
    GRect rect(x, y, width, height);
    rect.setColor(color);
    draw(&rect);
}

void SSView::drawLabel(const std::string& text, const std::string& font, const std::string& color,
                       double x, double y, Alignment alignment) {
    GLabel label(text);
    label.setFont(font);
    label.setColor(color);
    // Width and ascent depend on the font, so they are read after setFont.
    double w = label.getWidth();
    double a = label.getFontAscent();
    switch (alignment) {
        case LEFT:
            label.setLocation(x, y);
            break;
        case CENTER:
            // For CENTER, (x, y) is the middle of the text: the label moves left by half its width
            // and its baseline drops by half the ascent. In the other cases y is the baseline
            // itself.
            label.setLocation(x - w / 2, y + a / 2);
            break;
        default:
            label.setLocation(x - w, y);
            break;
    }
    draw(&label);
}
