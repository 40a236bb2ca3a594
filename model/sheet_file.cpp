#include <istream>
#include <memory>
#include <ostream>
#include <utility>

#include "formula/parser.h"
#include "lib/cell_location.h"
#include "lib/error.h"
#include "lib/string_utils.h"
#include "model/ss_model.h"

namespace {

enum class LineRead { LINE, END, TOO_LONG };

// The UTF-8 encoding of U+FEFF, which some editors write at the start of a file.
const std::string UTF8_BOM = "\xEF\xBB\xBF";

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

void SSModel::writeSheet(std::ostream& out) const {
    for (const auto& entry : formulas) {
        out << entry.first << " = " << formulaFileText(*entry.second) << "\n";
    }
}

void SSModel::readSheet(std::istream& in) {
    // What the sheet holds and shows now, to be put back if the read fails. The formulas are
    // moved aside by the clearing that starts the read.
    Formulas formulasBefore;
    Map<std::string, double> valuesBefore = values;
    Map<std::string, std::string> shownBefore = shownTexts;
    clearSheet(&formulasBefore);
    try {
        applySheet(in);
    } catch (...) {
        // Whatever the read applied goes, without being shown; the earlier formulas come back
        // with their arcs and values.
        for (const auto& entry : formulas)
            removeDependencies(entry.first);
        formulas = std::move(formulasBefore);
        for (const auto& entry : formulas) {
            Set<std::string> references;
            collectFormulaReferences(*entry.second, references);
            replaceDependencies(entry.first, references);
        }
        values = valuesBefore;
        // Every cell that shows something else now is shown as it was, without a flash, in
        // ascending name order.
        Map<std::string, std::string> shownNow = shownTexts;
        Set<std::string> names;
        for (const std::string& name : shownNow)
            names.add(name);
        for (const std::string& name : shownBefore)
            names.add(name);
        for (const std::string& name : names) {
            if (shownNow.get(name) != shownBefore.get(name))
                show(name, shownBefore.get(name), false);
        }
        throw;
    }
}

void SSModel::applySheet(std::istream& in) {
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
        if (lineNumber == 1 && line.compare(0, UTF8_BOM.size(), UTF8_BOM) == 0) {
            // Written by editors in front of UTF-8 text. A file of the mark alone is empty.
            line.erase(0, UTF8_BOM.size());
            if (line.empty() && in.eof())
                break;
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
        // The line is written back as name, " = " and the formula's file text, which may be
        // longer than the line read (blanks around operators, parentheses).
        std::unique_ptr<Expression> exp(parseFormula(scanner));
        name = canonicalCellName(name);
        if (name.size() + 3 + formulaFileText(*exp).size() > MAX_LINE_LENGTH) {
            error("The formula on line " + integerToString(lineNumber) +
                  " of file would be saved as a line longer than " +
                  integerToString(static_cast<int>(MAX_LINE_LENGTH)) + " characters.");
        }
        installFormula(name, std::move(exp));
        lineNumber++;
    }
    if (in.bad())
        error("The sheet could not be read to its end.");
}
