/*
 * Keeps each operator's symbol, precedence and arithmetic in one table and finds an entry by its
 * exact symbol.
 */
#include "formula/operators.h"

namespace {

const int ADDITIVE = 1;
const int MULTIPLICATIVE = 2;

const OperatorRule OPERATORS[] = {
    {"+", ADDITIVE, [](double left, double right) { return left + right; }},
    {"-", ADDITIVE, [](double left, double right) { return left - right; }},
    {"*", MULTIPLICATIVE, [](double left, double right) { return left * right; }},
    {"/", MULTIPLICATIVE, [](double left, double right) { return left / right; }},
};

}  // namespace

const OperatorRule* findOperator(const std::string& token) {
    for (const OperatorRule& rule : OPERATORS) {
        if (token == rule.symbol) {
            // Points into the static table, so callers may keep it without owning it.
            return &rule;
        }
    }
    return nullptr;
}
