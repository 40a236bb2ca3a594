#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "formula/expression.h"
#include "lib/collections/map.h"
#include "lib/token_scanner.h"
#include "model/cell_display.h"
#include "model/cell_index.h"
#include "model/dependency_graph.h"

// The sheet: the formula of every non-empty cell, the last value computed for each cell, the
// references between the cells (their dependency graph, both ways), and the display that shows
// the cells.
//
// Every cell name the model is given is turned into its canonical form (canonicalCellName in
// lib/cell_location.h), so "a01", "A001" and "A1" are one cell, stored, shown and reported as A1;
// formulas name their cells the same way. A cell without a formula reads 0: a name that never
// had a value, and a cell that clearSheet emptied. The model owns its expressions; it holds the
// display without owning it and only ever calls its displayCell. Failures go through error()
// (lib/error.h).
//
// Inside, cells are numbers (CellIndex) and the graph records only references between cells of
// the sheet: a formula over a block of 10,000 cells outside the sheet costs no memory for them,
// and the cell report names them from the formula itself.
//
// Recalculation. A change recomputes and shows every cell that depends on the changed cell,
// directly or through other cells, exactly once, and each of them only after every affected cell
// it refers to. The order is that of a depth-first search from the changed cell that visits
// each cell once, takes a cell's dependents in descending name order and records a cell when
// its search finishes: the reverse of that record, which starts with the changed cell. Where a
// cell is reached along one path only, this is a depth-first walk in ascending name order;
// a cell reached along several paths comes where the last of those paths would reach it.
class SSModel {
  private:
    // The formula of every cell that has one, by cell number (CellIndex), and the references
    // between them.
    struct SheetFormulas {
        explicit SheetFormulas(int cells) : byCell(cells), graph(cells) {}
        std::vector<std::unique_ptr<Expression>> byCell;
        DependencyGraph graph;
    };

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
    // parse, with "Formula refers to more than 10000 cells" (gatherFormulaReferences), and with
    // "expression would introduce a circular dependency." when the cell would come to depend
    // on itself. A failure while values are recomputed passes through; the new formula stays
    // installed, the propagation stops there, and cells not yet recomputed keep their values
    // and displays. A cell whose own new formula fails keeps its earlier value.
    void setCellFormula(const std::string& name, TokenScanner& scanner);

    // Empties every cell (each is shown empty, without a flash); the emptied cells read 0 from
    // then on, and every reference between cells goes.
    void clearSheet();

    // Prints the cell's formula, the names it refers to and the cells that refer to it to
    // standard output, framed by empty lines; a valid name is shown in its canonical form.
    // Changes nothing and raises no error.
    void printCellReport(const std::string& name) const;

    // Writes one line per non-empty cell, in ascending name order: name, " = ", the formula's
    // file text (formulaFileText: the text form with every text string in quotes), a line
    // break. Every line reads back as the same formula. Neither closes nor tests the stream.
    void writeSheet(std::ostream& out) const;

    // A sheet file read and checked line by line, not yet applied (stageSheet), to be applied to
    // the model that read it (applySheet). Only moved.
    class StagedSheet {
      public:
        StagedSheet(StagedSheet&&) = default;
        StagedSheet& operator=(StagedSheet&&) = default;

      private:
        friend class SSModel;
        explicit StagedSheet(int cells);

        std::unique_ptr<SheetFormulas> formulas;  // what the lines before the first bad one leave
        std::vector<int> lastLines;  // by cell number: the last line that gave it, 0 for none
        bool failed = false;
        std::string failure;  // the message of the first bad line
        // The cell of a bad line whose formula could not be computed, when an earlier line gave
        // the cell: set erases such a cell before it computes the new formula. -1 otherwise.
        int erasedByFailure = -1;
    };

    // Reads the stream into a sheet of its own, checking each line as readSheet applies it,
    // and stops at the first bad line: the message it would fail with is kept for applySheet.
    // Changes nothing and shows nothing, so a caller may hold the stream (and a lock on its
    // file) for the read alone. Memory: the formulas the lines leave, one per cell, since a
    // cell given on several lines keeps only its last.
    StagedSheet stageSheet(std::istream& in) const;

    // Clears the sheet, then gives it the staged formulas, computes and shows them as described
    // at readSheet, and fails with the message of the staged sheet's bad line if it had one.
    // Fails with "applySheet: the staged sheet is empty or of another size", changing
    // nothing, for a sheet moved from or staged by a model of another size.
    void applySheet(StagedSheet sheet);

    // Clears the sheet and applies the stream line by line, as if each line were given to the
    // set command (what follows its command word), with one difference: each cell is computed
    // and shown at most once for the whole read, after every cell it refers to, at the place
    // where a line-by-line read would show it for the last time. That is: the cells come in the
    // order of their last lines; a cell whose formula refers to cells given on later lines
    // waits, and comes right after the last of those (with any other waiting cells that the
    // same line completes, in the recalculation order from that line's cell). A file whose lines
    // refer only to cells given on earlier lines, or never, and that gives no cell twice, is
    // shown line by line, exactly as set would show it. The values and what every cell finally
    // shows are those of set applied line by line, and so are the failures: each line is
    // checked (its circularity against the lines before it, and whether it can be computed at
    // all) where it stands. A UTF-8 byte order mark at the start of the stream is skipped.
    // Stops at the first bad line, and then puts the sheet back as it was before the read: the
    // cells, their formulas and values, and what the display shows (each cell the read changed
    // is shown again, without a flash). A line is read only up to MAX_LINE_LENGTH characters,
    // so an endless stream cannot fill the memory. stageSheet followed by applySheet.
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
    // The sheet's cells the formula refers to, once the formula is known not to make the cell
    // depend on itself through the formulas of sheet. Fails with the limit's message
    // (gatherFormulaReferences) or with the circularity message.
    std::vector<int> checkedReferences(const SheetFormulas& sheet, int cell,
                                       const Expression& exp) const;
    // Whether a formula of the cell that referred to the references (the sheet's cells it
    // names) would make the cell depend on itself, directly or through the formulas of sheet.
    // Each cell is searched once, so the test costs at most the size of the graph.
    bool wouldCreateCycle(const SheetFormulas& sheet, int cell,
                          const std::vector<int>& references) const;
    // setCellFormula after the name was made canonical and the formula was parsed: the tests,
    // the installation and the recalculation.
    void installFormula(int cell, std::unique_ptr<Expression> exp);
    // stageSheet's reading into sheet, which leaves whatever it read when it fails.
    void stageLines(std::istream& in, StagedSheet& sheet) const;

    // Hands text to the display and notes it as what the cell shows.
    void show(int cell, const std::string& text, bool flash);
    // Shows every cell that has a formula in f as empty, without a flash, in ascending name
    // order, and forgets its value: an emptied cell reads 0, like one that never had a formula.
    void showEmptied(const SheetFormulas& f);
    // Recomputes the cell, then every cell that depends on it, in the recalculation order.
    void recalculateCell(int cell);
    // Computes, stores and shows the value of one cell that has a formula.
    void computeCell(int cell);
    // The cell followed by the cells that depend on it, in the recalculation order; only cells
    // marked in within are entered (all, when within is null).
    std::vector<int> recalculationOrder(int cell, const CellMarks* within) const;
    // Computes and shows every cell that has a formula once, in the order readSheet describes:
    // lastLines gives each cell's last line.
    void showLoadedCells(const std::vector<int>& lastLines);

    int numRows;
    int numCols;
    CellIndex cellIndex;
    std::unique_ptr<SheetFormulas> formulas;
    Map<std::string, double> values;
    std::vector<std::string> shownTexts;  // by cell number: what it shows now, empty for nothing
    CellDisplay* display;                 // not owned
    mutable CellMarks searchMarks;        // the cells a recalculation order has met
};
