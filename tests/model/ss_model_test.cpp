#include "model/ss_model.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/error.h"
#include "lib/string_utils.h"
#include "tests/model/display_grid.h"
#include "tests/support/in_process_back_end.h"
#include "tests/support/recording_display.h"
#include "tests/support/test_helpers.h"
#include "view/ss_view.h"

namespace {

// A model of the program's size on a display that records what it was asked to show.
class SheetTest : public ::testing::Test {
  protected:
    void SetUp() override { model = std::make_unique<SSModel>(35, 12, &display); }

    // What the set command does after "set name =".
    void set(const std::string& name, const std::string& formula) {
        TokenScanner scanner;
        configureFormulaScanner(scanner);
        scanner.setSource(formula);
        model->setCellFormula(name, scanner);
    }

    // The message of the ErrorException that set raises, or "(no failure)".
    std::string setFails(const std::string& name, const std::string& formula) {
        return test_helpers::failureOf([&] { set(name, formula); });
    }

    // The cells shown since the last call, one entry per displayCell (see RecordingDisplay).
    std::vector<std::string> shown() { return display.take(); }

    // The value a formula referring to the cell reads, shown in the spare cell L35.
    std::string valueOf(const std::string& name) {
        set("L35", name);
        std::vector<std::string> cells = shown();
        return cells.empty() ? "nothing shown" : cells.back().substr(cells.back().find('*') + 1);
    }

    std::string report(const std::string& name) {
        std::ostringstream out;
        std::streambuf* old = std::cout.rdbuf(out.rdbuf());
        model->printCellReport(name);
        std::cout.rdbuf(old);
        return out.str();
    }

    std::string sheetText() {
        std::ostringstream out;
        model->writeSheet(out);
        return out.str();
    }

    // The message of readSheet's failure over the text, or "(no failure)".
    std::string readFails(const std::string& text) {
        std::istringstream in(text);
        return test_helpers::failureOf([&] { model->readSheet(in); });
    }

    RecordingDisplay display;
    std::unique_ptr<SSModel> model;
};

using Cells = std::vector<std::string>;

using display_grid::Grid;
using display_grid::gridAfter;
using display_grid::unflashed;

TEST(CellNames, ValidWithinTheSheetBounds) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"A1", true},   {"a1", true},   {"L35", true},  {"A01", true},  {"A0", false},
        {"A36", false}, {"M1", false},  {"AA1", false}, {"A1B", false}, {"1A", false},
        {"", false},    {"A-1", false}, {"A1 ", false}, {"@1", false},
    };
    SSModel model(35, 12, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model.isValidCellName(c.name), c.valid);
    }
}

TEST(CellNames, BoundsComeFromTheModelSize) {
    SSModel small(5, 3, nullptr);
    EXPECT_TRUE(small.isValidCellName("C5"));
    EXPECT_FALSE(small.isValidCellName("D1"));
    EXPECT_FALSE(small.isValidCellName("A6"));
}

TEST_F(SheetTest, NewValueIsShownWithAFlash) {
    set("A1", "5");
    EXPECT_EQ(shown(), (Cells{"A1 *5"}));
    set("B1", "A1 * 2 / 3");
    EXPECT_EQ(shown(), (Cells{"B1 *3.33333"}));
}

TEST_F(SheetTest, ReplacedFormulaIsErasedWithoutFlashThenShown) {
    set("A1", "5");
    shown();
    set("A1", "7");
    EXPECT_EQ(shown(), (Cells{"A1 -", "A1 *7"}));
}

TEST_F(SheetTest, TextCellShowsItsTextAndCountsZero) {
    set("B2", "\"hello world\"");
    EXPECT_EQ(shown(), (Cells{"B2 *hello world"}));
    EXPECT_EQ(valueOf("B2 + 1"), "1");
}

TEST_F(SheetTest, UnsetCellsAndOtherWordsReadZero) {
    EXPECT_EQ(valueOf("C7 + 2"), "2");
    EXPECT_EQ(valueOf("total + 3"), "3");
}

// A01, a001 and A1 name one cell wherever a name is read: the cell set, the cell reported,
// references and range ends in formulas, sheet file lines. Other words are folded to upper case.
TEST_F(SheetTest, NamesAreCanonical) {
    set("A01", "5");
    EXPECT_EQ(shown(), (Cells{"A1 *5"}));
    set("B1", "a001 + A01 * sum(a01:A0001) + total");
    EXPECT_EQ(shown(), (Cells{"B1 *30"}));
    EXPECT_EQ(report("A01"),
              "\n   A1 = 5\n   Cells that A1 directly depends on: [none]\n"
              "   Cells that directly depend on A1: B1 \n\n");
    EXPECT_EQ(report("B01"),
              "\n   B1 = ((A1 + (A1 * sum(A1:A1))) + TOTAL)\n"
              "   Cells that B1 directly depends on: A1 TOTAL \n"
              "   Cells that directly depend on B1: [none]\n\n");
    set("a1", "2");
    EXPECT_EQ(shown(), (Cells{"A1 -", "A1 *2", "B1 *6"}));
    EXPECT_EQ(readFails("a01 = 3\nB001 = A1 + a0001\n"), "(no failure)");
    EXPECT_EQ(sheetText(), "A1 = 3\nB1 = (A1 + A1)\n");
    EXPECT_EQ(valueOf("A1 + B01"), "9");
}

// Every affected cell is recomputed and shown once, after every affected cell it refers to.
TEST_F(SheetTest, ChangeIsPropagatedOncePerCell) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> sheet;
        const char* changed;
        const char* formula;
        Cells expected;
    } cases[] = {
        // C1 is reached through B1 and directly from A1.
        {"triangle",
         {{"A1", "5"}, {"B1", "A1 * 2"}, {"C1", "A1 + B1"}},
         "A1",
         "6",
         {"A1 -", "A1 *6", "B1 *12", "C1 *18"}},
        // Reached along one path each: a depth-first walk in ascending name order.
        {"tree",
         {{"A1", "1"}, {"A10", "A1 + 1"}, {"A2", "A1 + 2"}, {"B2", "A1 + 3"}, {"C1", "A2 * 2"}},
         "A1",
         "2",
         {"A1 -", "A1 *2", "A10 *3", "A2 *4", "C1 *8", "B2 *5"}},
        // I1 comes before H1 although H1's name is smaller: H1 refers to I1.
        {"behind",
         {{"I1", "G1 * 10"}, {"H1", "G1 + I1"}},
         "G1",
         "2",
         {"G1 *2", "I1 *20", "H1 *22"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->clearSheet();
        for (const auto& cell : c.sheet)
            set(cell.first, cell.second);
        shown();
        set(c.changed, c.formula);
        EXPECT_EQ(shown(), c.expected);
    }
}

// Each cell of column A refers to the two before it, so the number of paths from A1 to A35
// grows as the Fibonacci numbers do; the change still shows each cell once, in row order.
TEST_F(SheetTest, FibonacciColumnIsRecomputedOncePerCell) {
    set("A1", "1");
    set("A2", "A1 + 1");
    for (int row = 3; row <= 35; row++) {
        set("A" + std::to_string(row),
            "A" + std::to_string(row - 1) + " + A" + std::to_string(row - 2));
    }
    shown();
    set("A1", "2");
    double fib[36] = {0, 2, 3};
    for (int row = 3; row <= 35; row++)
        fib[row] = fib[row - 1] + fib[row - 2];
    Cells expected{"A1 -"};
    for (int row = 1; row <= 35; row++)
        expected.push_back("A" + std::to_string(row) + " *" + realToString(fib[row]));
    EXPECT_EQ(shown(), expected);
}

// The same column read from a file whose last line is A1: every line refers to the cells of
// the lines after it, so each cell waits for them and comes once, in row order, after A1.
TEST_F(SheetTest, FibonacciColumnFileLoads) {
    std::string file;
    for (int row = 35; row >= 3; row--) {
        file += "A" + std::to_string(row) + " = A" + std::to_string(row - 1) + " + A" +
                std::to_string(row - 2) + "\n";
    }
    file += "A2 = A1 + 1\nA1 = 1\n";
    EXPECT_EQ(readFails(file), "(no failure)");
    double fib[36] = {0, 1, 2};
    for (int row = 3; row <= 35; row++)
        fib[row] = fib[row - 1] + fib[row - 2];
    Cells expected;
    for (int row = 1; row <= 35; row++)
        expected.push_back("A" + std::to_string(row) + " *" + realToString(fib[row]));
    EXPECT_EQ(shown(), expected);
}

TEST_F(SheetTest, DependentsAreVisitedInNameOrder) {
    set("A1", "1");
    set("B1", "A1 + 1");
    set("A10", "A1 + 2");
    set("A2", "A1 + 3");
    set("C1", "B1 + 4");
    shown();
    set("A1", "10");
    EXPECT_EQ(shown(), (Cells{"A1 -", "A1 *10", "A10 *12", "A2 *13", "B1 *11", "C1 *15"}));
}

TEST_F(SheetTest, NewFormulaDropsTheOldReferences) {
    set("A1", "5");
    set("B1", "A1 * 2");
    set("C1", "A1 + B1");
    set("B1", "7");
    shown();
    set("A1", "1");
    EXPECT_EQ(shown(), (Cells{"A1 -", "A1 *1", "C1 *8"}));
    EXPECT_EQ(report("B1"),
              "\n   B1 = 7\n   Cells that B1 directly depends on: [none]\n"
              "   Cells that directly depend on B1: C1 \n\n");
}

// A new formula that keeps some of the old one's references: the arcs of the dropped names go,
// the kept and the new ones are there once, in both graphs.
TEST_F(SheetTest, NewFormulaKeepsTheReferencesItSharesWithTheOld) {
    set("E1", "A1 + B1 + C1 + A10");
    set("E1", "B1 + D1 + sum(B1:B2) + A2");
    EXPECT_EQ(report("E1"),
              "\n   E1 = (((B1 + D1) + sum(B1:B2)) + A2)\n"
              "   Cells that E1 directly depends on: A2 B1 B2 D1 \n"
              "   Cells that directly depend on E1: [none]\n\n");
    for (const char* dropped : {"A1", "C1", "A10"}) {
        SCOPED_TRACE(dropped);
        EXPECT_EQ(report(dropped), "\n   Cell " + std::string(dropped) +
                                       " is empty.\n   Cells that directly depend on " + dropped +
                                       ": [none]\n\n");
    }
    for (const char* kept : {"A2", "B1", "B2", "D1"}) {
        SCOPED_TRACE(kept);
        EXPECT_EQ(report(kept), "\n   Cell " + std::string(kept) +
                                    " is empty.\n   Cells that directly depend on " + kept +
                                    ": E1 \n\n");
    }
    shown();
    set("A1", "1");
    set("B2", "2");
    EXPECT_EQ(shown(), (Cells{"A1 *1", "B2 *2", "E1 *2"}));
}

TEST_F(SheetTest, SettingAReferredToEmptyCellRecomputesItsReferrers) {
    set("D1", "E1 + 1");
    EXPECT_EQ(shown(), (Cells{"D1 *1"}));
    set("E1", "2");
    EXPECT_EQ(shown(), (Cells{"E1 *2", "D1 *3"}));
}

TEST_F(SheetTest, CircularFormulasAreRefusedWithNothingChanged) {
    set("A1", "B1 + 1");
    set("B1", "C1 * 2");
    set("D1", "4");
    shown();
    std::string before = sheetText();
    struct Case {
        const char* cell;
        const char* formula;
    } cases[] = {
        {"E1", "E1 + 1"}, {"E1", "sum(E1:E3)"}, {"C1", "A1"}, {"B1", "A1 - D1"}, {"D1", "D1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " = " + c.formula);
        EXPECT_EQ(setFails(c.cell, c.formula), "expression would introduce a circular dependency.");
        EXPECT_EQ(shown(), Cells{});
        EXPECT_EQ(sheetText(), before);
    }
    EXPECT_EQ(valueOf("D1"), "4");
}

// Two cells per row, each referring to both cells of the row above: the number of paths from
// row 35 down to row 1 doubles with every row. A circularity test that searched every path
// would not finish; one that searches each name once answers at once.
TEST_F(SheetTest, CircularityTestSearchesEachNameOnce) {
    set("A1", "1");
    set("B1", "1");
    for (int row = 2; row <= 35; row++) {
        std::string above = std::to_string(row - 1);
        set("A" + std::to_string(row), "A" + above + " + B" + above);
        set("B" + std::to_string(row), "A" + above + " - B" + above);
    }
    shown();
    set("C1", "A35 + B35");
    EXPECT_EQ(shown().size(), 1u);
    EXPECT_EQ(setFails("B1", "A35"), "expression would introduce a circular dependency.");
    EXPECT_EQ(setFails("A1", "C1 + D35"), "expression would introduce a circular dependency.");
}

// A formula may refer to at most 10,000 distinct cells, however many ranges name them; a longer
// one is refused before anything changes. Two ranges of 9,984 cells each took seconds to record
// and eight took minutes.
TEST_F(SheetTest, FormulaReferringToTooManyCellsIsRefused) {
    set("A1", "5");
    set("B1", "A1 + 1");
    shown();
    std::string before = sheetText();
    EXPECT_EQ(setFails("A1", "sum(A1000:Z1383)+sum(A1384:Z1767)"),
              "Formula refers to more than 10000 cells");
    EXPECT_EQ(setFails("C1", "sum(A100:J599) + sum(A600:J1099) + B1"),
              "Formula refers to more than 10000 cells");
    EXPECT_EQ(shown(), Cells{});
    EXPECT_EQ(sheetText(), before);
    // Ranges that cover each other count their cells once.
    set("C1", "sum(A100:J1099) + sum(A100:J1099) + sum(B200:C300) + A100");
    EXPECT_EQ(shown(), (Cells{"C1 *0"}));
}

// Each cell of a long column refers to the one above it, and A1 is then given a formula that
// refers to the last one: the circularity test follows the whole chain without using the call
// stack for each link. Every cell's own value fails to compute, which stops each set before any
// other cell is recomputed, and the links are made in an order that joins ever longer pieces of
// the chain (the odd rows first, then every other of the rest, ...), so that building the chain
// costs little although each link searches the piece above and below it.
TEST(LongChain, CircularityTestFollowsAChainOfAnyLength) {
    const int rows = 80000;
    RecordingDisplay display;
    SSModel model(rows, 1, &display);
    TokenScanner scanner;
    configureFormulaScanner(scanner);
    auto set = [&](const std::string& name, const std::string& formula) {
        scanner.setSource(formula);
        return test_helpers::failureOf([&] { model.setCellFormula(name, scanner); });
    };
    for (int step = 1; step < rows; step *= 2) {
        for (int row = step + 1; row <= rows; row += 2 * step) {
            ASSERT_EQ(
                set("A" + std::to_string(row), "A" + std::to_string(row - 1) + " + min(B2:A1)"),
                "Selection index out of range");
        }
    }
    display.take();
    EXPECT_EQ(set("A1", "A" + std::to_string(rows)),
              "expression would introduce a circular dependency.");
}

TEST_F(SheetTest, RefusedParseChangesNothing) {
    set("A1", "5");
    set("B1", "A1 + 1");
    shown();
    EXPECT_EQ(setFails("A1", "(1 + 2"), "Unbalanced parentheses.");
    EXPECT_EQ(setFails("A1", "A1 B1"), "Unexpected token of B1.");
    EXPECT_EQ(setFails("Z9", "1"), "Z9 does not identify a valid spreadsheet location.");
    // Too deep to evaluate: refused before anything changes, the tree built so far included.
    std::string chain = "1";
    for (int i = 0; i < 200000; i++)
        chain += " + 1";
    EXPECT_EQ(setFails("A1", chain), "Formula is too deeply nested");
    EXPECT_EQ(setFails("A1", std::string(100000, '(') + "1" + std::string(100000, ')')),
              "Formula is too deeply nested");
    EXPECT_EQ(shown(), Cells{});
    EXPECT_EQ(sheetText(), "A1 = 5\nB1 = (A1 + 1)\n");
}

TEST_F(SheetTest, FailedOwnEvaluationKeepsFormulaAndOldValue) {
    set("A1", "1");
    set("B1", "5");
    shown();
    EXPECT_EQ(setFails("B1", "A1 + min(B2:A1)"), "Selection index out of range");
    EXPECT_EQ(shown(), (Cells{"B1 -"}));  // erased for the new formula, never shown again
    EXPECT_EQ(sheetText(), "A1 = 1\nB1 = (A1 + min(B2:A1))\n");
    EXPECT_EQ(valueOf("B1"), "5");
}

TEST_F(SheetTest, FailureDuringPropagationStopsIt) {
    set("A1", "1");
    EXPECT_EQ(setFails("B1", "A1 + min(B2:A1)"), "Selection index out of range");
    set("C1", "A1 + 1");
    shown();
    EXPECT_EQ(setFails("A1", "2"), "Selection index out of range");
    EXPECT_EQ(shown(), (Cells{"A1 -", "A1 *2"}));  // C1, after B1, was not recomputed
    EXPECT_EQ(valueOf("C1"), "2");
    EXPECT_EQ(valueOf("A1"), "2");
}

TEST_F(SheetTest, ClearEmptiesEveryCell) {
    set("B1", "A1 + 1");
    set("A1", "5");
    shown();
    model->clearSheet();
    EXPECT_EQ(shown(), (Cells{"A1 -", "B1 -"}));
    EXPECT_EQ(sheetText(), "");
    EXPECT_EQ(report("A1"),
              "\n   Cell A1 is empty.\n   Cells that directly depend on A1: [none]\n\n");
    EXPECT_EQ(valueOf("B1"), "0");
    model->clearSheet();  // only L35 is left
    EXPECT_EQ(shown(), (Cells{"L35 -"}));
    model->clearSheet();
    EXPECT_EQ(shown(), Cells{});
}

// A cell emptied by clear or by the clearing before a load reads 0, as one never set does.
TEST_F(SheetTest, EmptiedCellsReadZero) {
    set("K1", "5");
    model->clearSheet();
    EXPECT_EQ(valueOf("K1 * 2"), "0");

    set("K1", "5");
    EXPECT_EQ(readFails("C6 = K1 * 2\n"), "(no failure)");
    EXPECT_EQ(shown(), (Cells{"K1 *5", "L35 *10", "K1 -", "L35 -", "C6 *0"}));
}

TEST_F(SheetTest, ReportLines) {
    set("A1", "5");
    set("C1", "A1");
    set("B1", "a1 + 2 * c1");
    set("D1", "A2 + A10 + A2");
    set("E1", "\"some text\"");
    set("F1", "G1");
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"A1",
         "\n   A1 = 5\n   Cells that A1 directly depends on: [none]\n"
         "   Cells that directly depend on A1: B1 C1 \n\n"},
        {"B1",
         "\n   B1 = (A1 + (2 * C1))\n   Cells that B1 directly depends on: A1 C1 \n"
         "   Cells that directly depend on B1: [none]\n\n"},
        {"D1",
         "\n   D1 = ((A2 + A10) + A2)\n   Cells that D1 directly depends on: A10 A2 \n"
         "   Cells that directly depend on D1: [none]\n\n"},
        {"E1",
         "\n   E1 = some text\n   Cells that E1 directly depends on: [none]\n"
         "   Cells that directly depend on E1: [none]\n\n"},
        {"G1", "\n   Cell G1 is empty.\n   Cells that directly depend on G1: F1 \n\n"},
        {"H1", "\n   Cell H1 is empty.\n   Cells that directly depend on H1: [none]\n\n"},
        {"M1", "\n   Cell M1 isn't even valid.\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(report(c.name), c.text);
    }
}

TEST_F(SheetTest, WriterText) {
    EXPECT_EQ(sheetText(), "");
    set("A2", "3");
    set("A10", "A2 + 1");
    set("B1", "\"hi there\"");
    set("B2", "\"a\\tb\"");  // escapes stay as typed
    set("C1", "'x' + 1");    // a text inside a formula keeps its quotes in the file
    set("C2", "3.14159265 * sum(a1:b2)");
    set("C3", "1e7");
    set("C4", "'say \"hi\"'");  // in the quotes that keep it whole
    EXPECT_EQ(sheetText(),
              "A10 = (A2 + 1)\n"
              "A2 = 3\n"
              "B1 = \"hi there\"\n"
              "B2 = \"a\\tb\"\n"
              "C1 = (\"x\" + 1)\n"
              "C2 = (3.14159265 * sum(A1:B2))\n"
              "C3 = 1E+07\n"
              "C4 = 'say \"hi\"'\n");
}

TEST_F(SheetTest, ReaderAppliesEveryLineInOrder) {
    set("C3", "9");
    shown();
    // A cell that refers to a cell given later waits for it; lower case, odd spacing, CR before
    // LF and a missing final line break are all accepted; a later line for the same cell wins,
    // and the cell is shown for that line alone.
    EXPECT_EQ(readFails("a1 = B1 + 1\r\n  B1=2\r\nB2 =   \"x y\"\nB2 = 3.14159265"),
              "(no failure)");
    EXPECT_EQ(shown(), (Cells{"C3 -", "B1 *2", "A1 *3", "B2 *3.14159"}));
    EXPECT_EQ(sheetText(), "A1 = (B1 + 1)\nB1 = 2\nB2 = 3.14159265\n");
}

TEST_F(SheetTest, WrittenSheetReadsBackTheSame) {
    set("A2", "3");
    set("A10", "A2 + 1");
    set("B1", "\"it's \\\"quoted\\\"\"");
    set("C1", "mean(A1:A10) / (A2 - 1) * 2e-5");
    std::string text = sheetText();
    EXPECT_EQ(readFails(text), "(no failure)");
    EXPECT_EQ(sheetText(), text);
}

// Whatever a cell accepts is saved as a line that reads back to the same formula: texts in the
// quotes that keep them whole, also inside larger formulas, where the cell report leaves the
// quotes out as before.
TEST_F(SheetTest, SavedFormulasReadBackTheSame) {
    struct Case {
        const char* typed;
        const char* report;  // the formula as get shows it
    } cases[] = {
        {"'say \"hi\"'", "say \"hi\""},
        {"\"it's\"", "it's"},
        {"\"it's \\\"quoted\\\"\"", "it's \\\"quoted\\\""},
        {"'it\\'s \"both\"'", "it\\'s \"both\""},
        {"\"hello world\" + 1", "(hello world + 1)"},
        {"'say \"hi\"' * (\"it's\" - 'x')", "(say \"hi\" * (it's - x))"},
        {"\"a\\\\\" + 2", "(a\\\\ + 2)"},
        {"\"\"", ""},
        {"''", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        model->clearSheet();
        set("A1", c.typed);
        std::string file = sheetText();
        std::string typedReport = report("A1");
        EXPECT_EQ(typedReport.substr(0, typedReport.find('\n', 1)),
                  std::string("\n   A1 = ") + c.report);
        EXPECT_EQ(readFails(file), "(no failure)");
        EXPECT_EQ(sheetText(), file);
        EXPECT_EQ(report("A1"), typedReport);
    }
}

// Files written before texts kept their quotes inside a formula load as they always did: the
// text comes back as a reference.
TEST_F(SheetTest, OlderFilesLoadAsBefore) {
    EXPECT_EQ(readFails("C1 = (x + 1)\nC2 = \"hi there\"\n"), "(no failure)");
    EXPECT_EQ(sheetText(), "C1 = (X + 1)\nC2 = \"hi there\"\n");
}

// A read that stops at a bad line puts the sheet back as it was before the read: the formulas,
// the values, and what each square shows (each square the read changed is shown again, without
// a flash).
TEST_F(SheetTest, FailedReadPutsTheSheetBack) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"A1 = 1\n\nB1 = 2\n", "Bogus cell name of  on line 2 of file."},
        {"A1 = 1\n   \r\n", "Bogus cell name of  on line 2 of file."},
        {"// A1 = 1\n", "Bogus cell name of / on line 1 of file."},
        {"A1 = 1\nL1 = 2\nm1 = 3\n", "Bogus cell name of M1 on line 3 of file."},
        {"A1 = 1\nB1 2\n", "Expected '=' near beginning of line 2."},
        {"A1\n", "Expected '=' near beginning of line 1."},
        {"A1 = 1\nB1 = A1 +\nC1 = 3\n", "Unexpected token \"\"."},
        {"A1 = (x y + 1)\n", "Unexpected token of y."},
        {"A1 = B1\nB1 = C1\nC1 = A1 + 1\nD1 = 4\n",
         "expression would introduce a circular dependency."},
        {"K1 = 4\nB1 = K1 + min(B2:A1)\n", "Selection index out of range"},
        // A line that cannot be computed, replaced by a later line or waiting for one.
        {"C2 = min(B2:A1)\nC2 = 1\n", "Selection index out of range"},
        {"C2 = D2 + min(B2:A1)\nD2 = 1\nE2 = (\n", "Selection index out of range"},
        {"K1 = C2\nC2 = 3\nK1 = K1\n", "expression would introduce a circular dependency."},
    };
    set("L1", "99");
    set("K1", "L1 + 1");
    set("A1", "'old text'");
    EXPECT_EQ(setFails("B1", "A1 + min(B2:A1)"), "Selection index out of range");  // shows nothing
    const std::string before = sheetText();
    Grid grid = gridAfter(Grid(), shown());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readFails(c.text), c.message);
        EXPECT_EQ(sheetText(), before);
        Cells entries = shown();
        EXPECT_EQ(unflashed(gridAfter(grid, entries)), unflashed(grid));
        for (const auto& square : gridAfter(Grid(), entries))
            EXPECT_EQ(square.second.find('*'), std::string::npos) << square.first;
        EXPECT_EQ(report("L1"),
                  "\n   L1 = 99\n   Cells that L1 directly depends on: [none]\n"
                  "   Cells that directly depend on L1: K1 \n\n");
        EXPECT_EQ(report("C1"),
                  "\n   Cell C1 is empty.\n   Cells that directly depend on C1: [none]\n\n");
    }
    EXPECT_EQ(valueOf("L1 + K1 + B1"), "199");
    shown();
    set("L1", "1");  // the arcs are back: K1 and L35 follow
    EXPECT_EQ(shown(), (Cells{"L1 -", "L1 *1", "K1 *2", "L35 *3"}));
}

// A stream that fails before its end fails the read the same way.
TEST_F(SheetTest, StreamFailingBeforeItsEndPutsTheSheetBack) {
    class Failing : public std::streambuf {
      protected:
        int_type underflow() override {
            if (handedOut)
                throw std::runtime_error("read error");
            handedOut = true;
            setg(text, text, text + sizeof text - 1);
            return traits_type::to_int_type(text[0]);
        }

      private:
        char text[16] = "A1 = 1\nB1 = 2\n";
        bool handedOut = false;
    } failing;
    set("C1", "3");
    std::istream in(&failing);
    EXPECT_EQ(test_helpers::failureOf([&] { model->readSheet(in); }),
              "The sheet could not be read to its end.");
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(sheetText(), "C1 = 3\n");
}

// A UTF-8 byte order mark is skipped at the start of a file, and only there.
TEST_F(SheetTest, ByteOrderMarkAtTheStartIsSkipped) {
    const std::string mark = "\xEF\xBB\xBF";
    EXPECT_EQ(readFails(mark + "A1 = 5\r\nB1 = A1 * 2\n"), "(no failure)");
    EXPECT_EQ(sheetText(), "A1 = 5\nB1 = (A1 * 2)\n");
    EXPECT_EQ(readFails(mark), "(no failure)");
    EXPECT_EQ(sheetText(), "");
    EXPECT_EQ(readFails(mark + "\n"), "Bogus cell name of  on line 1 of file.");
    // Elsewhere the mark's first byte is the token the message names, as before.
    EXPECT_EQ(readFails("A1 = 5\n" + mark + "B1 = 2\n"),
              "Bogus cell name of \xEF on line 2 of file.");
    EXPECT_EQ(readFails(mark + mark + "A1 = 5\n"), "Bogus cell name of \xEF on line 1 of file.");
}

// A line of up to MAX_LINE_LENGTH characters is read; a longer one stops the load with its
// number.
TEST_F(SheetTest, OverlongLineEndsTheLoad) {
    const size_t max = SSModel::MAX_LINE_LENGTH;
    std::string longest = "B1 = \"" + std::string(max - 7, 'x') + "\"";
    ASSERT_EQ(longest.size(), max);
    EXPECT_EQ(readFails("A1 = 5\n" + longest + "\n"), "(no failure)");
    EXPECT_EQ(sheetText(), "A1 = 5\n" + longest + "\n");

    std::string tooLong = "B1 = \"" + std::string(max - 6, 'x') + "\"";
    EXPECT_EQ(readFails("A2 = 5\n" + tooLong + "\nC1 = 6\n"),
              "Line 2 of file is longer than 1048576 characters.");
    EXPECT_TRUE(sheetText() == "A1 = 5\n" + longest + "\n");
}

// A line that fits but whose formula would be written back longer than any line may be (blanks
// and parentheses around every operation) is refused, so that the sheet read can be saved and
// read back: 250 groups of 1,000 ones, some 500,000 characters, written as 1.5 million.
TEST_F(SheetTest, FormulaThatWouldBeSavedTooLongIsRefused) {
    std::string group = "(1";
    for (int i = 1; i < 1000; i++)
        group += "+1";
    group += ")";
    std::string formula = group;
    for (int i = 1; i < 250; i++)
        formula += "+" + group;
    ASSERT_LT(formula.size(), SSModel::MAX_LINE_LENGTH);
    set("C1", "2");
    EXPECT_EQ(readFails("A1 = 5\nB1 = " + formula + "\n"),
              "The formula on line 2 of file would be saved as a line longer than 1048576 "
              "characters.");
    EXPECT_EQ(sheetText(), "C1 = 2\n");
}

// A stream of 64 MiB without a line break: the reader stops after the first MAX_LINE_LENGTH + 1
// characters instead of holding them all.
TEST_F(SheetTest, EndlessLineIsNotReadToItsEnd) {
    class Zeros : public std::streambuf {
      public:
        size_t handedOut = 0;

      protected:
        int_type underflow() override {
            if (handedOut >= (size_t(64) << 20))
                return traits_type::eof();
            handedOut += sizeof block;
            setg(block, block, block + sizeof block);
            return 0;
        }

      private:
        char block[4096] = {};
    } zeros;
    std::istream in(&zeros);
    EXPECT_EQ(test_helpers::failureOf([&] { model->readSheet(in); }),
              "Line 1 of file is longer than 1048576 characters.");
    EXPECT_LE(zeros.handedOut, SSModel::MAX_LINE_LENGTH + 4096);
}

// The real grid view draws a cell set as A01 in A1's square, flashed.
TEST(ModelOnTheView, ViewShowsACellInItsSquare) {
    InProcessBackEnd backEnd;
    SSView view;
    SSModel model(SSView::NUM_ROWS, SSView::NUM_COLS, &view);
    backEnd.takeRequests();  // the empty grid
    TokenScanner scanner;
    scanner.setSource("5");
    model.setCellFormula("A01", scanner);
    std::vector<std::string> requests = backEnd.takeRequests();
    auto count = [&](const std::string& start, const std::string& end) {
        int n = 0;
        for (const std::string& line : requests) {
            if (line.compare(0, start.size(), start) == 0 && line.size() >= end.size() &&
                line.compare(line.size() - end.size(), end.size(), end) == 0)
                n++;
        }
        return n;
    };
    // A1's inside, one pixel within the grid lines, is filled cyan once and white once.
    EXPECT_EQ(count("GObject.setLocation(", ", 23, 16)"), 4);
    EXPECT_EQ(count("GObject.setFillColor(", ", \"#99FFFF\")"), 1);
    EXPECT_EQ(count("GLabel.create(", ", \"5\")"), 3);  // measured, flashed, shown
}

}  // namespace
