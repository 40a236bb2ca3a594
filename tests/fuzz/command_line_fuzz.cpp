// Fuzz target: one typed command line through the token scanner and the formula parser.
//
// The first byte picks extra scanner options so that the paths the program itself never
// switches on (comments, registered operators, extra word characters, a caller's stream) are
// reached too; the rest is the line. The line is read the way the command loop reads it and,
// when it is a set command, its formula is parsed, evaluated, printed and parsed again, and its
// references are collected both ways. Anything but an ErrorException escaping, a sanitizer
// report, a formula whose file text does not read back as itself, or references collected
// differently is a finding.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formula/expression.h"
#include "formula/parser.h"
#include "lib/cell_location.h"
#include "lib/collections/map.h"
#include "lib/collections/set.h"
#include "lib/error.h"
#include "lib/token_scanner.h"

namespace {

void configure(TokenScanner& scanner, uint8_t flags) {
    configureFormulaScanner(scanner);
    if (flags & 0x01)
        scanner.skipComments();
    if (flags & 0x02) {
        scanner.defineOperator("<=");
        scanner.defineOperator("<<=");
        scanner.defineOperator("==");
    }
    if (flags & 0x04)
        scanner.addWordChars("_.$");
}

// Depth of the tree (a leaf counts 1).
void measure(const Expression* e, int level, int& depth) {
    if (level > depth)
        depth = level;
    if (e->getType() == COMPOUND) {
        auto c = static_cast<const CompoundExp*>(e);
        measure(c->getLHS(), level + 1, depth);
        measure(c->getRHS(), level + 1, depth);
    }
}

[[noreturn]] void finding(const std::string& what, const std::string& detail) {
    std::cerr << "FINDING: " << what << "\n" << detail << std::endl;
    std::abort();
}

std::string parsedText(const std::string& formula, uint8_t flags) {
    TokenScanner scanner;
    configure(scanner, flags);
    scanner.setSource(formula);
    std::unique_ptr<Expression> e(parseFormula(scanner));
    return formulaFileText(*e);
}

// The set command's path: name, "=", then the formula through the parser.
// A cell name that converts converts back from its canonical form to the same place.
void checkCellName(const std::string& name) {
    CellPosition place{'?', -7};
    if (!parseCellName(name, place))
        return;
    CellPosition again{'?', -7};
    std::string canonical = formatCellName(place);
    if (!parseCellName(canonical, again) || again.column != place.column || again.row != place.row)
        finding("cell name does not convert back", name + " -> " + canonical);
}

void runSetCommand(TokenScanner& scanner, uint8_t flags) {
    std::string name = scanner.readToken();
    checkCellName(name);
    if (scanner.readToken() != "=")
        return;
    std::unique_ptr<Expression> e(parseFormula(scanner));
    if (scanner.hasNextToken())
        finding("parser left tokens unread", name);

    Map<std::string, double> values;
    values.put("A1", 2.5);
    values.put("B2", -1);
    values.put("L35", 1e300);
    try {
        e->eval(values);
    } catch (const ErrorException&) {
        // An empty block for min, max or median is a legitimate failure.
    }
    Set<std::string> cells;
    e->collectReferencedCells(cells);
    Set<std::string> counted;
    try {
        collectFormulaReferences(*e, counted);
        if (std::vector<std::string>(cells.begin(), cells.end()) !=
            std::vector<std::string>(counted.begin(), counted.end()))
            finding("references collected differently", e->toString());
    } catch (const ErrorException&) {
        if (cells.size() <= MAX_REFERENCED_CELLS)
            finding("references refused below the limit", e->toString());
    }

    std::string text = formulaFileText(*e);
    int depth = 0;
    measure(e.get(), 1, depth);
    if (depth > MAX_FORMULA_DEPTH)
        finding("tree deeper than the limit", text);
    // Whatever the parser accepts must read back from its file text, up to the depth limit.
    std::string again;
    try {
        again = parsedText(text, flags);
    } catch (const ErrorException& ex) {
        finding("file text does not parse", text + "\n" + ex.getMessage());
    }
    if (again != text)
        finding("file text reads back differently", text + "\n" + again);
}

void runLine(TokenScanner& scanner, uint8_t flags) {
    try {
        std::string word = scanner.readToken();
        if (word == "set" || word == "SET") {
            runSetCommand(scanner, flags);
        } else {
            // Every token of the rest of the line, classified and decoded.
            while (scanner.hasNextToken()) {
                std::string token = scanner.readToken();
                if (token.empty())
                    finding("hasNextToken true but empty token", word);
                checkCellName(token);
                if (scanner.classifyToken(token) == TK_QUOTED)
                    scanner.decodeQuoted(token);
            }
            if (scanner.readToken() != "")
                finding("token after the end of input", word);
        }
    } catch (const ErrorException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    uint8_t flags = data[0];
    std::string line(reinterpret_cast<const char*>(data + 1), size - 1);

    // The command loop's own scanner, reused across lines as the loop reuses it.
    static TokenScanner loopScanner;
    static bool configured = false;
    if (!configured) {
        configure(loopScanner, 0);
        configured = true;
    }
    loopScanner.setSource(line);
    runLine(loopScanner, 0);

    // The whole line as a formula, as a sheet file line after "=" is read.
    try {
        TokenScanner scanner;
        configure(scanner, flags);
        scanner.setSource(line);
        delete parseFormula(scanner);
    } catch (const ErrorException&) {
    }

    // A scanner with the extra options, over a caller's stream.
    std::istringstream in(line);
    TokenScanner streamScanner;
    configure(streamScanner, flags);
    streamScanner.setSource(in);
    runLine(streamScanner, flags);
    return 0;
}
