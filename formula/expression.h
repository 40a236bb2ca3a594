#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formula/operators.h"
#include "lib/cell_location.h"
#include "lib/collections/map.h"
#include "lib/collections/set.h"

// Type codes returned by Expression::getType. FunctionExp reports IDENTIFIER; no class
// returns 3.
enum ExpressionType { DOUBLE = 0, TEXTSTRING = 1, IDENTIFIER = 2, COMPOUND = 4 };

// The parsed form of a formula: an abstract node of an expression tree. Trees are built by
// parseFormula (formula/parser.h), never modified afterwards and never shared; whoever holds
// the root owns the whole tree. Nodes cannot be copied.
class Expression {
  public:
    Expression() = default;
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;

    // Releases the node and everything it owns.
    virtual ~Expression();

    // The value of the expression, given the current cell values by upper-case cell name; a
    // name without an entry reads 0. Only reads the table and never changes the tree. Fails
    // through error (for example an undefined range function); the tree stays as it was.
    virtual double eval(const Map<std::string, double>& values) const = 0;

    // The text form; every operation is parenthesised, as in "(A1 + (2 * B1))".
    virtual std::string toString() const = 0;

    // The type code (ExpressionType).
    virtual int getType() const = 0;

    // Adds the names of the cells this expression refers to into the set. The base version
    // adds nothing.
    virtual void collectReferencedCells(Set<std::string>& cells) const;
};

// A numeric constant.
class DoubleExp : public Expression {
  public:
    explicit DoubleExp(double value);

    // The value.
    double eval(const Map<std::string, double>& values) const override;
    // The value with as many significant digits as it takes to read back exactly
    // (realToExactString), so that a saved formula keeps its numbers.
    std::string toString() const override;
    // DOUBLE.
    int getType() const override;

    double getValue() const { return value; }

  private:
    double value;
};

// A text string: the characters between the quotes exactly as typed, escapes undecoded.
class TextStringExp : public Expression {
  public:
    explicit TextStringExp(const std::string& text);

    // Always 0.
    double eval(const Map<std::string, double>& values) const override;
    // The text without quotes.
    std::string toString() const override;
    // TEXTSTRING.
    int getType() const override;

    // The text between quote characters, nothing inside escaped: double quotes, unless the text
    // holds a double quote that no backslash escapes (it came from a single-quoted string), then
    // single quotes. Either way the scanner reads it back as exactly this text.
    std::string toQuotedString() const;

  private:
    std::string text;
};

// A cell reference. The name is stored in its canonical form (canonicalCellName: "a01" is
// stored as "A1", a word such as "total" as "TOTAL"); whether it lies in the sheet is not
// examined.
class IdentifierExp : public Expression {
  public:
    explicit IdentifierExp(const std::string& name);

    // The table's number for the name, 0 if absent.
    double eval(const Map<std::string, double>& values) const override;
    // The canonical name.
    std::string toString() const override;
    // IDENTIFIER.
    int getType() const override;
    // Adds the name.
    void collectReferencedCells(Set<std::string>& cells) const override;

    const std::string& getName() const { return name; }

  private:
    std::string name;
};

// A range function over the block of cells from start to end, both inclusive: rows from the
// start's row to the end's row, columns from the start's column to the end's column. A block
// whose start lies below or to the right of its end is empty. The block is not limited to the
// sheet.
class FunctionExp : public Expression {
  public:
    // The name is stored in lower case.
    FunctionExp(const std::string& name, const CellPosition& start, const CellPosition& end);

    // The function (looked up by name on every call) applied to the values of the block's
    // cells in ascending order of name ("A10" before "A2"), 0 for a cell without an entry.
    // Fails with "Function named \"" + name + "\" is not defined." for an unknown name, and
    // with "Selection index out of range" for min, max or median of an empty block.
    double eval(const Map<std::string, double>& values) const override;
    // Name, "(", start cell, ":", end cell, ")", such as "sum(A1:B5)".
    std::string toString() const override;
    // IDENTIFIER, like a cell reference.
    int getType() const override;
    // Adds the name of every cell of the block (none for an empty block).
    void collectReferencedCells(Set<std::string>& cells) const override;

    const std::string& getName() const { return name; }
    const CellPosition& getStart() const { return start; }
    const CellPosition& getEnd() const { return end; }

  private:
    // Calls visit with the name of every cell of the block, in ascending order of name.
    template <typename Visit>
    void forEachCellInNameOrder(Visit visit) const;

    std::string name;
    CellPosition start;
    CellPosition end;
};

// The text a sheet file holds for the expression, which parses back to the same formula: the
// text form (toString) with every text string in its quotes (toQuotedString), also inside a
// larger formula, where toString leaves them out.
std::string formulaFileText(const Expression& exp);

// The most distinct names one formula may refer to, as many as one range may name. Each name
// costs an arc in both dependency graphs and a value looked up at every evaluation.
const int MAX_REFERENCED_CELLS = 10000;

// The distinct names an expression refers to, in a compact form: its cell names as blocks of
// rows of one column, merged so that no two blocks of a column overlap or touch, in order of
// column and first row; and every other name (a word such as TOTAL) on its own. Together they
// are exactly the names of its collectReferencedCells.
struct FormulaReferences {
    struct Block {
        char column;
        long long firstRow;
        long long lastRow;
    };
    std::vector<Block> blocks;
    Set<std::string> words;

    // The number of names: the words and the cells of every block.
    long long count() const;
};

// The references of the whole expression, gathered in time proportional to its number of nodes
// (times its logarithm), however many cells its ranges cover. Fails with "Formula refers to
// more than 10000 cells" (the limit in the message) when they are more than limit names.
FormulaReferences gatherFormulaReferences(const Expression& exp, int limit = MAX_REFERENCED_CELLS);

// Adds to cells the names the whole expression refers to: the same names as its
// collectReferencedCells. Costs time in proportion to the number of nodes (times its logarithm)
// and to the names added, however much the expression's ranges overlap or repeat each other.
// Fails with "Formula refers to more than 10000 cells" (the limit in the message), with cells
// unchanged, when the expression refers to more than limit distinct names.
void collectFormulaReferences(const Expression& exp, Set<std::string>& cells,
                              int limit = MAX_REFERENCED_CELLS);

// An operation on two operands; op is one of "+", "-", "*", "/" (formula/operators.h). The node
// owns both operands and deletes the left one, then the right one.
class CompoundExp : public Expression {
  public:
    CompoundExp(const std::string& op, std::unique_ptr<Expression> lhs,
                std::unique_ptr<Expression> rhs);
    ~CompoundExp() override;

    // Evaluates the right operand first, then the left, then applies op in double arithmetic;
    // division by zero gives an infinity or not-a-number without a failure. Any other op fails
    // with "Illegal operator in expression.".
    double eval(const Map<std::string, double>& values) const override;
    // "(" + left + " " + op + " " + right + ")".
    std::string toString() const override;
    // COMPOUND.
    int getType() const override;
    // The left operand's cells, then the right operand's.
    void collectReferencedCells(Set<std::string>& cells) const override;

    const std::string& getOperator() const { return op; }
    const Expression* getLHS() const { return lhs.get(); }
    const Expression* getRHS() const { return rhs.get(); }

  private:
    std::string op;
    std::unique_ptr<Expression> lhs;
    std::unique_ptr<Expression> rhs;
    const OperatorRule* rule;  // nullptr for an op outside the table
};
