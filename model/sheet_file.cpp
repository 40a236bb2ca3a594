#include <istream>
#include <ostream>
#include <vector>

#include "lib/error.h"
#include "lib/string_utils.h"
#include "model/ss_model.h"

void SSModel::writeSheet(std::ostream& out) const {
    for (const std::string& name : formulas) {
        const Expression* exp = formulas.get(name);
        std::string text = exp->toString();
        if (exp->getType() == TEXTSTRING) {
            text = static_cast<const TextStringExp*>(exp)->toQuotedString();
        }
        out << name << " = " << text << "\n";
    }
}

void SSModel::readSheet(std::istream& in) {
    clearSheet();
    TokenScanner scanner;
    scanner.skipSpaces();
    scanner.numberMode();
    scanner.quoteMode();
    int lineNumber = 1;
    std::string line;
    while (std::getline(in, line)) {
        scanner.setSource(line);
        std::string name = toUpperCase(scanner.readToken());
        if (!isValidCellName(name)) {
            error("Bogus cell name of " + name + " on line " + integerToString(lineNumber) +
                  " of file.");
        }
        if (scanner.readToken() != "=") {
            error("Expected '=' near beginning of line " + integerToString(lineNumber) + ".");
        }
        setCellFormula(name, scanner);
        lineNumber++;
    }
}
