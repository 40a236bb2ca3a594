#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Token types returned by TokenScanner::classifyToken.
enum TokenKind {
    TK_END = -1,      // the empty token (end of input)
    TK_SPACE = 0,     // begins with whitespace
    TK_WORD = 1,      // begins with a word character
    TK_NUMBER = 2,    // begins with a decimal digit
    TK_QUOTED = 3,    // begins with a double quote, or a single quote and is longer than one char
    TK_OPERATOR = 4,  // anything else
};

// Splits a text or a stream into tokens: words, numbers, quoted strings, operators and
// whitespace separators. Options are switched on once and survive every change of input.
// Tokens may be pushed back; they come back newest first before the input continues.
// The empty string is the end-of-input token; reading past the end keeps returning it.
// Failures go through error() and leave the scanner usable after the next setSource.
class TokenScanner {
  public:
    // Options off, no word characters, no operators; input is the empty text.
    TokenScanner();
    // As above, then setSource(str).
    explicit TokenScanner(const std::string& str);
    // As above, then setSource(in). The stream is not owned and must outlive its use here.
    explicit TokenScanner(std::istream& in);

    virtual ~TokenScanner() = default;

    TokenScanner(const TokenScanner&) = delete;
    TokenScanner& operator=(const TokenScanner&) = delete;

    // Reads from a private copy of str from now on and discards all saved tokens.
    void setSource(const std::string& str);
    // Reads from the caller's stream from now on (not owned) and discards all saved tokens.
    void setSource(std::istream& in);

    // The next token: a saved token if any, else one read from the input; "" at end of input.
    // Fails with "TokenScanner found unterminated string" when input ends inside a quoted
    // string (with quoteMode on).
    std::string readToken();

    // Saves the token so that the next readToken returns it. Any number may be saved.
    void pushBack(const std::string& token);

    // True when a non-empty token follows. Consumes nothing (the token read is pushed back).
    bool hasNextToken();

    // Reads a token; fails with "Found \"" + token + "\" when expecting \"" + expected + "\""
    // if it is not the expected text.
    void expectToken(const std::string& expected);

    // Classifies the token by its first character (see TokenKind). Word characters include
    // those added with addWordChars.
    TokenKind classifyToken(const std::string& token) const;

    // The value of a quoted token: when it is longer than one character and begins with a
    // quote, its first and last characters are dropped; backslash escapes are decoded
    // (letter escapes, octal escapes of at most three digits, hexadecimal escapes of any
    // length giving the low 8 bits, "\x" without digits giving code 0, any other escaped
    // character standing for itself).
    std::string decodeQuoted(const std::string& token) const;

    // Options; each can only be switched on.
    void skipSpaces();    // whitespace between tokens is skipped instead of returned
    void skipComments();  // "//" to end of line and "/* ... */" comments are skipped
    void numberMode();    // a token starting with a digit is read as a whole number
    void quoteMode();     // a token starting with " or ' is read as a whole quoted string

    // Adds characters that belong to words besides ASCII letters and digits.
    void addWordChars(const std::string& chars);

    // Registers a multi-character operator; the longest registered operator wins.
    void defineOperator(const std::string& op);

    // The input's current read position, less the length of the newest saved token if any.
    // -1 when the stream cannot report a position.
    int readPosition();

  protected:
    // Readers for one kind of token; each starts at the token's first character.
    std::string scanWord();
    // Fails with "Internal error: illegal call to scanNumber" when not at a digit.
    std::string scanNumber();
    std::string readQuotedToken();

    bool isWordCharacter(int ch) const;

  private:
    int getChar();
    void ungetChar(int ch);
    void skipWhitespace();
    bool isOperator(const std::string& op) const;
    bool isOperatorPrefix(const std::string& op) const;

    // The input: the scanner's own copy of a text, read from textPosition on, or, when stream
    // is set, the caller's stream (never owned).
    std::string inputText;
    size_t textPosition = 0;
    std::istream* stream = nullptr;
    bool ignoreWhitespace;
    bool ignoreComments;
    bool scanNumbers;
    bool scanStrings;
    std::string wordChars;
    std::vector<std::string> savedTokens;  // newest at the back
    std::vector<std::string> operators;
    // Characters given back after the caller's stream refused an unget, newest at the back.
    // Only streams with a short putback area need it.
    std::string pendingChars;
    bool ownPushback;  // the stream refused an unget: give back into pendingChars from now on
};

// Switches on the options that command lines, sheet file lines and the formulas read from them
// share: whitespace skipped, numbers and quoted strings read as whole tokens. Comments stay
// unskipped, so "/" is an operator.
void configureFormulaScanner(TokenScanner& scanner);
