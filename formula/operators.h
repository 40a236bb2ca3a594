#pragma once

#include <string>

// The binary operators of the formula language, in one table that the parser (how tightly an
// operator binds) and CompoundExp (what it computes) both read. Adding an operator is one
// entry there.

// The precedence of every token that is not an operator (")" and the end of input among
// them); an expression read at this precedence takes every operator that follows.
const int NO_PRECEDENCE = 0;

struct OperatorRule {
    const char* symbol;
    // Greater binds more tightly; always above NO_PRECEDENCE. Equal precedences group to the
    // left.
    int precedence;
    // The result in double arithmetic; never fails (division by zero gives an infinity or
    // not-a-number).
    double (*apply)(double left, double right);
};

// The rule whose symbol is exactly the token, nullptr when there is none.
const OperatorRule* findOperator(const std::string& token);
