#pragma once

#include <iosfwd>
#include <string>

#include "formula/expression.h"
#include "lib/collections/graph.h"
#include "lib/collections/map.h"
#include "lib/collections/set.h"
#include "lib/token_scanner.h"
#include "view/ss_view.h"

// The sheet: the formula of every non-empty cell, the last value computed for each cell, two
// dependency graphs, and the view that shows the cells.
//
// Cell names are used exactly as they are passed in ("A01" and "A1" are two keys naming the
// same grid square); callers fold names to upper case first. A name without a value reads 0.
// The model owns its expressions; it holds the view without owning it and only ever calls its
// displayCell. Failures go through error() (lib/error.h).
class SSModel {
  public:
    // A sheet of nRows rows and nCols columns (columns lettered from A) shown on view, which
    // must outlive the model. Starts empty and draws nothing.
    SSModel(int nRows, int nCols, SSView* view);

    // Deletes every stored expression.
    ~SSModel();

    SSModel(const SSModel&) = delete;
    SSModel& operator=(const SSModel&) = delete;

    // True when the name is a letter followed by a row number (as parseCellName reads it) with
    // the row from 1 to the number of rows and the column within the number of columns.
    bool isValidCellName(const std::string& name) const;

    // Makes the rest of the scanner's input the cell's new formula, then recomputes and shows
    // the cell and, depth first in ascending name order, every cell that depends on it (a cell
    // reached along several paths is recomputed and flashed once per path).
    // Fails, with nothing changed, with name + " does not identify a valid spreadsheet
    // location." for an invalid name, with the parser's message for a formula that does not
    // parse, and with "expression would introduce a circular dependency." when the cell would
    // come to depend on itself. A failure while values are recomputed passes through; the new
    // formula stays installed, and cells not yet recomputed keep their values and displays.
    void setCellFormula(const std::string& name, TokenScanner& scanner);

    // Empties every cell (each is shown empty, without a flash). Values and graph nodes stay;
    // every arc goes.
    void clearSheet();

    // Prints the cell's formula, the cells it refers to and the cells that refer to it to
    // standard output, framed by empty lines. Changes nothing and raises no error.
    void printCellReport(const std::string& name) const;

    // Writes one line per non-empty cell, in ascending name order: name, " = ", the formula's
    // text form (a text string in double quotes), a line break. Neither closes nor tests the
    // stream.
    void writeSheet(std::ostream& out) const;

    // Clears the sheet, then applies the stream line by line, each line as the set command
    // would apply what follows its command word. Stops at the first bad line: the lines before
    // it stay in effect, that line and the ones after it are not applied.
    // Fails with "Bogus cell name of " + name + " on line " + n + " of file.", with "Expected
    // '=' near beginning of line " + n + ".", or with setCellFormula's messages.
    void readSheet(std::istream& in);

  private:
    // Shows the cell empty, deletes its formula and forgets what the formula referred to.
    void clearCell(const std::string& name);
    // Computes, stores and shows the cell's value, then recomputes its dependents.
    void recalculateCell(const std::string& name);

    // Graph bookkeeping.
    void ensureCellNodes(const std::string& name);
    void linkCells(const std::string& cell, const std::string& ref);
    void addDependencies(const std::string& cell, const Set<std::string>& references);
    void removeDependencies(const std::string& cell);
    bool wouldCreateCycle(const std::string& cell, const Set<std::string>& references) const;
    bool wouldCreateCycle(const std::string& cell, const Set<std::string>& references,
                          Set<std::string>& searched) const;

    void printCellList(const Set<Arc*>& arcs) const;

    int numRows;
    int numCols;
    Map<std::string, Expression*> formulas;  // owned expressions
    Map<std::string, double> values;
    Graph<Node, Arc> precedents;  // cell -> every name its formula refers to
    Graph<Node, Arc> dependents;  // referred-to name -> every cell whose formula refers to it
    SSView* view;                 // not owned
};
