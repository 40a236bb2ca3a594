#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formula/expression.h"
#include "lib/collections/graph.h"
#include "lib/collections/map.h"
#include "lib/collections/set.h"
#include "lib/token_scanner.h"
#include "model/cell_display.h"

// The sheet: the formula of every non-empty cell, the last value computed for each cell, two
// dependency graphs, and the display that shows the cells.
//
// Every cell name the model is given is turned into its canonical form (canonicalCellName in
// lib/cell_location.h), so "a01", "A001" and "A1" are one cell, stored, shown and reported as A1;
// formulas name their cells the same way. A cell without a formula reads 0: a name that never
// had a value, and a cell that clearSheet emptied. The model owns its expressions; it holds the
// display without owning it and only ever calls its displayCell. Failures go through error()
// (lib/error.h).
//
// Recalculation. A change recomputes and shows every cell that depends on the changed cell,
// directly or through other cells, exactly once, and each of them only after every affected cell
// it refers to. The order is that of a depth-first search from the changed cell that visits
// each cell once, takes a cell's dependents in descending name order and records a cell when
// its search finishes: the reverse of that record, which starts with the changed cell. Where a
// cell is reached along one path only, this is a depth-first walk in ascending name order;
// a cell reached along several paths comes where the last of those paths would reach it.
class SSModel {
  public:
    // A sheet of nRows rows and nCols columns (columns lettered from A) shown on display, which
    // must outlive the model (null only for a model that is never given a formula). Starts
    // empty and shows nothing.
    SSModel(int nRows, int nCols, CellDisplay* display);

    SSModel(const SSModel&) = delete;
    SSModel& operator=(const SSModel&) = delete;

    // True when the name is a letter followed by a row number (as parseCellName reads it) with
    // the row from 1 to the number of rows and the column within the number of columns.
    bool isValidCellName(const std::string& name) const;

    // Makes the rest of the scanner's input the cell's new formula, then recomputes and shows
    // the cell and every cell that depends on it, each once, in the order described above.
    // Fails, with nothing changed, with name + " does not identify a valid spreadsheet
    // location." for an invalid name, with the parser's message for a formula that does not
    // parse, and with "expression would introduce a circular dependency." when the cell would
    // come to depend on itself. A failure while values are recomputed passes through; the new
    // formula stays installed, the propagation stops there, and cells not yet recomputed keep
    // their values and displays. A cell whose own new formula fails keeps its earlier value.
    void setCellFormula(const std::string& name, TokenScanner& scanner);

    // Empties every cell (each is shown empty, without a flash); the emptied cells read 0 from
    // then on. Graph nodes stay; every arc goes.
    void clearSheet();

    // Prints the cell's formula, the cells it refers to and the cells that refer to it to
    // standard output, framed by empty lines; a valid name is shown in its canonical form.
    // Changes nothing and raises no error.
    void printCellReport(const std::string& name) const;

    // Writes one line per non-empty cell, in ascending name order: name, " = ", the formula's
    // file text (formulaFileText: the text form with every text string in quotes), a line
    // break. Every line reads back as the same formula. Neither closes nor tests the stream.
    void writeSheet(std::ostream& out) const;

    // Clears the sheet, then applies the stream line by line, each line as the set command
    // would apply what follows its command word; a UTF-8 byte order mark at the start of the
    // stream is skipped. The display shows each cell as its line is applied. Stops at the first
    // bad line, and then puts the sheet back as it was before the read: the cells, their
    // formulas and values, and what the display shows (each cell the read changed is shown
    // again, without a flash). A line is read only up to MAX_LINE_LENGTH characters, so an
    // endless stream cannot fill the memory.
    // Fails with "Bogus cell name of " + name + " on line " + n + " of file.", with "Expected
    // '=' near beginning of line " + n + ".", with "Line " + n + " of file is longer than
    // 1048576 characters.", with "The formula on line " + n + " of file would be saved as a
    // line longer than 1048576 characters." (so that every sheet read can be written and read
    // back), with setCellFormula's messages, or with "The sheet could not be read to its end."
    // when the stream fails before its end.
    void readSheet(std::istream& in);

    // The longest line readSheet accepts: far longer than any line a typed formula is saved as.
    static constexpr size_t MAX_LINE_LENGTH = 1 << 20;

  private:
    using Formulas = std::map<std::string, std::unique_ptr<Expression>>;  // by ascending name

    // setCellFormula after the name was made canonical and the formula was parsed: the
    // circularity test, the installation and the recalculation.
    void installFormula(const std::string& name, std::unique_ptr<Expression> exp);
    // readSheet's reading, which leaves whatever it applied when it fails.
    void applySheet(std::istream& in);

    // Shows the cell empty, deletes its formula and forgets what the formula referred to. The
    // cell's value stays (a new formula that fails to evaluate leaves it as it was).
    void clearCell(const std::string& name);
    // clearSheet, moving the formulas into removed (when given) instead of deleting them.
    void clearSheet(Formulas* removed);
    // Hands text to the display and notes it as what the cell shows.
    void show(const std::string& name, const std::string& text, bool flash);
    // Recomputes the cell, then every cell that depends on it, in the recalculation order.
    void recalculateCell(const std::string& name);
    // Computes, stores and shows the value of one cell that has a formula.
    void computeCell(const std::string& name);
    // The cell followed by every cell that depends on it, in the recalculation order.
    std::vector<std::string> recalculationOrder(const std::string& name) const;

    // Graph bookkeeping. A name's node in each graph is looked up once and the arcs are then
    // made and removed between nodes, so that recording a reference costs a few searches of
    // balanced trees.
    struct CellNodes {
        Node* precedent;  // in precedents
        Node* dependent;  // in dependents
    };
    CellNodes ensureCellNodes(const std::string& name);
    void linkCells(const CellNodes& cell, const CellNodes& ref);
    void unlinkCells(const CellNodes& cell, Node* refPrecedent);
    // Makes the cell's arcs record exactly the references: the arcs of names no longer referred
    // to go, new names get arcs (and nodes), the others stay. Gives the cell its nodes.
    void replaceDependencies(const std::string& cell, const Set<std::string>& references);
    void removeDependencies(const std::string& cell);
    bool wouldCreateCycle(const std::string& cell, const Set<std::string>& references) const;

    void printCellList(const Set<Arc*>& arcs) const;

    int numRows;
    int numCols;
    Formulas formulas;
    Map<std::string, double> values;
    Map<std::string, std::string> shownTexts;  // what each cell shows now; absent when empty
    Graph<Node, Arc> precedents;  // cell -> every name its formula refers to
    Graph<Node, Arc> dependents;  // referred-to name -> every cell whose formula refers to it
    CellDisplay* display;         // not owned
};
