#include "formula/expression.h"

#include <utility>

#include "formula/range_functions.h"
#include "lib/collections/vector.h"
#include "lib/error.h"
#include "lib/string_utils.h"

namespace {

// The table's number for a name, 0 when the name has no entry.
double valueOf(const Map<std::string, double>& values, const std::string& name) {
    return values.containsKey(name) ? values.get(name) : 0;
}

}  // namespace

Expression::~Expression() {}

void Expression::collectReferencedCells(Set<std::string>&) const {}

DoubleExp::DoubleExp(double value) : value(value) {}

double DoubleExp::eval(const Map<std::string, double>&) const {
    return value;
}

std::string DoubleExp::toString() const {
    return realToExactString(value);
}

int DoubleExp::getType() const {
    return DOUBLE;
}

TextStringExp::TextStringExp(const std::string& text) : text(text) {}

double TextStringExp::eval(const Map<std::string, double>&) const {
    return 0;
}

std::string TextStringExp::toString() const {
    return text;
}

int TextStringExp::getType() const {
    return TEXTSTRING;
}

std::string TextStringExp::toQuotedString() const {
    return "\"" + text + "\"";
}

IdentifierExp::IdentifierExp(const std::string& name) : name(toUpperCase(name)) {}

double IdentifierExp::eval(const Map<std::string, double>& values) const {
    return valueOf(values, name);
}

std::string IdentifierExp::toString() const {
    return name;
}

int IdentifierExp::getType() const {
    return IDENTIFIER;
}

void IdentifierExp::collectReferencedCells(Set<std::string>& cells) const {
    cells.add(name);
}

FunctionExp::FunctionExp(const std::string& name, const CellPosition& start,
                         const CellPosition& end)
    : name(toLowerCase(name)), start(start), end(end) {}

double FunctionExp::eval(const Map<std::string, double>& values) const {
    Set<std::string> cells;
    collectReferencedCells(cells);
    Vector<double> blockValues;
    for (const std::string& cell : cells) {
        blockValues.add(valueOf(values, cell));
    }
    RangeFunction function = lookupFunction(name);
    return function(blockValues);
}

std::string FunctionExp::toString() const {
    return name + "(" + toUpperCase(formatCellName(start)) + ":" +
           toUpperCase(formatCellName(end)) + ")";
}

int FunctionExp::getType() const {
    return IDENTIFIER;
}

void FunctionExp::collectReferencedCells(Set<std::string>& cells) const {
    // Wide counters: a bound at the limit of its type must not overflow the loop.
    for (long long row = start.row; row <= end.row; row++) {
        for (int column = start.column; column <= end.column; column++) {
            CellPosition cell;
            cell.column = static_cast<char>(column);
            cell.row = static_cast<int>(row);
            cells.add(toUpperCase(formatCellName(cell)));
        }
    }
}

CompoundExp::CompoundExp(const std::string& op, Expression* lhs, Expression* rhs)
    : CompoundExp(op, std::unique_ptr<Expression>(lhs), std::unique_ptr<Expression>(rhs)) {}

CompoundExp::CompoundExp(const std::string& op, std::unique_ptr<Expression> lhs,
                         std::unique_ptr<Expression> rhs)
    : op(op), lhs(std::move(lhs)), rhs(std::move(rhs)), rule(findOperator(op)) {}

// Members are destroyed in reverse order; the left operand is released first.
CompoundExp::~CompoundExp() {
    lhs.reset();
    rhs.reset();
}

double CompoundExp::eval(const Map<std::string, double>& values) const {
    double right = rhs->eval(values);
    double left = lhs->eval(values);
    if (rule == nullptr) {
        error("Illegal operator in expression.");
    }
    return rule->apply(left, right);
}

std::string CompoundExp::toString() const {
    return "(" + lhs->toString() + " " + op + " " + rhs->toString() + ")";
}

int CompoundExp::getType() const {
    return COMPOUND;
}

void CompoundExp::collectReferencedCells(Set<std::string>& cells) const {
    lhs->collectReferencedCells(cells);
    rhs->collectReferencedCells(cells);
}
