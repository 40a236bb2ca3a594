/*
 * Checks the nodes of a formula tree by building them directly, without the parser. A test hands
 * operands to CompoundExp through unique_ptr, calls eval with a map from cell names to values, and
 * compares the result, the printed text, the type code or the referenced cells. Failures are
 * compared as message text through evalFailure, references as an ordered vector through
 * referencesOf. TracedExp writes to a log when it is destroyed, which makes the order of
 * destruction visible.
 */
#include "formula/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "lib/error.h"
#include "tests/support/test_helpers.h"

namespace {

CellPosition at(char column, int row) {
    CellPosition position;
    position.column = column;
    position.row = row;
    return position;
}

// Copies the names in the set's own iteration order, so comparing the vectors checks the order as
// well as the contents.
std::vector<std::string> referencesOf(const Expression& exp) {
    Set<std::string> cells;
    exp.collectReferencedCells(cells);
    std::vector<std::string> result;
    for (const std::string& cell : cells) {
        result.push_back(cell);
    }
    return result;
}

// Only eval runs inside the lambda. The node is built by the caller beforehand, so an error thrown
// by a constructor would escape the test instead of being compared.
std::string evalFailure(const Expression& exp, const Map<std::string, double>& values) {
    return test_helpers::failureOf([&] { exp.eval(values); });
}

TEST(ExpressionTest, LeavesEvaluateAndPrint) {
    Map<std::string, double> values;
    values.put("B7", 4.5);

    DoubleExp pi(3.14159265);
    EXPECT_EQ(3.14159265, pi.eval(values));
    EXPECT_EQ("3.14159265", pi.toString());  // every digit it takes to read back
    EXPECT_EQ("0.5", DoubleExp(0.5).toString());
    EXPECT_EQ(DOUBLE, pi.getType());

    // The text holds a backslash followed by a quote. toString gives it back untouched, and
    // toQuotedString adds the outer quotes without escaping anything a second time.
    TextStringExp text("it\\\"s");
    EXPECT_EQ(0, text.eval(values));
    EXPECT_EQ("it\\\"s", text.toString());
    EXPECT_EQ("\"it\\\"s\"", text.toQuotedString());
    EXPECT_EQ(TEXTSTRING, text.getType());
    EXPECT_TRUE(referencesOf(text).empty());

    // The name is turned to upper case by the node, which is why b7 finds the value stored under
    // B7.
    IdentifierExp cell("b7");
    EXPECT_EQ(4.5, cell.eval(values));
    EXPECT_EQ("B7", cell.toString());
    EXPECT_EQ(IDENTIFIER, cell.getType());
    EXPECT_EQ(std::vector<std::string>{"B7"}, referencesOf(cell));

    // Unset cells and words that are no cell name at all read 0.
    EXPECT_EQ(0, IdentifierExp("A1").eval(values));
    EXPECT_EQ(0, IdentifierExp("total").eval(values));
}

TEST(ExpressionTest, CompoundArithmeticAndText) {
    Map<std::string, double> values;
    values.put("A1", 6);
    struct Case {
        const char* op;
        double left;
        double right;
        double expected;
    };
    const Case cases[] = {
        {"+", 6, 2, 8}, {"-", 6, 2, 4}, {"*", 6, 2, 12}, {"/", 6, 2, 3}, {"/", 1, 4, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        CompoundExp exp(c.op, std::make_unique<DoubleExp>(c.left),
                        std::make_unique<DoubleExp>(c.right));
        EXPECT_EQ(c.expected, exp.eval(values));
        EXPECT_EQ(COMPOUND, exp.getType());
    }

    CompoundExp textPlusOne("+", std::make_unique<TextStringExp>("x"),
                            std::make_unique<DoubleExp>(1));
    // Text counts as 0 in arithmetic, so this is 0 + 1.
    EXPECT_EQ(1, textPlusOne.eval(values));
    EXPECT_EQ("(x + 1)", textPlusOne.toString());
    EXPECT_EQ(COMPOUND, textPlusOne.getType());

    CompoundExp nested("+", std::make_unique<IdentifierExp>("a1"),
                       std::make_unique<CompoundExp>("*", std::make_unique<DoubleExp>(2),
                                                     std::make_unique<IdentifierExp>("b1")));
    EXPECT_EQ("(A1 + (2 * B1))", nested.toString());
    // B1 has no value and reads 0: 6 + 2 * 0 = 6.
    EXPECT_EQ(6, nested.eval(values));
}

TEST(ExpressionTest, DivisionByZeroFollowsFloatingPoint) {
    Map<std::string, double> values;
    double inf = CompoundExp("/", std::make_unique<DoubleExp>(1), std::make_unique<DoubleExp>(0))
                     .eval(values);
    EXPECT_EQ(std::numeric_limits<double>::infinity(), inf);
    // The divisor is an unset cell, so its implied 0 has to behave like the literal 0 above.
    double negInf =
        CompoundExp("/", std::make_unique<DoubleExp>(-1), std::make_unique<IdentifierExp>("A1"))
            .eval(values);
    EXPECT_EQ(-std::numeric_limits<double>::infinity(), negInf);
    EXPECT_TRUE(
        std::isnan(CompoundExp("/", std::make_unique<DoubleExp>(0), std::make_unique<DoubleExp>(0))
                       .eval(values)));
}

TEST(ExpressionTest, CompoundFailures) {
    Map<std::string, double> values;
    // An unknown operator is accepted when the node is built and refused when it is evaluated.
    CompoundExp illegal("%", std::make_unique<DoubleExp>(1), std::make_unique<DoubleExp>(2));
    EXPECT_EQ("Illegal operator in expression.", evalFailure(illegal, values));

    // The right operand is evaluated first, so its failure is the one reported.
    CompoundExp bothFail("+", std::make_unique<FunctionExp>("Left", at('A', 1), at('A', 2)),
                         std::make_unique<FunctionExp>("Right", at('A', 1), at('A', 2)));
    // The node was built with "Right", but the message shows the name in lower case because the
    // node keeps it that way.
    EXPECT_EQ("Function named \"right\" is not defined.", evalFailure(bothFail, values));
}

TEST(ExpressionTest, ReferencesOfCompoundsAreCollectedOnce) {
    CompoundExp twice("+", std::make_unique<IdentifierExp>("A1"),
                      std::make_unique<IdentifierExp>("a1"));
    EXPECT_EQ(std::vector<std::string>{"A1"}, referencesOf(twice));

    CompoundExp mixed("*", std::make_unique<IdentifierExp>("C3"),
                      std::make_unique<CompoundExp>("-", std::make_unique<DoubleExp>(1),
                                                    std::make_unique<IdentifierExp>("B2")));
    // The names come out sorted, not in tree order: C3 is the left operand, yet B2 is listed
    // first.
    EXPECT_EQ((std::vector<std::string>{"B2", "C3"}), referencesOf(mixed));
}

TEST(ExpressionTest, FunctionBlocks) {
    Map<std::string, double> values;
    values.put("A1", 1);
    values.put("A2", 2);
    values.put("B1", 3);
    values.put("B2", 4);
    values.put("C1", 100);  // outside every block below

    FunctionExp sum("SUM", at('A', 1), at('B', 2));
    EXPECT_EQ("sum(A1:B2)", sum.toString());
    // A function call shares its type code with a plain cell reference, so getType alone cannot
    // tell the two apart.
    EXPECT_EQ(IDENTIFIER, sum.getType());
    EXPECT_EQ((std::vector<std::string>{"A1", "A2", "B1", "B2"}), referencesOf(sum));
    // The block covers both columns and both rows: 1 + 2 + 3 + 4 = 10, and the product below is 1
    // * 2 * 3 * 4 = 24. C1 would show up at once as an extra 100.
    EXPECT_EQ(10, sum.eval(values));
    EXPECT_EQ(24, FunctionExp("product", at('A', 1), at('B', 2)).eval(values));

    // Reversed in either direction, the block is empty.
    FunctionExp reversed("sum", at('B', 2), at('A', 1));
    EXPECT_TRUE(referencesOf(reversed).empty());
    EXPECT_EQ(0, reversed.eval(values));
    // Here just the columns are reversed, and in the next line just the rows; either one is enough
    // to empty the block.
    EXPECT_TRUE(referencesOf(FunctionExp("sum", at('B', 1), at('A', 2))).empty());
    EXPECT_TRUE(referencesOf(FunctionExp("sum", at('A', 2), at('B', 1))).empty());
    // A sum over nothing is 0, but a minimum has no such neutral result and fails instead.
    EXPECT_EQ("Selection index out of range",
              evalFailure(FunctionExp("min", at('B', 2), at('A', 1)), values));

    // Unset cells count as 0, also beyond the sheet.
    EXPECT_EQ((1.0 + 2 + 0 + 0) / 4, FunctionExp("average", at('A', 1), at('A', 4)).eval(values));
    EXPECT_EQ((std::vector<std::string>{"Z40", "Z41"}),
              referencesOf(FunctionExp("max", at('Z', 40), at('Z', 41))));

    // Names are ordered as text: A10 comes before A9.
    EXPECT_EQ((std::vector<std::string>{"A10", "A8", "A9"}),
              referencesOf(FunctionExp("sum", at('A', 8), at('A', 10))));

    // As with an illegal operator, an unknown function name passes the constructor and is reported
    // by eval.
    EXPECT_EQ("Function named \"count\" is not defined.",
              evalFailure(FunctionExp("Count", at('A', 1), at('A', 2)), values));
}

// Records the order in which nodes are destroyed.
class TracedExp : public DoubleExp {
  public:
    TracedExp(double value, std::vector<double>& log) : DoubleExp(value), log(log) {}
    // Runs before the DoubleExp part is destroyed, so getValue still reads a live value.
    ~TracedExp() override { log.push_back(getValue()); }

  private:
    // Refers to the test's vector, which has to outlive the nodes that write to it.
    std::vector<double>& log;
};

TEST(ExpressionTest, DeletingACompoundDeletesLeftThenRight) {
    // Declared before root so that it is destroyed after it, even if the test ends early with
    // nodes still alive.
    std::vector<double> log;
    std::unique_ptr<Expression> root = std::make_unique<CompoundExp>(
        "+",
        std::make_unique<CompoundExp>("*", std::make_unique<TracedExp>(1, log),
                                      std::make_unique<TracedExp>(2, log)),
        std::make_unique<TracedExp>(3, log));
    // Deleting the root first deletes its left product, which logs 1 and then 2, and after that
    // the right leaf, which logs 3.
    root.reset();
    EXPECT_EQ((std::vector<double>{1, 2, 3}), log);
}

}  // namespace
