#include <istream>
#include <memory>
#include <ostream>
#include <utility>

#include "formula/parser.h"
#include "lib/error.h"
#include "lib/string_utils.h"
#include "model/ss_model.h"

namespace {

enum class LineRead { LINE, END, TOO_LONG };

// One line without its line break, as getline reads it, but never more than maxLength
// characters of it: a longer line stops the read as soon as it is known to be too long.
// A failure of the stream's buffer marks the stream bad and ends the reading, as it would
// for getline.
LineRead readLine(std::istream& in, std::string& line, size_t maxLength) {
    line.clear();
    std::istream::sentry ok(in, true);
    if (!ok)
        return LineRead::END;
    std::streambuf* buffer = in.rdbuf();
    while (true) {
        std::istream::int_type ch;
        try {
            ch = buffer->sbumpc();
        } catch (...) {
            in.setstate(std::ios::badbit);
            return LineRead::END;
        }
        if (std::istream::traits_type::eq_int_type(ch, std::istream::traits_type::eof())) {
            in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
            return line.empty() ? LineRead::END : LineRead::LINE;
        }
        char c = std::istream::traits_type::to_char_type(ch);
        if (c == '\n')
            return LineRead::LINE;
        if (line.size() == maxLength)
            return LineRead::TOO_LONG;
        line += c;
    }
}

}  // namespace

std::string SSModel::fileText(const Expression& exp) {
    if (exp.getType() == TEXTSTRING)
        return static_cast<const TextStringExp&>(exp).toQuotedString();
    return exp.toString();
}

void SSModel::writeSheet(std::ostream& out) const {
    for (const auto& entry : formulas) {
        out << entry.first << " = " << fileText(*entry.second) << "\n";
    }
}

void SSModel::readSheet(std::istream& in) {
    clearSheet();
    TokenScanner scanner;
    configureFormulaScanner(scanner);
    int lineNumber = 1;
    std::string line;
    while (true) {
        LineRead read = readLine(in, line, MAX_LINE_LENGTH);
        if (read == LineRead::END)
            break;
        if (read == LineRead::TOO_LONG) {
            error("Line " + integerToString(lineNumber) + " of file is longer than " +
                  integerToString(static_cast<int>(MAX_LINE_LENGTH)) + " characters.");
        }
        scanner.setSource(line);
        std::string name = toUpperCase(scanner.readToken());
        if (!isValidCellName(name)) {
            error("Bogus cell name of " + name + " on line " + integerToString(lineNumber) +
                  " of file.");
        }
        if (scanner.readToken() != "=") {
            error("Expected '=' near beginning of line " + integerToString(lineNumber) + ".");
        }
        // The line is written back as name, " = " and the formula's text, which may be longer
        // than the line read (blanks around operators, parentheses).
        std::unique_ptr<Expression> exp(parseFormula(scanner));
        if (name.size() + 3 + fileText(*exp).size() > MAX_LINE_LENGTH) {
            error("The formula on line " + integerToString(lineNumber) +
                  " of file would be saved as a line longer than " +
                  integerToString(static_cast<int>(MAX_LINE_LENGTH)) + " characters.");
        }
        installFormula(name, std::move(exp));
        lineNumber++;
    }
}
