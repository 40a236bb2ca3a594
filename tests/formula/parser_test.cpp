/*
 * Checks the path from formula text to tree and back. parse runs the text through a scanner set up
 * by configureFormulaScanner and then through parseFormula; tests evaluate the tree, print it or
 * collect its references, while parseFailure keeps just the error message. Later tests cover the
 * limits on cells per range, distinct cells per formula, tree depth and parenthesis nesting. Depth
 * and nesting cases are derived from their constants, but the cell limit of 10000 is written out
 * in formulas, counts and messages, so a new limit means editing those by hand.
 */
#include "formula/parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "lib/error.h"
#include "tests/support/test_helpers.h"

namespace {

// A scanner with the settings of the command loop and the sheet reader.
std::unique_ptr<Expression> parse(const std::string& text) {
    TokenScanner scanner;
    configureFormulaScanner(scanner);
    scanner.setSource(text);
    // parseFormula hands over a raw pointer that the caller owns. The scanner dies here while the
    // tree lives on, so the tree must not depend on it.
    return std::unique_ptr<Expression>(parseFormula(scanner));
}

std::string parseFailure(const std::string& text) {
    return test_helpers::failureOf([&] { parse(text); });
}

// A4, B3 and C9 are left out on purpose of the formulas that use them: they have to read 0.
Map<std::string, double> sampleValues() {
    Map<std::string, double> values;
    values.put("A1", 2);
    values.put("A2", 5);
    values.put("A3", -1);
    values.put("B1", 10);
    values.put("B2", 0.5);
    return values;
}

TEST(ParserTest, FormulasEvaluateAndPrint) {
    // These repeat the numbers in sampleValues, and the expected results are computed from them,
    // so the two must change together.
    const double a1 = 2, a2 = 5, a3 = -1, b1 = 10, b2 = 0.5;
    struct Case {
        const char* formula;
        double value;
        const char* text;
    };
    // The printed text shows how operators were grouped. 10-4-3 has to give (10 - 4) - 3 = 3;
    // grouping from the right would give 9. For the median, the sorted values are -1, 0, 2 and 5,
    // so the result is (0 + 2) / 2 = 1. For stdev(A1:A2), 2 and 5 both lie 1.5 from their mean of
    // 3.5.
    const Case cases[] = {
        {"42", 42, "42"},
        {"1+2*3", 1 + 2 * 3, "(1 + (2 * 3))"},
        {"(1+2)*3", (1 + 2) * 3, "((1 + 2) * 3)"},
        {"2*3+4", 2 * 3 + 4, "((2 * 3) + 4)"},
        {"1+2+3", 1 + 2 + 3, "((1 + 2) + 3)"},
        {"10-4-3", (10 - 4) - 3, "((10 - 4) - 3)"},
        {"(3-2)-4", (3 - 2) - 4, "((3 - 2) - 4)"},
        {"3-(2-4)", 3 - (2 - 4), "(3 - (2 - 4))"},
        {"8/4/2", (8.0 / 4) / 2, "((8 / 4) / 2)"},
        {"1-2*3+4/8", 1 - 2 * 3 + 4.0 / 8, "((1 - (2 * 3)) + (4 / 8))"},
        {"2*3*4-1", 2 * 3 * 4 - 1, "(((2 * 3) * 4) - 1)"},
        {"((((7))))", 7, "7"},
        {"0-5", -5, "(0 - 5)"},
        {"1e3*2", 2000, "(1000 * 2)"},
        {"2.5E-1", 0.25, "0.25"},
        {"1234567.891", 1234567.891, "1234567.891"},
        {"1000000", 1e6, "1E+06"},
        {"0.1", 0.1, "0.1"},
        {"a1+2*b1", a1 + 2 * b1, "(A1 + (2 * B1))"},
        {"A2 / A3 - B2", a2 / a3 - b2, "((A2 / A3) - B2)"},
        {"total + 1", 1, "(TOTAL + 1)"},
        {"C9", 0, "C9"},
        {"\"x\" + 1", 1, "(x + 1)"},
        {"'x' * 3", 0, "(x * 3)"},
        {"sum(a1:b2)", a1 + a2 + b1 + b2, "sum(A1:B2)"},
        {"SUM(A1:A3)*2", (a1 + a2 + a3) * 2, "(sum(A1:A3) * 2)"},
        {"sum(B2:A1)", 0, "sum(B2:A1)"},
        {"product(B2:A1)", 1, "product(B2:A1)"},
        {"average(A1:A4)", (a1 + a2 + a3) / 4, "average(A1:A4)"},
        {"Mean(B1:B3)", (b1 + b2) / 3, "mean(B1:B3)"},
        {"MEDIAN(a1:a4)", (0 + a1) / 2, "median(A1:A4)"},  // sorted: A3, A4 (unset), A1, A2
        {"max(A1:A3) - min(A1:A3)", a2 - a3, "(max(A1:A3) - min(A1:A3))"},
        {"stdev(A1:A2)", 1.5, "stdev(A1:A2)"},
        {"1 + max(A3:A3)", 1 + a3, "(1 + max(A3:A3))"},
    };
    Map<std::string, double> values = sampleValues();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        std::unique_ptr<Expression> exp = parse(c.formula);
        EXPECT_DOUBLE_EQ(c.value, exp->eval(values));
        EXPECT_EQ(c.text, exp->toString());
    }
}

TEST(ParserTest, NodeTypes) {
    struct Case {
        const char* formula;
        int type;
    };
    // Parentheses leave no node of their own, so ("x") is still a text string, whereas adding 1 to
    // the text makes a compound.
    const Case cases[] = {
        {"3", DOUBLE},           {"\"hello\"", TEXTSTRING},  {"'hello'", TEXTSTRING},
        {"b7", IDENTIFIER},      {"sum(A1:A2)", IDENTIFIER}, {"\"x\" + 1", COMPOUND},
        {"(\"x\")", TEXTSTRING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(c.type, parse(c.formula)->getType());
    }
}

TEST(ParserTest, TextStringsKeepTheirEscapes) {
    // Without the C++ escaping, the formula is "say \"hi\"\n", where the last two characters
    // before the closing quote are a backslash and an n. The parser strips the outer quotes and
    // leaves the escapes undecoded.
    std::unique_ptr<Expression> exp = parse("\"say \\\"hi\\\"\\n\"");
    ASSERT_EQ(TEXTSTRING, exp->getType());
    EXPECT_EQ("say \\\"hi\\\"\\n", exp->toString());
    EXPECT_EQ("\"say \\\"hi\\\"\\n\"", static_cast<TextStringExp&>(*exp).toQuotedString());
    EXPECT_EQ("", parse("''")->toString());
}

TEST(ParserTest, FunctionCallStructure) {
    std::unique_ptr<Expression> exp = parse("SUM(a1:b2)");
    // The type code of a call is IDENTIFIER, as for a cell, so the cast is what proves that a
    // FunctionExp was built.
    const FunctionExp* function = dynamic_cast<const FunctionExp*>(exp.get());
    ASSERT_NE(nullptr, function);
    EXPECT_EQ("sum", function->getName());
    EXPECT_EQ('A', function->getStart().column);
    EXPECT_EQ(1, function->getStart().row);
    EXPECT_EQ('B', function->getEnd().column);
    EXPECT_EQ(2, function->getEnd().row);
}

TEST(ParserTest, ReferencedCells) {
    struct Case {
        const char* formula;
        const char* cells;  // in the set's order, blank separated
    };
    // Quoted text is not a reference even when it looks like a cell, a reversed range adds
    // nothing, and a word such as total is collected like a cell name. The order is that of text,
    // which puts A10 and A11 before A9.
    const Case cases[] = {
        {"1 + 2", ""},
        {"a1 + A1 * b3", "A1 B3"},
        {"sum(a1:b2)", "A1 A2 B1 B2"},
        {"sum(B2:A1) + C1", "C1"},
        {"max(A9:A11) / A1", "A1 A10 A11 A9"},
        {"\"A1\" + total", "TOTAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Set<std::string> cells;
        parse(c.formula)->collectReferencedCells(cells);
        std::string joined;
        for (const std::string& cell : cells) {
            joined += (joined.empty() ? "" : " ") + cell;
        }
        EXPECT_EQ(c.cells, joined);
    }
}

// The collection of a whole formula's references gives the names collectReferencedCells gives,
// however the ranges and cell references overlap.
TEST(ParserTest, FormulaReferencesAreThoseOfTheTree) {
    // Besides overlapping ranges, these cover names a sheet may not have: words, row 0 and rows on
    // both sides of 1000000.
    const char* formulas[] = {
        "1 + \"A1\"",
        "A1 + sum(A1:A3) + A2 + total",
        "sum(A1:C5) + max(B2:D8) + min(A5:A6) + A9 + D9 + Z35 + x1y",
        "sum(A1:A10) + sum(A12:A20) + sum(A11:A11) + sum(B2:A1)",  // touching, empty
        "sum(A3:A5) * sum(A1:A9) - sum(A2:A4)",                   // inside one another
        "sum(A0:B2) + A0 + A1000000 + mean(Y999990:Z1000005)",
    };
    for (const char* formula : formulas) {
        SCOPED_TRACE(formula);
        std::unique_ptr<Expression> exp = parse(formula);
        Set<std::string> expected;
        exp->collectReferencedCells(expected);
        Set<std::string> cells;
        collectFormulaReferences(*exp, cells);
        // Comparing as vectors requires the same order as well as the same names.
        EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.end()),
                  std::vector<std::string>(cells.begin(), cells.end()));
    }
}

// At most MAX_REFERENCED_CELLS distinct names: cells named twice count once, words count too.
// Refused formulas leave the set as it was.
TEST(ParserTest, FormulaReferencesAreLimited) {
    struct Case {
        std::string formula;
        int count;  // -1: refused
    };
    // Overlaps decide these cases. A1:J500 with A500:J1000 shares row 500 and stays at 10000
    // cells, while A1:J500 with A502:J1002 covers 500 + 501 rows of 10 columns, which is 10010. In
    // the last formula both ranges have 384 rows of 26 columns, 9984 cells: either one passes
    // alone, together they do not.
    const Case cases[] = {
        {"sum(A1:J1000)", 10000},
        {"sum(A1:J1000) + sum(A1:J1000) + J1000 + sum(C5:D900)", 10000},
        {"sum(A1:J500) + sum(A501:J1000)", 10000},
        {"sum(A1:J1000) + K1", -1},
        {"sum(A1:J1000) + total", -1},
        {"sum(A1:J500) + sum(A500:J1000)", 10000},
        {"sum(A1:J500) + sum(A502:J1001)", 10000},
        {"sum(A1:J500) + sum(A502:J1002)", -1},
        {"sum(A1000:Z1383)+sum(A1384:Z1767)", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        std::unique_ptr<Expression> exp = parse(c.formula);
        Set<std::string> cells;
        // An entry that is already there shows that a success adds to the set, hence count + 1
        // below, and that a refusal leaves it alone.
        cells.add("kept");
        // The formula was parsed outside the lambda, so a failure noted here comes from collecting
        // the references and not from the limit on a single range.
        std::string failure = test_helpers::failureOf([&] { collectFormulaReferences(*exp, cells); });
        if (c.count < 0) {
            EXPECT_EQ(failure, "Formula refers to more than 10000 cells");
            EXPECT_EQ(cells.size(), 1);
        } else {
            EXPECT_EQ(failure, "(no failure)");
            EXPECT_EQ(cells.size(), c.count + 1);
        }
    }
}

TEST(ParserTest, FailureMessages) {
    struct Case {
        const char* formula;
        const char* message;
    };
    // The wording tells where parsing stopped. A missing operand quotes the token, and the end of
    // the input appears as an empty one; a stray token after an operand gives "Unexpected token
    // of". That is why count(A1:A2) complains about the parenthesis: count is no function name, so
    // it is read as a word. Function names appear in messages as typed, such as Sum and MAX.
    const Case cases[] = {
        {"", "Unexpected token \"\"."},
        {"-5", "Unexpected token \"-\"."},
        {"3 +", "Unexpected token \"\"."},
        {"3 * * 4", "Unexpected token \"*\"."},
        {"()", "Unexpected token \")\"."},
        {"1+2)", "Unexpected token \")\""},
        {"(1+2))", "Unexpected token \")\""},
        {"(1+2", "Unbalanced parentheses."},
        {"((1+2)", "Unbalanced parentheses."},
        {"A1 B1", "Unexpected token of B1."},
        {"A1:B1", "Unexpected token of :."},
        {"1.5.2", "Unexpected token of .."},
        {"2 = 3", "Unexpected token of =."},
        {"count(A1:A2)", "Unexpected token of (."},
        {"sum A1", "Open parenthesis expected after function name."},
        {"max", "Open parenthesis expected after function name."},
        {"sum(A1)", "Colon expected in between range endpoints."},
        {"sum(A1 B2)", "Colon expected in between range endpoints."},
        {"sum(A1:B)", "Argument to function named \"sum\" is not properly formed"},
        {"sum(A1:AB1)", "Argument to function named \"sum\" is not properly formed"},
        {"Sum(1:B2)", "Argument to function named \"Sum\" is not properly formed"},
        {"sum(:B2)", "Argument to function named \"sum\" is not properly formed"},
        {"sum(A1:B2", "Closing parenthesis expected at end of function call."},
        {"sum(A1:B2:C3)", "Closing parenthesis expected at end of function call."},
        {"\"abc", "TokenScanner found unterminated string"},
        {"1 + 'abc", "TokenScanner found unterminated string"},
        {"sum(A1:L100000)", "Range of function named \"sum\" is too large"},
        {"MAX(A1:A2147483647)", "Range of function named \"MAX\" is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(c.message, parseFailure(c.formula));
    }
}

TEST(ParserTest, RangesUpToTheLimitParse) {
    // 10 columns of 1000 rows is exactly the limit; one row more is refused.
    std::unique_ptr<Expression> exp = parse("sum(A1:J1000)");
    Set<std::string> cells;
    exp->collectReferencedCells(cells);
    EXPECT_EQ(10000, cells.size());
    EXPECT_EQ("Range of function named \"sum\" is too large", parseFailure("sum(A1:J1001)"));
    // A wide block reaches the limit with fewer rows: 26 columns of 385 rows are 10010 cells,
    // while 384 rows would be 9984.
    EXPECT_EQ("Range of function named \"sum\" is too large", parseFailure("sum(A1:Z385)"));
}

// A count of 0 gives an empty string. It must not be negative, since the product passed to reserve
// is unsigned and would become huge.
std::string repeated(const std::string& piece, int count) {
    std::string result;
    result.reserve(piece.size() * count);
    for (int i = 0; i < count; i++) {
        result += piece;
    }
    return result;
}

TEST(ParserTest, DeepFormulasAreRefusedInsteadOfOverflowingTheStack) {
    const std::string tooDeep = "Formula is too deeply nested";
    // A million additions would build a tree a million levels deep.
    EXPECT_EQ(tooDeep, parseFailure("1" + repeated("+1", 1000000)));
    // Multiplication binds tighter, so the products hang off a chain of half a million
    // subtractions that grows to the left.
    EXPECT_EQ(tooDeep, parseFailure("1" + repeated("*2-1", 500000)));
    // Redundant parentheses add no tree levels, so this has to be stopped by the nesting count
    // while parsing.
    EXPECT_EQ(tooDeep, parseFailure(repeated("(", 1000000) + "1" + repeated(")", 1000000)));
    EXPECT_EQ(tooDeep, parseFailure(repeated("1+(", 100000) + "1" + repeated(")", 100000)));
    // Unclosed parentheses: refused by depth before the missing ")" is noticed.
    EXPECT_EQ(tooDeep, parseFailure(repeated("(", 1000000)));
}

TEST(ParserTest, FormulasAtTheDepthLimitReadBackFromTheirPrintedForm) {
    Map<std::string, double> values;
    const int depth = MAX_FORMULA_DEPTH;
    // 2 * (1 + x) repeated: two levels per repetition, right operands all the way down.
    const int repetitions = (depth - 2) / 2;
    // Follows the tree from the inside out: 1, 4, 10, 22 and so on. The operations are the same
    // and in the same order as in eval, so rounding agrees and the values can be compared exactly.
    double mixedValue = 1;
    for (int i = 0; i < repetitions; i++) {
        mixedValue = 2 * (1 + mixedValue);
    }
    struct Case {
        const char* shape;
        std::string formula;  // a tree exactly MAX_FORMULA_DEPTH levels deep
        std::string deeper;   // the same shape one level deeper
        double value;
    };
    // Both chains hold depth - 1 additions of 1, so their value equals their depth. With a depth
    // of 6, the mixed shape is 1+2*(1+2*(1+1)), which is 11. Replacing its innermost 1 by 2*1 adds
    // a level.
    const Case cases[] = {
        {"left chain", "1" + repeated("+1", depth - 1), "1" + repeated("+1", depth), depth},
        {"right chain", repeated("1+(", depth - 2) + "1+1" + repeated(")", depth - 2),
         repeated("1+(", depth - 1) + "1+1" + repeated(")", depth - 1), depth},
        {"mixed right spine",
         "1+" + repeated("2*(1+", repetitions) + "1" + repeated(")", repetitions),
         "1+" + repeated("2*(1+", repetitions) + "2*1" + repeated(")", repetitions),
         1 + mixedValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        std::unique_ptr<Expression> exp = parse(c.formula);
        EXPECT_EQ(c.value, exp->eval(values));
        // Every operation is parenthesised when printed; the text still reads back.
        std::string text = exp->toString();
        std::unique_ptr<Expression> again;
        // The printed form of a chain nests depth - 1 pairs of parentheses, so MAX_FORMULA_NESTING
        // has to leave room for them. The assertion ends the test on a failure, before the empty
        // pointer is used.
        ASSERT_NO_THROW(again = parse(text));
        EXPECT_EQ(text, again->toString());
        EXPECT_EQ(c.value, again->eval(values));
        EXPECT_EQ("Formula is too deeply nested", parseFailure(c.deeper));
    }
}

TEST(ParserTest, RedundantParenthesesNestUpToTheirOwnLimit) {
    // The outermost expression is one level; each pair of parentheses adds one.
    const int pairs = MAX_FORMULA_NESTING - 1;
    // The pairs vanish from the tree, which is a single leaf and prints without them.
    EXPECT_EQ("A1", parse(repeated("(", pairs) + "A1" + repeated(")", pairs))->toString());
    EXPECT_EQ("Formula is too deeply nested",
              parseFailure(repeated("(", pairs + 1) + "A1" + repeated(")", pairs + 1)));
}

}  // namespace
