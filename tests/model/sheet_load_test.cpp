// Loading a sheet file: each cell is computed and shown once, where a line-by-line load (each
// line given to set in turn) shows it for the last time, with that load's values, messages and
// final grid. Random files are loaded both ways and compared; examples show the order.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lib/error.h"
#include "lib/string_utils.h"
#include "model/ss_model.h"
#include "tests/model/display_grid.h"
#include "tests/support/recording_display.h"
#include "tests/support/test_helpers.h"

namespace {

using display_grid::Grid;
using display_grid::gridAfter;
using display_grid::unflashed;
using test_helpers::failureOf;
using Cells = std::vector<std::string>;

const char* const NO_FAILURE = "(no failure)";

std::string sheetText(const SSModel& model) {
    std::ostringstream out;
    model.writeSheet(out);
    return out.str();
}

std::string report(const SSModel& model, const std::string& name) {
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    model.printCellReport(name);
    std::cout.rdbuf(old);
    return out.str();
}

std::string setFails(SSModel& model, const std::string& name, const std::string& formula) {
    TokenScanner scanner;
    configureFormulaScanner(scanner);
    scanner.setSource(formula);
    return failureOf([&] { model.setCellFormula(name, scanner); });
}

std::string readFails(SSModel& model, const std::string& text) {
    std::istringstream in(text);
    return failureOf([&] { model.readSheet(in); });
}

// The reference: the sheet cleared, then each line checked as a sheet file's line is and given
// to set, one after the other, until one fails; nothing put back.
struct LineByLine {
    std::string message = NO_FAILURE;
    size_t applied = 0;  // the lines before the failing one, or all
    Cells clearing;      // what the clearing showed
    Cells lines;         // what the lines showed
};

LineByLine loadLineByLine(SSModel& model, RecordingDisplay& display,
                          const std::vector<std::string>& lines) {
    LineByLine load;
    model.clearSheet();
    load.clearing = display.take();
    TokenScanner scanner;
    configureFormulaScanner(scanner);
    for (size_t i = 0; i < lines.size() && load.message == NO_FAILURE; i++) {
        load.message = failureOf([&] {
            scanner.setSource(lines[i]);
            std::string name = toUpperCase(scanner.readToken());
            std::string number = integerToString(static_cast<int>(i + 1));
            if (!model.isValidCellName(name))
                error("Bogus cell name of " + name + " on line " + number + " of file.");
            if (scanner.readToken() != "=")
                error("Expected '=' near beginning of line " + number + ".");
            model.setCellFormula(name, scanner);
        });
        if (load.message == NO_FAILURE)
            load.applied++;
    }
    load.lines = display.take();
    return load;
}

// Each cell's last entry, in the entries' order.
Cells lastOfEachCell(const Cells& entries) {
    std::map<std::string, size_t> last;
    for (size_t i = 0; i < entries.size(); i++)
        last[entries[i].substr(0, entries[i].find(' '))] = i;
    Cells kept;
    for (size_t i = 0; i < entries.size(); i++) {
        if (last[entries[i].substr(0, entries[i].find(' '))] == i)
            kept.push_back(entries[i]);
    }
    return kept;
}

// What a failed load shows last: every square that shows something else than before, as it
// was, without a flash, in ascending name order.
Cells puttingBack(const Grid& before, const Grid& now) {
    Grid was = unflashed(before);
    Grid is = unflashed(now);
    std::set<std::string> names;
    for (const auto& square : was)
        names.insert(square.first);
    for (const auto& square : is)
        names.insert(square.first);
    Cells entries;
    for (const std::string& name : names) {
        auto wasText = was.find(name);
        auto isText = is.find(name);
        std::string text = wasText == was.end() ? "" : wasText->second;
        if (text != (isText == is.end() ? "" : isText->second))
            entries.push_back(name + " " + (text.empty() ? "-" : text));
    }
    return entries;
}

// Random sheet files over a sheet of 11 rows and 2 columns (so that A10 comes before A2),
// with references forward and back, cells given twice, cycles, ranges within and beyond the
// sheet, texts, and now and then a bad line of each kind.
class FileMaker {
  public:
    explicit FileMaker(unsigned seed) : random(seed) {}

    struct Line {
        std::string text;
        std::string cell;              // canonical; empty for a line without a cell
        std::set<std::string> refers;  // the sheet's cells it refers to
    };

    std::vector<Line> file() {
        std::vector<Line> lines;
        int count = below(14);
        for (int i = 0; i < count; i++)
            lines.push_back(line());
        return lines;
    }

  private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    std::string cellOf(int column, int row) {
        return std::string(1, static_cast<char>('A' + column)) + std::to_string(row);
    }

    std::string term(Line& line) {
        switch (below(10)) {
            case 0:
            case 1:
                return std::to_string(below(20));
            case 2:
                // Outside the sheet, or a word: read 0 and never hold a formula.
                return below(2) ? "C" + std::to_string(1 + below(3)) : "total";
            case 3: {
                if (below(12) == 0)
                    return "min(B2:A1)";  // an empty block: cannot be computed
                const char* functions[] = {"sum", "max", "mean", "stdev"};
                int column = below(2), lastColumn = column + below(2);
                int first = 1 + below(11), last = first + below(3);
                for (int c = column; c <= lastColumn && c < 2; c++) {
                    for (int row = first; row <= last && row <= 11; row++)
                        line.refers.insert(cellOf(c, row));
                }
                return std::string(functions[below(4)]) + "(" + cellOf(column, first) + ":" +
                       cellOf(lastColumn, last) + ")";
            }
            default: {
                std::string cell = cellOf(below(2), 1 + below(11));
                line.refers.insert(cell);
                return below(6) == 0 ? toLowerCase(cell) : cell;
            }
        }
    }

    Line line() {
        Line line;
        switch (below(60)) {
            case 0:
                line.text = below(2) ? "Z9 = 1" : "";
                return line;
            case 1:
                line.text = "A1 2";
                return line;
            case 2:
                line.text = "A1 = 1 +";
                return line;
            default:
                break;
        }
        int column = below(2), row = 1 + below(11);
        line.cell = cellOf(column, row);
        std::string written = below(8) == 0 ? toLowerCase(line.cell) : line.cell;
        if (below(8) == 0)
            written = std::string(1, written[0]) + "0" + written.substr(1);  // A01 is A1
        std::string formula;
        if (below(10) == 0) {
            formula = "\"text " + std::to_string(below(5)) + "\"";
        } else {
            const char* operators[] = {" + ", " - ", " * ", " / "};
            formula = term(line);
            for (int n = below(3); n > 0; n--)
                formula += operators[below(4)] + term(line);
        }
        line.text = written + " = " + formula;
        return line;
    }

    std::mt19937 random;
};

// Whether each of the first lines refers only to cells given on lines before it (or never) and
// no cell is given twice.
bool refersOnlyBackAndGivesNoCellTwice(const std::vector<FileMaker::Line>& lines, size_t applied) {
    std::map<std::string, size_t> lastLine;
    for (size_t i = 0; i < applied; i++) {
        if (lastLine.count(lines[i].cell) != 0)
            return false;
        lastLine[lines[i].cell] = i;
    }
    for (size_t i = 0; i < applied; i++) {
        for (const std::string& cell : lines[i].refers) {
            auto given = lastLine.find(cell);
            if (given != lastLine.end() && given->second > i)
                return false;
        }
    }
    return true;
}

TEST(SheetLoad, ShowsEachCellWhereALineByLineLoadShowsItLast) {
    int simple = 0, failed = 0, loaded = 0, loadedOutOfLine = 0;
    for (unsigned seed = 1; seed <= 3000; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FileMaker maker(seed);
        RecordingDisplay display, referenceDisplay;
        SSModel model(11, 2, &display), reference(11, 2, &referenceDisplay);
        // A sheet to start from, the same in both.
        for (const FileMaker::Line& line : maker.file()) {
            size_t equals = line.text.find(" = ");
            if (line.cell.empty() || equals == std::string::npos)
                continue;
            std::string formula = line.text.substr(equals + 3);
            ASSERT_EQ(setFails(model, line.cell, formula), setFails(reference, line.cell, formula));
        }
        Grid before = gridAfter(Grid(), display.take());
        ASSERT_EQ(before, gridAfter(Grid(), referenceDisplay.take()));
        std::string sheetBefore = sheetText(model);

        std::vector<FileMaker::Line> lines = maker.file();
        std::vector<std::string> texts;
        std::string file;
        for (const FileMaker::Line& line : lines) {
            texts.push_back(line.text);
            file += line.text + "\n";
        }
        SCOPED_TRACE(file);
        std::string message = readFails(model, file);
        Cells shown = display.take();
        LineByLine expected = loadLineByLine(reference, referenceDisplay, texts);
        EXPECT_EQ(message, expected.message);

        if (message == NO_FAILURE) {
            loaded++;
            Cells once = expected.clearing;
            for (const std::string& entry : lastOfEachCell(expected.lines))
                once.push_back(entry);
            EXPECT_EQ(shown, once);
            EXPECT_EQ(sheetText(model), sheetText(reference));
            for (int row = 1; row <= 11; row++) {
                for (const char* column : {"A", "B"}) {
                    std::string name = column + std::to_string(row);
                    EXPECT_EQ(report(model, name), report(reference, name));
                }
            }
            // The values and references behind the grid are the same: a change shows the same.
            EXPECT_EQ(setFails(model, "A1", "7"), setFails(reference, "A1", "7"));
            EXPECT_EQ(display.take(), referenceDisplay.take());
        } else {
            failed++;
            EXPECT_EQ(sheetText(model), sheetBefore);
            EXPECT_EQ(unflashed(gridAfter(before, shown)), unflashed(before));
        }
        bool lineByLine = refersOnlyBackAndGivesNoCellTwice(lines, expected.applied);
        if (message == NO_FAILURE && !lineByLine)
            loadedOutOfLine++;
        if (lineByLine) {
            simple++;
            Cells exact = expected.clearing;
            exact.insert(exact.end(), expected.lines.begin(), expected.lines.end());
            if (message != NO_FAILURE) {
                Grid atFailure = gridAfter(before, exact);
                for (const std::string& entry : puttingBack(before, atFailure))
                    exact.push_back(entry);
            }
            EXPECT_EQ(shown, exact) << "shown line by line, exactly as set shows it";
        }
        if (HasFailure())
            break;
    }
    // The files cover each kind often enough for the comparison to mean something.
    EXPECT_GT(loaded, 500);
    EXPECT_GT(failed, 500);
    EXPECT_GT(simple, 500);
    EXPECT_GT(loadedOutOfLine, 500);
}

// Where each cell comes: in the order of the last lines, a cell that refers to a later line
// right after it. A line that cannot be computed stops the load where it stands, even when a
// later line replaces it or its cell would wait.
TEST(SheetLoad, OrderAndFailuresOfSmallFiles) {
    struct Case {
        const char* file;
        const char* message;
        Cells shown;
    } cases[] = {
        {"C1 = 1\nC1 = 2\n", NO_FAILURE, {"C1 *2"}},
        {"C1 = 1\nD1 = C1 * 3\nC1 = 2\n", NO_FAILURE, {"C1 *2", "D1 *6"}},
        // A1 waits for C1; B1 and D1 come at their lines.
        {"A1 = B1 + C1\nB1 = 1\nD1 = 5\nC1 = B1 * 2\n",
         NO_FAILURE,
         {"B1 *1", "D1 *5", "C1 *2", "A1 *3"}},
        // C1 completes A2 and A10, which come in the recalculation order from C1.
        {"A2 = C1 + 1\nA10 = A2 + C1\nB1 = 4\nC1 = 1\n",
         NO_FAILURE,
         {"B1 *4", "C1 *1", "A2 *2", "A10 *3"}},
        {"A1 = min(B2:A1)\nA1 = 1\n", "Selection index out of range", {}},
        {"A1 = B1 + min(B2:A1)\nB1 = 1 +\n", "Selection index out of range", {}},
        {"B1 = 2\nA1 = B1\nB1 = A1\n",
         "expression would introduce a circular dependency.",
         {"B1 *2", "A1 *2", "A1 -", "B1 -"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RecordingDisplay display;
        SSModel model(35, 12, &display);
        EXPECT_EQ(readFails(model, c.file), c.message);
        EXPECT_EQ(display.take(), c.shown);
    }
}

// A sheet is read apart from its application, so that a caller holds the file only while it is
// read: nothing changes until it is applied, and it fits only a model of the size that read it.
TEST(SheetLoad, StagedApartFromItsApplication) {
    RecordingDisplay display;
    SSModel model(35, 12, &display), small(5, 3, &display);
    ASSERT_EQ(setFails(model, "A1", "5"), NO_FAILURE);
    display.take();
    std::istringstream in("B1 = A1 + 1\nA1 = 2\n");
    SSModel::StagedSheet sheet = model.stageSheet(in);
    EXPECT_EQ(sheetText(model), "A1 = 5\n");
    EXPECT_EQ(display.take(), Cells{});
    std::istringstream other("A1 = 1\n");
    EXPECT_EQ(failureOf([&] { model.applySheet(small.stageSheet(other)); }),
              "applySheet: the staged sheet is empty or of another size");
    model.applySheet(std::move(sheet));
    EXPECT_EQ(display.take(), (Cells{"A1 -", "A1 *2", "B1 *3"}));
    EXPECT_EQ(failureOf([&] { model.applySheet(std::move(sheet)); }),
              "applySheet: the staged sheet is empty or of another size");
    EXPECT_EQ(sheetText(model), "A1 = 2\nB1 = (A1 + 1)\n");
}

// The two files whose loads cost the square of their lines when each line was applied with its
// recalculation: now each cell is computed and shown once.
TEST(SheetLoad, CostsWhatTheFileHolds) {
    RecordingDisplay display;
    SSModel model(35, 12, &display);
    // 420 cells, each but the last two referring to the two cells after it: the last two come
    // at their lines, then every other from the last to the first.
    auto name = [](int k) {
        return std::string(1, static_cast<char>('A' + k % 12)) + std::to_string(1 + k / 12);
    };
    std::string file;
    for (int k = 0; k < 420; k++) {
        file += name(k) + " = " +
                (k < 418 ? "(" + name(k + 1) + " - " + name(k + 2) + ") / 2 + " : "") +
                std::to_string(k) + "\n";
    }
    ASSERT_EQ(readFails(model, file), NO_FAILURE);
    std::vector<double> value(420);
    value[418] = 418;
    value[419] = 419;
    Cells expected{name(418) + " *418", name(419) + " *419"};
    for (int k = 417; k >= 0; k--) {
        value[k] = (value[k + 1] - value[k + 2]) / 2 + k;
        expected.push_back(name(k) + " *" + realToString(value[k]));
    }
    EXPECT_EQ(display.take(), expected);

    // 10,000 lines alternating Bk = A1 + i and A1 = i: every B cell waits for A1's last line.
    file.clear();
    for (int i = 0; i < 5000; i++)
        file += "B" + std::to_string(1 + i % 35) + " = A1 + " + std::to_string(i) +
                "\nA1 = " + std::to_string(i) + "\n";
    ASSERT_EQ(readFails(model, file), NO_FAILURE);
    Cells shown = display.take();
    ASSERT_EQ(shown.size(), 420u + 36u);  // the clearing, then each cell once
    expected.assign(shown.begin(), shown.begin() + 420);
    expected.push_back("A1 *4999");
    std::set<std::string> bNames;  // in name order, as the recalculation from A1 takes them
    for (int row = 1; row <= 35; row++)
        bNames.insert("B" + std::to_string(row));
    for (const std::string& b : bNames) {
        int row = std::stoi(b.substr(1));
        int last = 4999 - (4999 - (row - 1)) % 35;  // the last i with i % 35 == row - 1
        expected.push_back(b + " *" + realToString(4999 + last));
    }
    EXPECT_EQ(shown, expected);
}

}  // namespace
