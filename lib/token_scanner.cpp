/*
 * Splits text into tokens on demand, taking characters either from its own copy of a string or
 * from a caller's stream. readToken hands out pushed-back tokens first; otherwise it passes over
 * ignored input and lets the next character decide between a quoted text, a number, a word and an
 * operator. The scanning methods read one character too far and return it through ungetChar, so
 * all input must pass through getChar and ungetChar. Modes, word characters and operators survive
 * a change of source, while saved tokens and characters do not. An empty token means the end of
 * input.
 */
#include "lib/token_scanner.h"

#include <cstdio>
#include <istream>

#include "lib/error.h"

namespace {

// Takes an int so that EOF can be passed in; it matches none of these characters.
bool isSpaceChar(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

bool isDigitChar(int ch) {
    return ch >= '0' && ch <= '9';
}

bool isAsciiLetterOrDigit(int ch) {
    return isDigitChar(ch) || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// What hexValue gives for a character that is not a hexadecimal digit.
const int NOT_HEX = -1;

int hexValue(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return NOT_HEX;
}

// An octal escape takes at most this many digits, as the quoted writer produces them, so a
// digit that follows an escape stays a character of its own.
const int MAX_OCTAL_ESCAPE_DIGITS = 3;

// A numeric escape produces the low 8 bits of its number.
const unsigned BYTE_MASK = 0xFF;

// Where scanNumber stands in a number: before its first digit, in the digits before a point,
// in the fraction, just after the exponent letter, just after the exponent's sign, in the
// exponent's digits.
enum class NumberState {
    START,
    INTEGER_PART,
    FRACTION,
    EXPONENT_LETTER,
    EXPONENT_SIGN,
    EXPONENT_DIGITS,
};

}  // namespace

TokenScanner::TokenScanner()
    : ignoreWhitespace(false),
      ignoreComments(false),
      scanNumbers(false),
      scanStrings(false),
      ownPushback(false) {}

TokenScanner::TokenScanner(const std::string& str) : TokenScanner() {
    setSource(str);
}

TokenScanner::TokenScanner(std::istream& in) : TokenScanner() {
    setSource(in);
}

void TokenScanner::setSource(const std::string& str) {
    // The text is copied, so the caller's string may change or go away afterwards.
    inputText = str;
    textPosition = 0;
    stream = nullptr;
    // Saved tokens and returned characters belong to the previous input and would otherwise be
    // delivered ahead of the new one.
    savedTokens.clear();
    pendingChars.clear();
    ownPushback = false;
}

void TokenScanner::setSource(std::istream& in) {
    inputText.clear();
    textPosition = 0;
    // Only the address is kept: the stream must live as long as the scanner reads from it.
    stream = &in;
    savedTokens.clear();
    pendingChars.clear();
    ownPushback = false;
}

// A text is read straight from the scanner's copy. For a caller's stream, reading the end of
// input sets eofbit and failbit; clearing them at once keeps unget and tellg working, so a
// character read just before the end can still be given back.
int TokenScanner::getChar() {
    if (stream == nullptr) {
        if (textPosition == inputText.size())
            return EOF;
        // Without the cast, a byte of 255 could turn into -1 where char is signed and be taken for
        // EOF.
        return static_cast<unsigned char>(inputText[textPosition++]);
    }
    // The last character given back is the first one read again, so several must be given back in
    // the reverse of their reading order.
    if (!pendingChars.empty()) {
        unsigned char ch = static_cast<unsigned char>(pendingChars.back());
        pendingChars.pop_back();
        return ch;
    }
    int ch = stream->get();
    if (ch == EOF) {
        stream->clear();
    }
    return ch;
}

// Gives back the character most recently read. A caller's stream whose putback area is
// exhausted refuses the unget; from then on every give-back for this input waits in
// pendingChars, which is read first, so the characters keep their order.
void TokenScanner::ungetChar(int ch) {
    // Reading the end consumed nothing, so callers can pass on whatever getChar returned without
    // testing it.
    if (ch == EOF) {
        return;
    }
    if (stream == nullptr) {
        // For a text, only the position moves and ch is not stored; callers must give back just
        // what they have read.
        textPosition--;
        return;
    }
    if (!ownPushback) {
        if (stream->unget()) {
            return;
        }
        stream->clear();
        ownPushback = true;
    }
    pendingChars.push_back(static_cast<char>(ch));
}

void TokenScanner::skipWhitespace() {
    while (true) {
        int ch = getChar();
        if (ch == EOF) {
            return;
        }
        if (!isSpaceChar(ch)) {
            ungetChar(ch);
            return;
        }
    }
}

std::string TokenScanner::readToken() {
    if (!savedTokens.empty()) {
        std::string token = savedTokens.back();
        savedTokens.pop_back();
        return token;
    }
    // Each skipped comment starts another round, because whitespace, a further comment or the end
    // of input may follow it.
    while (true) {
        if (ignoreWhitespace) {
            skipWhitespace();
        }
        int ch = getChar();
        if (ch == '/' && ignoreComments) {
            int next = getChar();
            if (next == '/') {
                do {
                    ch = getChar();
                } while (ch != EOF && ch != '\n' && ch != '\r');
                // The line break that ended the comment has been consumed with it, so it does not
                // appear as a token even when whitespace is kept.
                continue;
            }
            if (next == '*') {
                int prev = EOF;
                while ((ch = getChar()) != EOF && !(prev == '*' && ch == '/')) {
                    prev = ch;
                }
                continue;
            }
            // A slash that opens no comment stays in ch and is handled below like any other
            // character.
            ungetChar(next);
        }
        if (ch == EOF) {
            return "";
        }
        if ((ch == '"' || ch == '\'') && scanStrings) {
            ungetChar(ch);
            return readQuotedToken();
        }
        // This test must precede the word test, which accepts digits too. With number mode on,
        // "12ab" gives "12" and then "ab"; with it off, the whole text is one word.
        if (isDigitChar(ch) && scanNumbers) {
            ungetChar(ch);
            return scanNumber();
        }
        if (isWordCharacter(ch)) {
            ungetChar(ch);
            return scanWord();
        }
        // Grows the operator for as long as some defined one could still match, which usually
        // reads past its end; the second loop then returns the surplus.
        std::string op(1, static_cast<char>(ch));
        while (isOperatorPrefix(op)) {
            int next = getChar();
            if (next == EOF) {
                break;
            }
            op += static_cast<char>(next);
        }
        // Shrinks to the longest defined operator. With only "<=>" defined, "<=5" is read in full,
        // then "5" and "=" go back and "<" is returned. A single character is accepted even when
        // it is not defined.
        while (op.size() > 1 && !isOperator(op)) {
            ungetChar(static_cast<unsigned char>(op.back()));
            op.pop_back();
        }
        return op;
    }
}

void TokenScanner::pushBack(const std::string& token) {
    // Works as a stack: the token pushed last is read first.
    savedTokens.push_back(token);
}

bool TokenScanner::hasNextToken() {
    // Looks ahead by really reading, so the input moves on and a malformed token raises its error
    // here. At the end an empty token is saved, and the next readToken returns it as the end
    // again.
    std::string token = readToken();
    pushBack(token);
    return !token.empty();
}

void TokenScanner::expectToken(const std::string& expected) {
    std::string token = readToken();
    // The token is consumed whether or not it matches. Expecting an empty text demands the end of
    // input.
    if (token != expected) {
        error("Found \"" + token + "\" when expecting \"" + expected + "\"");
    }
}

// Judges by the first character alone, using this scanner's word characters, so another scanner
// may classify the same text differently.
TokenKind TokenScanner::classifyToken(const std::string& token) const {
    if (token.empty()) {
        return TK_END;
    }
    int ch = static_cast<unsigned char>(token[0]);
    if (isSpaceChar(ch)) {
        return TK_SPACE;
    }
    // A lone apostrophe is what readToken delivers when quote mode is off, so it is not treated as
    // a quoted text.
    if (ch == '"' || (ch == '\'' && token.size() > 1)) {
        return TK_QUOTED;
    }
    if (isDigitChar(ch)) {
        return TK_NUMBER;
    }
    if (isWordCharacter(ch)) {
        return TK_WORD;
    }
    return TK_OPERATOR;
}

std::string TokenScanner::decodeQuoted(const std::string& token) const {
    std::string str = token;
    // Drops the last character without looking at it, relying on the closing delimiter that
    // readQuotedToken includes. A token without an opening quote keeps its ends but still has its
    // escapes decoded.
    if (str.size() > 1 && (str[0] == '"' || str[0] == '\'')) {
        str = str.substr(1, str.size() - 2);
    }
    std::string result;
    const std::size_t len = str.size();
    std::size_t i = 0;
    while (i < len) {
        char ch = str[i++];
        if (ch != '\\') {
            result += ch;
            continue;
        }
        if (i == len) {
            // A backslash closing the text escapes nothing; keep it as written.
            result += '\\';
            break;
        }
        // The index stays put for now because the octal loop has to read this digit again; the
        // other escapes step over it below.
        ch = str[i];
        if (isDigitChar(static_cast<unsigned char>(ch))) {
            unsigned value = 0;
            for (int digits = 0;
                 digits < MAX_OCTAL_ESCAPE_DIGITS && i < len && str[i] >= '0' && str[i] <= '7';
                 digits++) {
                value = value * 8 + static_cast<unsigned>(str[i] - '0');
                i++;
            }
            // "\101" gives 65, the letter A, while "\777" is 511 and is cut to 255.
            result += static_cast<char>(value & BYTE_MASK);
            continue;
        }
        i++;
        switch (ch) {
            case 'a':
                result += '\a';
                break;
            case 'b':
                result += '\b';
                break;
            case 'f':
                result += '\f';
                break;
            case 'n':
                result += '\n';
                break;
            case 'r':
                result += '\r';
                break;
            case 't':
                result += '\t';
                break;
            case 'v':
                result += '\v';
                break;
            case 'x': {
                // Every hexadecimal digit that follows belongs to the escape; unsigned
                // arithmetic wraps, which keeps the low 8 bits right for any length.
                unsigned value = 0;
                while (i < len && hexValue(str[i]) != NOT_HEX) {
                    value = value * 16 + static_cast<unsigned>(hexValue(str[i]));
                    i++;
                }
                result += static_cast<char>(value & BYTE_MASK);
                break;
            }
            default:  // quotes, backslash and any other character stand for themselves
                result += ch;
                break;
        }
    }
    return result;
}

void TokenScanner::skipSpaces() {
    ignoreWhitespace = true;
}

void TokenScanner::skipComments() {
    ignoreComments = true;
}

void TokenScanner::numberMode() {
    scanNumbers = true;
}

void TokenScanner::quoteMode() {
    scanStrings = true;
}

void TokenScanner::addWordChars(const std::string& chars) {
    wordChars += chars;
}

void TokenScanner::defineOperator(const std::string& op) {
    // The order of definition does not matter, since readToken settles on the longest match.
    operators.push_back(op);
}

// Gives the offset of the next token to be read: after hasNextToken on "ab cd" the text position
// is 2, and taking off the saved "ab" gives 0.
int TokenScanner::readPosition() {
    int position = static_cast<int>(textPosition);
    if (stream != nullptr) {
        std::streampos pos = stream->tellg();
        // A stream that cannot tell its position reports -1; its state is cleared so that reading
        // can continue.
        if (pos == std::streampos(-1)) {
            stream->clear();
            return -1;
        }
        // Characters waiting in pendingChars were already taken from the stream but are still
        // unread for the scanner.
        position = static_cast<int>(pos) - static_cast<int>(pendingChars.size());
    }
    if (!savedTokens.empty()) {
        position -= static_cast<int>(savedTokens.back().size());
    }
    return position;
}

std::string TokenScanner::scanWord() {
    std::string token;
    while (true) {
        int ch = getChar();
        // EOF is not a word character either, so a word at the very end of input stops here too.
        if (!isWordCharacter(ch)) {
            ungetChar(ch);
            return token;
        }
        token += static_cast<char>(ch);
    }
}

// Walks through the states one character at a time; a character that cannot continue the number is
// given back and ends it. "1.2.3" therefore yields "1.2", and "7." keeps its point.
std::string TokenScanner::scanNumber() {
    std::string token;
    NumberState state = NumberState::START;
    while (true) {
        int ch = getChar();
        switch (state) {
            case NumberState::START:
                if (!isDigitChar(ch)) {
                    ungetChar(ch);
                    error("Internal error: illegal call to scanNumber");
                }
                state = NumberState::INTEGER_PART;
                break;
            case NumberState::INTEGER_PART:
                if (ch == '.') {
                    state = NumberState::FRACTION;
                } else if (ch == 'E' || ch == 'e') {
                    state = NumberState::EXPONENT_LETTER;
                } else if (!isDigitChar(ch)) {
                    ungetChar(ch);
                    return token;
                }
                break;
            case NumberState::FRACTION:
                if (ch == 'E' || ch == 'e') {
                    state = NumberState::EXPONENT_LETTER;
                } else if (!isDigitChar(ch)) {
                    ungetChar(ch);
                    return token;
                }
                break;
            case NumberState::EXPONENT_LETTER:
                if (ch == '+' || ch == '-') {
                    state = NumberState::EXPONENT_SIGN;
                } else if (isDigitChar(ch)) {
                    state = NumberState::EXPONENT_DIGITS;
                } else {
                    // A dangling exponent letter is not part of the number.
                    ungetChar(ch);
                    // At "3em" the m goes back first and then the e, so the number is "3" and the
                    // next read starts at "em".
                    ungetChar(static_cast<unsigned char>(token.back()));
                    token.pop_back();
                    return token;
                }
                break;
            case NumberState::EXPONENT_SIGN:
                if (isDigitChar(ch)) {
                    state = NumberState::EXPONENT_DIGITS;
                } else {
                    // Neither the sign nor the exponent letter belongs to the number.
                    ungetChar(ch);
                    // At "2e+x" the x, the sign and the letter go back in that order, leaving "2".
                    ungetChar(static_cast<unsigned char>(token.back()));
                    token.pop_back();
                    ungetChar(static_cast<unsigned char>(token.back()));
                    token.pop_back();
                    return token;
                }
                break;
            case NumberState::EXPONENT_DIGITS:
                if (!isDigitChar(ch)) {
                    ungetChar(ch);
                    return token;
                }
                break;
        }
        // Reached only by characters the current state accepted, since the rejecting branches
        // return or raise an error.
        token += static_cast<char>(ch);
    }
}

// Keeps both delimiters and the raw escapes in the token; decodeQuoted turns it into the plain
// text. The other kind of quote is ordinary content.
std::string TokenScanner::readQuotedToken() {
    int delimiter = getChar();
    std::string token(1, static_cast<char>(delimiter));
    bool escaped = false;
    while (true) {
        int ch = getChar();
        // The loop has no other way out at the end of input, so error must not return here.
        if (ch == EOF) {
            error("TokenScanner found unterminated string");
        }
        token += static_cast<char>(ch);
        if (ch == delimiter && !escaped) {
            return token;
        }
        // A backslash that is itself escaped escapes nothing: in "a\\" the second one resets the
        // flag and the final quote closes the token.
        escaped = (ch == '\\') && !escaped;
    }
}

bool TokenScanner::isWordCharacter(int ch) const {
    // Tested before the cast below, which would turn EOF into an ordinary char value that
    // wordChars might contain.
    if (ch == EOF) {
        return false;
    }
    return isAsciiLetterOrDigit(ch) || wordChars.find(static_cast<char>(ch)) != std::string::npos;
}

bool TokenScanner::isOperator(const std::string& op) const {
    for (const std::string& entry : operators) {
        if (entry == op) {
            return true;
        }
    }
    return false;
}

bool TokenScanner::isOperatorPrefix(const std::string& op) const {
    for (const std::string& entry : operators) {
        // A complete operator counts as its own prefix, so readToken reads one character beyond it
        // before deciding.
        if (entry.compare(0, op.size(), op) == 0 && entry.size() >= op.size()) {
            return true;
        }
    }
    return false;
}

// Leaves comments switched on as ordinary input and defines no operators, so "<=" arrives as two
// tokens unless the caller adds it with defineOperator.
void configureFormulaScanner(TokenScanner& scanner) {
    scanner.skipSpaces();
    scanner.numberMode();
    scanner.quoteMode();
}
