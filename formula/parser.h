#pragma once

#include "formula/expression.h"
#include "lib/token_scanner.h"

// The deepest tree the parser builds (a leaf counts 1). Evaluating, printing and deleting a
// tree recurse once per level, so this bound keeps them far from exhausting the stack; no
// formula a person writes comes near it.
const int MAX_FORMULA_DEPTH = 2000;

// The deepest nesting of expressions while reading: every "(" and every right operand opens
// one level until it is read. The printed form of a tree d
// levels deep, which parenthesises every operation, nests at most 2d - 1 levels, so every
// formula the parser accepts reads back from its printed form. Bounds the parser's own
// recursion, also for redundant parentheses that build no tree at all.
const int MAX_FORMULA_NESTING = 2 * MAX_FORMULA_DEPTH;

// The largest block of cells a range function may name. Every cell of a block is named when
// the formula is evaluated or its references are collected, so a range of millions of rows
// would exhaust time and memory; the whole sheet is a few hundred cells and every cell beyond
// it reads 0.
const long long MAX_RANGE_CELLS = 10000;

// Reads a formula from the scanner, which stands at its start, and consumes the rest of the
// input. The grammar: an expression is a term followed by any number of operator-term pairs,
// "+" "-" binding less tightly than "*" "/", equal operators grouping to the left; a term is a
// number, a quoted string, a cell reference (any other word), a range function call such as
// sum(A1:B5) (function names in any case), or an expression in parentheses. The operators are
// those of formula/operators.h. Relies on the caller's scanner options (configureFormulaScanner:
// whitespace skipped, numbers and strings scanned) and changes none.
//
// Returns a new tree that the caller owns. On failure throws through error, builds nothing
// that stays allocated and leaves the scanner where the failure happened. Messages:
//   "Unexpected token \"" + token + "\""        a ")" left over after a complete formula
//   "Unexpected token \"" + token + "\"."       a term starts with anything but a number,
//                                               string, word or "(" (also the empty token)
//   "Unexpected token of " + token + "."        a term followed by other than an operator,
//                                               ")" or the end
//   "Unbalanced parentheses."                   "(" without its ")"
//   "Open parenthesis expected after function name."
//   "Argument to function named \"" + name + "\" is not properly formed"
//   "Colon expected in between range endpoints."
//   "Closing parenthesis expected at end of function call."
//   "Formula is too deeply nested"              a tree deeper than MAX_FORMULA_DEPTH, or
//                                               nesting deeper than MAX_FORMULA_NESTING
//   "Range of function named \"" + name + "\" is too large"
//                                               a block of more than MAX_RANGE_CELLS cells
// Failures of stringToReal and of the scanner pass through unchanged.
Expression* parseFormula(TokenScanner& scanner);
