#include "formula/parser.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "formula/operators.h"
#include "formula/range_functions.h"
#include "lib/cell_location.h"
#include "lib/error.h"
#include "lib/string_utils.h"

namespace {

// The depth of a leaf; an operation lies one level above the deeper of its operands.
const int LEAF_DEPTH = 1;

// A subtree under construction together with its depth, so that the depth of every new node
// is known without walking the tree.
struct Parsed {
    std::unique_ptr<Expression> exp;
    int depth;
};

// Counts the nesting of readExpression calls, which bounds the parser's own recursion.
class NestingGuard {
  public:
    explicit NestingGuard(int& level) : level(level) {
        if (++level > MAX_FORMULA_NESTING) {
            --level;
            error("Formula is too deeply nested");
        }
    }
    ~NestingGuard() { --level; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

  private:
    int& level;
};

Parsed readExpression(TokenScanner& scanner, int precedence, int& nesting);

int operatorPrecedence(const std::string& token) {
    const OperatorRule* rule = findOperator(token);
    return rule != nullptr ? rule->precedence : NO_PRECEDENCE;
}

bool isOperatorOrClose(const std::string& token) {
    return token == ")" || findOperator(token) != nullptr;
}

// cell → a letter followed by a row number, such as A1 or b12
CellPosition readRangeEndpoint(TokenScanner& scanner, const std::string& name) {
    CellPosition location;
    if (!parseCellName(scanner.readToken(), location)) {
        error("Argument to function named \"" + name + "\" is not properly formed");
    }
    return location;
}

// The number of cells from start to end, 0 when start lies below or right of end.
long long blockSize(const CellPosition& start, const CellPosition& end) {
    long long rows = static_cast<long long>(end.row) - start.row + 1;
    long long columns = static_cast<long long>(end.column) - start.column + 1;
    if (rows <= 0 || columns <= 0)
        return 0;
    return rows * columns;
}

// functionCall → functionName "(" cell ":" cell ")"
Parsed readFunctionCall(TokenScanner& scanner) {
    std::string name = scanner.readToken();
    if (!isFunctionName(name)) {
        error("Unexpected function named \"" + name + "\" encounted.");
    }
    if (scanner.readToken() != "(") {
        error("Open parenthesis expected after function name.");
    }
    CellPosition start = readRangeEndpoint(scanner, name);
    if (scanner.readToken() != ":") {
        error("Colon expected in between range endpoints.");
    }
    CellPosition end = readRangeEndpoint(scanner, name);
    if (scanner.readToken() != ")") {
        error("Closing parenthesis expected at end of function call.");
    }
    if (blockSize(start, end) > MAX_RANGE_CELLS) {
        error("Range of function named \"" + name + "\" is too large");
    }
    return {std::make_unique<FunctionExp>(name, start, end), LEAF_DEPTH};
}

// leaf → number | quotedString | functionCall | word
// Kept apart from readTerm, which recurses, so that the recursion's frames stay small.
Parsed readLeaf(TokenScanner& scanner, const std::string& token) {
    switch (scanner.classifyToken(token)) {
        case TK_WORD:
            if (isFunctionName(token)) {
                scanner.pushBack(token);
                return readFunctionCall(scanner);
            }
            return {std::make_unique<IdentifierExp>(token), LEAF_DEPTH};
        case TK_NUMBER:
            return {std::make_unique<DoubleExp>(stringToReal(token)), LEAF_DEPTH};
        case TK_QUOTED:
            // The raw token without its quotes; escapes stay as typed.
            return {std::make_unique<TextStringExp>(token.substr(1, token.length() - 2)),
                    LEAF_DEPTH};
        default:
            error("Unexpected token \"" + token + "\".");
    }
}

// A term followed by a token that can follow no term. Out of line, like readLeaf, to keep the
// message's temporaries out of readExpression's frame.
[[noreturn]] void failUnexpectedAfterTerm(const std::string& token) {
    error("Unexpected token of " + token + ".");
}

// term → "(" expression ")" | leaf
Parsed readTerm(TokenScanner& scanner, int& nesting) {
    std::string token = scanner.readToken();
    if (token != "(") {
        return readLeaf(scanner, token);
    }
    Parsed inner = readExpression(scanner, NO_PRECEDENCE, nesting);
    if (scanner.readToken() != ")") {
        error("Unbalanced parentheses.");
    }
    return inner;
}

// expression → term (operator term)*, by precedence climbing: operators that bind more
// tightly than the given precedence are taken here, the others are left for the caller.
Parsed readExpression(TokenScanner& scanner, int precedence, int& nesting) {
    NestingGuard guard(nesting);
    Parsed result = readTerm(scanner, nesting);
    while (true) {
        std::string token = scanner.readToken();
        if (!token.empty() && !isOperatorOrClose(token)) {
            failUnexpectedAfterTerm(token);
        }
        int tokenPrecedence = operatorPrecedence(token);
        if (tokenPrecedence <= precedence) {
            scanner.pushBack(token);
            return result;
        }
        Parsed rhs = readExpression(scanner, tokenPrecedence, nesting);
        // Checked before the node is made: a long chain such as 1+1+1+... grows the tree one
        // level per operator without any nesting in the text.
        int depth = 1 + std::max(result.depth, rhs.depth);
        if (depth > MAX_FORMULA_DEPTH) {
            error("Formula is too deeply nested");
        }
        result.exp =
            std::make_unique<CompoundExp>(token, std::move(result.exp), std::move(rhs.exp));
        result.depth = depth;
    }
}

}  // namespace

// formula → expression end-of-input
Expression* parseFormula(TokenScanner& scanner) {
    int nesting = 0;
    Parsed result = readExpression(scanner, NO_PRECEDENCE, nesting);
    if (scanner.hasNextToken()) {
        error("Unexpected token \"" + scanner.readToken() + "\"");
    }
    return result.exp.release();
}
