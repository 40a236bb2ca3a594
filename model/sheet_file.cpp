#include <algorithm>
#include <istream>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "formula/parser.h"
#include "lib/cell_location.h"
#include "lib/error.h"
#include "lib/string_utils.h"
#include "model/ss_model.h"

namespace {

enum class LineRead { LINE, END, TOO_LONG };

// The UTF-8 encoding of U+FEFF, which some editors write at the start of a file.
const std::string UTF8_BOM = "\xEF\xBB\xBF";

// One line without its line break, as getline reads it, but never more than maxLength
// characters of it: a longer line stops the read as soon as it is known to be too long.
// A failure of the stream's buffer marks the stream bad and ends the reading, as it would
// for getline.
LineRead readLine(std::istream& in, std::string& line, size_t maxLength) {
    line.clear();
    std::istream::sentry ok(in, true);
    if (!ok)
        return LineRead::END;
    std::streambuf* buffer = in.rdbuf();
    while (true) {
        std::istream::int_type ch;
        try {
            ch = buffer->sbumpc();
        } catch (...) {
            in.setstate(std::ios::badbit);
            return LineRead::END;
        }
        if (std::istream::traits_type::eq_int_type(ch, std::istream::traits_type::eof())) {
            in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
            return line.empty() ? LineRead::END : LineRead::LINE;
        }
        char c = std::istream::traits_type::to_char_type(ch);
        if (c == '\n')
            return LineRead::LINE;
        if (line.size() == maxLength)
            return LineRead::TOO_LONG;
        line += c;
    }
}

}  // namespace

void SSModel::writeSheet(std::ostream& out) const {
    for (int cell = 0; cell < cellIndex.size(); cell++) {
        if (const Expression* exp = formulas->byCell[cell].get())
            out << cellIndex.name(cell) << " = " << formulaFileText(*exp) << "\n";
    }
}

SSModel::StagedSheet::StagedSheet(int cells)
    : formulas(std::make_unique<SheetFormulas>(cells)), lastLines(cells, 0) {}

SSModel::StagedSheet SSModel::stageSheet(std::istream& in) const {
    StagedSheet sheet(cellIndex.size());
    try {
        stageLines(in, sheet);
    } catch (const ErrorException& failure) {
        sheet.failed = true;
        sheet.failure = failure.getMessage();
    }
    return sheet;
}

void SSModel::stageLines(std::istream& in, StagedSheet& sheet) const {
    // Evaluating against no values fails exactly where evaluating against any values would:
    // only the shape of a formula (a range function over an empty block) makes it fail.
    static const Map<std::string, double> NO_VALUES;
    TokenScanner scanner;
    configureFormulaScanner(scanner);
    int lineNumber = 1;
    std::string line;
    while (true) {
        LineRead read = readLine(in, line, MAX_LINE_LENGTH);
        if (read == LineRead::END)
            break;
        if (read == LineRead::TOO_LONG) {
            error("Line " + integerToString(lineNumber) + " of file is longer than " +
                  integerToString(static_cast<int>(MAX_LINE_LENGTH)) + " characters.");
        }
        if (lineNumber == 1 && line.compare(0, UTF8_BOM.size(), UTF8_BOM) == 0) {
            // Written by editors in front of UTF-8 text. A file of the mark alone is empty.
            line.erase(0, UTF8_BOM.size());
            if (line.empty() && in.eof())
                break;
        }
        scanner.setSource(line);
        std::string name = toUpperCase(scanner.readToken());
        if (!isValidCellName(name)) {
            error("Bogus cell name of " + name + " on line " + integerToString(lineNumber) +
                  " of file.");
        }
        if (scanner.readToken() != "=") {
            error("Expected '=' near beginning of line " + integerToString(lineNumber) + ".");
        }
        // The line is written back as name, " = " and the formula's file text, which may be
        // longer than the line read (blanks around operators, parentheses).
        std::unique_ptr<Expression> exp(parseFormula(scanner));
        name = canonicalCellName(name);
        if (name.size() + 3 + formulaFileText(*exp).size() > MAX_LINE_LENGTH) {
            error("The formula on line " + integerToString(lineNumber) +
                  " of file would be saved as a line longer than " +
                  integerToString(static_cast<int>(MAX_LINE_LENGTH)) + " characters.");
        }
        // The tests of set, in its order, against the lines before this one; a formula that
        // cannot be computed stops the read at its own line, as its computation would.
        int cell = cellIndex.find(name);
        std::vector<int> references = checkedReferences(*sheet.formulas, cell, *exp);
        try {
            exp->eval(NO_VALUES);
        } catch (const ErrorException&) {
            if (sheet.formulas->byCell[cell])
                sheet.erasedByFailure = cell;
            throw;
        }
        sheet.formulas->graph.setPrecedents(cell, references);
        sheet.formulas->byCell[cell] = std::move(exp);
        sheet.lastLines[cell] = lineNumber;
        lineNumber++;
    }
    if (in.bad())
        error("The sheet could not be read to its end.");
}

void SSModel::applySheet(StagedSheet sheet) {
    if (!sheet.formulas || sheet.lastLines.size() != static_cast<size_t>(cellIndex.size()))
        error("applySheet: the staged sheet is empty or of another size");
    // What the sheet holds and shows now, to be put back if the read fails.
    std::unique_ptr<SheetFormulas> formulasBefore = std::move(formulas);
    formulas = std::make_unique<SheetFormulas>(cellIndex.size());
    Map<std::string, double> valuesBefore = values;
    std::vector<std::string> shownBefore = shownTexts;
    try {
        // As clearSheet shows it.
        showEmptied(*formulasBefore);
        formulas = std::move(sheet.formulas);
        showLoadedCells(sheet.lastLines);
        if (sheet.erasedByFailure >= 0)
            show(sheet.erasedByFailure, "", false);
        if (sheet.failed)
            error(sheet.failure);
    } catch (...) {
        // Whatever the read applied goes, without being shown; the earlier formulas come back
        // with their references and values, and every cell that shows something else now is
        // shown as it was, without a flash, in ascending name order.
        formulas = std::move(formulasBefore);
        values = valuesBefore;
        for (int cell = 0; cell < cellIndex.size(); cell++) {
            if (shownTexts[cell] != shownBefore[cell])
                show(cell, shownBefore[cell], false);
        }
        throw;
    }
}

void SSModel::readSheet(std::istream& in) {
    applySheet(stageSheet(in));
}

// Each cell waits for its own last line and for every cell with a formula that it refers to;
// the count of what it still waits for reaches 0 exactly once. The cells are taken in the order
// of their last lines; when a cell's count reaches 0 there, the cells it completes follow it,
// in the recalculation order from it. That is where a line-by-line read shows each cell for the
// last time: a cell is last recomputed by the last line among its own and those of the cells
// it depends on, and that line recomputes it in the recalculation order.
void SSModel::showLoadedCells(const std::vector<int>& lastLines) {
    const std::vector<std::unique_ptr<Expression>>& byCell = formulas->byCell;
    const DependencyGraph& graph = formulas->graph;
    std::vector<int> waitingFor(cellIndex.size(), 0);
    std::vector<int> cells;
    for (int cell = 0; cell < cellIndex.size(); cell++) {
        if (!byCell[cell])
            continue;
        cells.push_back(cell);
        waitingFor[cell] = 1;
        for (int precedent : graph.precedentsOf(cell)) {
            if (byCell[precedent])
                waitingFor[cell]++;
        }
    }
    std::sort(cells.begin(), cells.end(),
              [&](int a, int b) { return lastLines[a] < lastLines[b]; });
    CellMarks completed(cellIndex.size());
    for (int cell : cells) {
        if (--waitingFor[cell] > 0)
            continue;
        std::vector<int> ready{cell};
        completed.mark(cell);
        for (size_t i = 0; i < ready.size(); i++) {
            for (int dependent : graph.dependentsOf(ready[i])) {
                if (--waitingFor[dependent] == 0) {
                    ready.push_back(dependent);
                    completed.mark(dependent);
                }
            }
        }
        for (int next : recalculationOrder(cell, &completed))
            computeCell(next);
        completed.clear();
    }
}
