#include "formula/expression.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "formula/range_functions.h"
#include "lib/collections/vector.h"
#include "lib/error.h"
#include "lib/string_utils.h"

namespace {

// The table's number for a name, 0 when the name has no entry (the map's default value).
double valueOf(const Map<std::string, double>& values, const std::string& name) {
    return values.get(name);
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

namespace {

// Whether the text between two quote characters reads back as itself: the scanner ends a string
// at the first quote that no backslash escapes, and a backslash at the very end would escape the
// closing quote.
bool readsBackBetween(const std::string& text, char quote) {
    bool escaped = false;
    for (char c : text) {
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == quote) {
            return false;
        }
    }
    return !escaped;
}

}  // namespace

std::string TextStringExp::toQuotedString() const {
    // A text from the parser always reads back between the quotes it was typed in, so one of
    // the two fits.
    char quote = readsBackBetween(text, '"') || !readsBackBetween(text, '\'') ? '"' : '\'';
    return quote + text + quote;
}

IdentifierExp::IdentifierExp(const std::string& name) : name(canonicalCellName(name)) {}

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
    Vector<double> blockValues;
    forEachCellInNameOrder(
        [&](const std::string& cell) { blockValues.add(valueOf(values, cell)); });
    RangeFunction function = lookupFunction(name);
    return function(blockValues);
}

// The names of the block in plain string order, without building a set of them: a name is its
// column letter followed by its row, so the names come column by column, and within a column
// in the string order of the rows' digits ("10" before "2").
template <typename Visit>
void FunctionExp::forEachCellInNameOrder(Visit visit) const {
    if (start.row > end.row || start.column > end.column)
        return;
    std::vector<std::string> columns;
    for (int column = start.column; column <= end.column; column++)
        columns.push_back(toUpperCase(std::string(1, static_cast<char>(column))));
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    std::vector<std::string> rows;
    for (long long row = start.row; row <= end.row; row++)
        rows.push_back(integerToString(static_cast<int>(row)));
    std::sort(rows.begin(), rows.end());
    std::string name;
    for (const std::string& column : columns) {
        for (const std::string& row : rows) {
            name.assign(column).append(row);
            visit(name);
        }
    }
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

namespace {

void gatherReferences(const Expression& root, FormulaReferences& refs) {
    // An explicit stack: a tree built outside the parser may be deeper than the call stack.
    std::vector<const Expression*> pending{&root};
    while (!pending.empty()) {
        const Expression* exp = pending.back();
        pending.pop_back();
        if (auto compound = dynamic_cast<const CompoundExp*>(exp)) {
            pending.push_back(compound->getRHS());
            pending.push_back(compound->getLHS());
        } else if (auto function = dynamic_cast<const FunctionExp*>(exp)) {
            const CellPosition& start = function->getStart();
            const CellPosition& end = function->getEnd();
            if (start.row > end.row)
                continue;
            for (int column = start.column; column <= end.column; column++)
                refs.blocks.push_back({static_cast<char>(column), start.row, end.row});
        } else if (auto identifier = dynamic_cast<const IdentifierExp*>(exp)) {
            // A cell name joins the blocks of its column, so that a range that covers it counts
            // it once; any other name is a word.
            const std::string& name = identifier->getName();
            CellPosition cell;
            if (parseCellName(name, cell) && formatCellName(cell) == name) {
                refs.blocks.push_back({cell.column, cell.row, cell.row});
            } else {
                refs.words.add(name);
            }
        } else {
            // Any other leaf adds what its own collection adds (nothing, for constants and texts).
            exp->collectReferencedCells(refs.words);
        }
    }
}

// Sorts the blocks by column and first row and merges those of a column that overlap or touch.
void mergeBlocks(std::vector<FormulaReferences::Block>& blocks) {
    using Block = FormulaReferences::Block;
    std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
        return a.column != b.column ? a.column < b.column : a.firstRow < b.firstRow;
    });
    std::vector<Block> merged;
    for (const Block& block : blocks) {
        Block* last = merged.empty() ? nullptr : &merged.back();
        if (last != nullptr && last->column == block.column &&
            block.firstRow <= last->lastRow + 1) {
            last->lastRow = std::max(last->lastRow, block.lastRow);
        } else {
            merged.push_back(block);
        }
    }
    blocks.swap(merged);
}

}  // namespace

long long FormulaReferences::count() const {
    long long cells = words.size();
    for (const Block& block : blocks)
        cells += block.lastRow - block.firstRow + 1;
    return cells;
}

FormulaReferences gatherFormulaReferences(const Expression& exp, int limit) {
    FormulaReferences refs;
    gatherReferences(exp, refs);
    mergeBlocks(refs.blocks);
    if (refs.count() > limit) {
        error("Formula refers to more than " + integerToString(limit) + " cells");
    }
    return refs;
}

void collectFormulaReferences(const Expression& exp, Set<std::string>& cells, int limit) {
    FormulaReferences refs = gatherFormulaReferences(exp, limit);
    for (const std::string& word : refs.words)
        cells.add(word);
    for (const FormulaReferences::Block& block : refs.blocks) {
        for (long long row = block.firstRow; row <= block.lastRow; row++) {
            CellPosition cell;
            cell.column = block.column;
            cell.row = static_cast<int>(row);
            cells.add(toUpperCase(formatCellName(cell)));
        }
    }
}

std::string formulaFileText(const Expression& exp) {
    if (auto text = dynamic_cast<const TextStringExp*>(&exp))
        return text->toQuotedString();
    if (auto compound = dynamic_cast<const CompoundExp*>(&exp)) {
        return "(" + formulaFileText(*compound->getLHS()) + " " + compound->getOperator() + " " +
               formulaFileText(*compound->getRHS()) + ")";
    }
    return exp.toString();
}
