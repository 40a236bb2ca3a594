/*
 * Pins down how TokenScanner cuts strings and streams into tokens, and how it classifies and
 * decodes them. The splitting tables set up one scanner, feed it row after row through setSource
 * and compare what readAll collects, so they also depend on options outlasting a change of source.
 * An empty token stands for the end of input, and readAll stops on it. OneCharBuf supplies a
 * stream with the least possible putback, and NumberReader opens a scanning step to direct calls.
 */
#include "lib/token_scanner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "lib/error.h"
#include "tests/support/test_helpers.h"

namespace {

using Tokens = std::vector<std::string>;

// Reads tokens up to (not including) the end token; checks that the end token repeats.
Tokens readAll(TokenScanner& scanner) {
    Tokens tokens;
    // The bound turns a scanner that never reports its end into a test failure instead of a hang;
    // inputs given to this helper must therefore yield fewer than 100 tokens.
    for (int guard = 0; guard < 100; guard++) {
        std::string token = scanner.readToken();
        if (token.empty()) {
            EXPECT_EQ(scanner.readToken(), "");
            EXPECT_EQ(scanner.readToken(), "");
            return tokens;
        }
        tokens.push_back(token);
    }
    ADD_FAILURE() << "no end of input";
    return tokens;
}

using test_helpers::failureOf;

// A stream buffer that hands out one character at a time and keeps only that one character
// for putback, like a pipe or terminal with a tiny buffer.
class OneCharBuf : public std::streambuf {
  public:
    explicit OneCharBuf(std::string text) : text(std::move(text)) {}

  protected:
    int_type underflow() override {
        // At the end the get area is left as it is, so the last character can still be put back
        // after end of file was seen.
        if (next >= text.size()) {
            return traits_type::eof();
        }
        current = text[next++];
        // The get area is exactly this one character. The next underflow overwrites it, so a
        // second putback in a row finds no room and fails.
        setg(&current, &current, &current + 1);
        return traits_type::to_int_type(current);
    }

  private:
    std::string text;
    std::size_t next = 0;
    // The stream's get pointers point at this member, so a copy of the object would still read
    // from the original.
    char current = 0;
};

}  // namespace

// An exponent belongs to a number only if a digit follows the "e" and its optional sign: "2E-07"
// is one token, but in "2e+x" the scanner looks past "e+", meets "x" and must return both
// characters as separate tokens. A sign before a number is never part of it, and a number may end
// with a dot but not start with one.
TEST(TokenScannerTest, CommandSettingsSplitLines) {
    struct Case {
        const char* line;
        Tokens expected;
    } cases[] = {
        {"set A1 = 3.5e2", {"set", "A1", "=", "3.5e2"}},
        {"sum(a1:B5)", {"sum", "(", "a1", ":", "B5", ")"}},
        {"2e+x", {"2", "e", "+", "x"}},
        {"2e-", {"2", "e", "-"}},
        {"2e", {"2", "e"}},
        {"2E-07", {"2E-07"}},
        {"2e5x", {"2e5", "x"}},
        {"1.2.3", {"1.2", ".", "3"}},
        {"007", {"007"}},
        {"1.", {"1."}},
        {"1.e5", {"1.e5"}},
        {".5", {".", "5"}},
        {"12ab", {"12", "ab"}},
        {"-5", {"-", "5"}},
        {"<=", {"<", "="}},
        {"8 // 2 /* c */", {"8", "/", "/", "2", "/", "*", "c", "*", "/"}},  // no comments
        {"'it''s'", {"'it'", "'s'"}},
        {"get \"a\\\"b\" 7", {"get", "\"a\\\"b\"", "7"}},
        {"\"a\\\\\"b", {"\"a\\\\\"", "b"}},
        {"'say \"hi\"'", {"'say \"hi\"'"}},
        {"  \t ", {}},
        {"", {}},
        {"x\xe9y", {"x", "\xe9", "y"}},
    };
    TokenScanner scanner;
    configureFormulaScanner(scanner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        scanner.setSource(c.line);
        EXPECT_EQ(readAll(scanner), c.expected);
    }
}

// With no options set, digits and letters run together into one word, and a space or a quotation
// mark is a token of its own.
TEST(TokenScannerTest, DefaultOptionsKeepSpacesAndWords) {
    TokenScanner scanner("a b");
    EXPECT_EQ(readAll(scanner), (Tokens{"a", " ", "b"}));
    scanner.setSource("12ab \"x y\"");
    EXPECT_EQ(readAll(scanner), (Tokens{"12ab", " ", "\"", "x", " ", "y", "\""}));
}

TEST(TokenScannerTest, OptionsSurviveSetSourceAndSavedTokensDoNot) {
    TokenScanner scanner;
    configureFormulaScanner(scanner);
    scanner.setSource("first");
    // Both this saved token and the unread "first" must vanish at the next setSource. The options
    // stay: "1.5" and the quoted text still come out whole, and the spaces are still skipped.
    scanner.pushBack("stale");
    scanner.setSource(" 1.5  \"q\" ");
    EXPECT_EQ(readAll(scanner), (Tokens{"1.5", "\"q\""}));
}

TEST(TokenScannerTest, PushBackReturnsNewestFirstThenInput) {
    TokenScanner scanner("a b c");
    scanner.skipSpaces();
    EXPECT_EQ(scanner.readToken(), "a");
    scanner.pushBack("first");
    scanner.pushBack("second");
    EXPECT_EQ(scanner.readToken(), "second");
    EXPECT_EQ(scanner.readToken(), "first");
    EXPECT_EQ(scanner.readToken(), "b");
    scanner.pushBack("");  // the end token can be pushed back too
    // A pushed-back end token is delivered once like any other; it does not latch an end state, so
    // "c" is still read after it.
    EXPECT_EQ(scanner.readToken(), "");
    EXPECT_EQ(scanner.readToken(), "c");
    EXPECT_EQ(scanner.readToken(), "");
}

TEST(TokenScannerTest, HasNextTokenConsumesNothing) {
    TokenScanner scanner;
    configureFormulaScanner(scanner);
    scanner.setSource("x");
    EXPECT_TRUE(scanner.hasNextToken());
    EXPECT_TRUE(scanner.hasNextToken());
    EXPECT_EQ(scanner.readToken(), "x");
    EXPECT_FALSE(scanner.hasNextToken());
    EXPECT_FALSE(scanner.hasNextToken());
    EXPECT_EQ(scanner.readToken(), "");

    scanner.setSource("   ");
    // Characters are left, but only spaces that this configuration skips, so the answer must match
    // what readToken would return.
    EXPECT_FALSE(scanner.hasNextToken());
    EXPECT_EQ(scanner.readToken(), "");
}

TEST(TokenScannerTest, UnterminatedStringFailsAndScannerRecovers) {
    TokenScanner scanner;
    configureFormulaScanner(scanner);
    // The third input ends in an escaped quotation mark, which does not close the string; the last
    // is an opening mark with nothing after it.
    for (const char* line : {"\"abc", "'abc", "\"abc\\\"", "\""}) {
        SCOPED_TRACE(line);
        scanner.setSource(line);
        EXPECT_EQ(failureOf([&] { scanner.readToken(); }),
                  "TokenScanner found unterminated string");
    }
    scanner.setSource("ok 1");
    EXPECT_EQ(readAll(scanner), (Tokens{"ok", "1"}));
}

TEST(TokenScannerTest, ExpectToken) {
    TokenScanner scanner;
    configureFormulaScanner(scanner);
    scanner.setSource("= +");
    EXPECT_NO_THROW(scanner.expectToken("="));
    EXPECT_EQ(failureOf([&] { scanner.expectToken("="); }), "Found \"+\" when expecting \"=\"");
    // The mismatch above consumed the "+", so this call already meets the end of input, reported
    // as an empty token.
    EXPECT_EQ(failureOf([&] { scanner.expectToken(")"); }), "Found \"\" when expecting \")\"");
}

// A lone double quotation mark counts as quoted while a lone single one is an operator. "_x" is a
// word only because the underscore was added as a word character.
TEST(TokenScannerTest, ClassifyToken) {
    TokenScanner scanner;
    scanner.addWordChars("_");
    struct Case {
        const char* token;
        TokenKind expected;
    } cases[] = {
        {"", TK_END},       {" ", TK_SPACE},    {"\t", TK_SPACE},   {"abc", TK_WORD},
        {"_x", TK_WORD},    {"12", TK_NUMBER},  {"\"", TK_QUOTED},  {"\"a\"", TK_QUOTED},
        {"'", TK_OPERATOR}, {"'a'", TK_QUOTED}, {"+", TK_OPERATOR}, {"\xe9", TK_OPERATOR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(scanner.classifyToken(c.token), c.expected);
    }
    // The numeric values are fixed here as well as the names, so reordering the enumeration fails
    // the test.
    EXPECT_EQ(TK_END, -1);
    EXPECT_EQ(TK_OPERATOR, 4);
}

TEST(TokenScannerTest, DecodeQuoted) {
    struct Case {
        std::string token;
        // Held as std::string because some results contain a null character, which would cut a C
        // string short.
        std::string expected;
    } cases[] = {
        {"\"abc\"", "abc"},
        {"'abc'", "abc"},
        {"\"a\\\"b\\\"\"", "a\"b\""},
        {"'it\\'s'", "it's"},
        {"\"\\\\\"", "\\"},
        {"\"\\a\\b\\f\\n\\r\\t\\v\"", "\a\b\f\n\r\t\v"},
        {"\"\\101\\60\"", "A0"},
        {"\"\\1012\"", "A2"},  // three octal digits at most
        {"\"\\042123\\042\"", "\"123\""},
        {"\"\\18\"",
         "\x01"
         "8"},
        {"\"\\x41x\"", "Ax"},
        {"\"\\x4a\\x4A\"", "JJ"},
        {"\"\\x141\"", "A"},  // any number of hexadecimal digits, low 8 bits kept
        {"\"\\x0041z\"", "Az"},
        {"\"\\xg\"", std::string(1, '\0') + "g"},
        {"\"\\x\"", std::string(1, '\0')},
        {"\"\\q\"", "q"},
        {"\"\\0\"", std::string(1, '\0')},
        {"\"abc", "ab"},  // the last character is dropped whatever it is
        {"\"", "\""},     // one character: not stripped
        {"plain", "plain"},
        {"\"\"", ""},
    };
    TokenScanner scanner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(scanner.decodeQuoted(c.token), c.expected);
    }
}

// The token keeps its quotation marks and backslashes exactly as typed; only decodeQuoted removes
// them. Without quoteMode the text would be split at the first mark.
TEST(TokenScannerTest, DecodeQuotedInvertsScannedEscapes) {
    TokenScanner scanner("\"say \\\"hi\\\" \\\\ now\"");
    scanner.quoteMode();
    std::string token = scanner.readToken();
    EXPECT_EQ(token, "\"say \\\"hi\\\" \\\\ now\"");
    EXPECT_EQ(scanner.decodeQuoted(token), "say \"hi\" \\ now");
}

// Single characters need no registration. For "<<x" the scanner has to read ahead towards "<<=",
// then fall back to one "<" and start again at the second.
TEST(TokenScannerTest, RegisteredOperatorsTakeTheLongestMatch) {
    TokenScanner scanner;
    scanner.skipSpaces();
    scanner.defineOperator("<=");
    scanner.defineOperator("<<=");
    scanner.defineOperator("->");
    struct Case {
        const char* line;
        Tokens expected;
    } cases[] = {
        {"a<=b", {"a", "<=", "b"}},
        {"<<=", {"<<="}},
        {"<<x", {"<", "<", "x"}},  // "<<" is only a prefix: give back to "<"
        {"<>", {"<", ">"}},
        {"->", {"->"}},
        {"-", {"-"}},
        {"<", {"<"}},
        {"<<", {"<", "<"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        scanner.setSource(c.line);
        EXPECT_EQ(readAll(scanner), c.expected);
    }
}

TEST(TokenScannerTest, CommentsAreSkipped) {
    TokenScanner scanner;
    scanner.skipSpaces();
    scanner.skipComments();
    struct Case {
        const char* text;
        Tokens expected;
    } cases[] = {
        {"a // note\nb", {"a", "b"}}, {"a /* x * / y */ b", {"a", "b"}},
        {"a /* never closed", {"a"}}, {"a /*/ b */ c", {"a", "c"}},
        {"a / b", {"a", "/", "b"}},   {"a/", {"a", "/"}},
        {"//only\r x", {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        scanner.setSource(c.text);
        EXPECT_EQ(readAll(scanner), c.expected);
    }
    TokenScanner plain("a//b");
    EXPECT_EQ(readAll(plain), (Tokens{"a", "/", "/", "b"}));
}

TEST(TokenScannerTest, AddedWordCharacters) {
    TokenScanner scanner("my_name.x y");
    scanner.addWordChars("_.");
    EXPECT_EQ(readAll(scanner), (Tokens{"my_name.x", " ", "y"}));
}

TEST(TokenScannerTest, ReadPositionAccountsForSavedTokens) {
    TokenScanner scanner;
    configureFormulaScanner(scanner);
    scanner.setSource("ab 12x");
    EXPECT_EQ(scanner.readPosition(), 0);
    EXPECT_EQ(scanner.readToken(), "ab");
    EXPECT_EQ(scanner.readPosition(), 2);
    EXPECT_EQ(scanner.readToken(), "12");
    EXPECT_EQ(scanner.readPosition(), 5);  // the "x" was given back
    scanner.pushBack("12");
    // The position is the input offset less the length of saved tokens: 5 - 2 = 3, where "12"
    // starts.
    EXPECT_EQ(scanner.readPosition(), 3);
    scanner.readToken();
    EXPECT_EQ(scanner.readToken(), "x");
    EXPECT_EQ(scanner.readPosition(), 6);
    EXPECT_EQ(scanner.readToken(), "");
    EXPECT_EQ(scanner.readPosition(), 6);
}

TEST(TokenScannerTest, CallerStreamIsReadAndLeftWhereTheTokensEnd) {
    std::istringstream in("x 2e+y\nrest of line");
    TokenScanner scanner(in);
    configureFormulaScanner(scanner);
    EXPECT_EQ(scanner.readToken(), "x");
    EXPECT_EQ(scanner.readToken(), "2");
    EXPECT_EQ(scanner.readToken(), "e");
    EXPECT_EQ(scanner.readToken(), "+");
    EXPECT_EQ(scanner.readToken(), "y");
    // Had the scanner kept the line break that ended "y", the first getline would return "rest of
    // line" instead of an empty remainder.
    std::string line;
    std::getline(in, line);  // the line break was given back to the stream
    EXPECT_EQ(line, "");
    std::getline(in, line);
    EXPECT_EQ(line, "rest of line");
}

// Rejecting the exponent in "2e+x" means giving back more than one character, which this stream
// cannot take. The scanner has to hold the surplus itself and replay it in input order, also when
// the lookahead runs into the end, as in "3.5e-".
TEST(TokenScannerTest, StreamWithOneCharacterPutbackKeepsGiveBackOrder) {
    OneCharBuf buf("2e+x 3.5e-");
    std::istream in(&buf);
    TokenScanner scanner(in);
    configureFormulaScanner(scanner);
    EXPECT_EQ(readAll(scanner), (Tokens{"2", "e", "+", "x", "3.5", "e", "-"}));
}

namespace {

// The using declarations make scanNumber callable from a test and inherit the constructors, so a
// reader can be built directly on a text.
class NumberReader : public TokenScanner {
  public:
    using TokenScanner::scanNumber;
    using TokenScanner::TokenScanner;
};

}  // namespace

// scanNumber requires a digit as the next character; calling it on a letter is reported as an
// internal error rather than giving an empty number.
TEST(TokenScannerTest, ScanNumberRefusesNonDigit) {
    NumberReader reader("x1");
    EXPECT_EQ(failureOf([&] { reader.scanNumber(); }),
              "Internal error: illegal call to scanNumber");
}

// Deleting a NumberReader through a base pointer is valid only while TokenScanner has a virtual
// destructor. The second scanner is destroyed without reading, so the stream must still deliver
// its first character.
TEST(TokenScannerTest, DeleteThroughBaseOwnedAndCallerStreams) {
    std::istringstream in("a");
    TokenScanner* owned = new NumberReader("text");
    TokenScanner* borrowed = new TokenScanner(in);
    EXPECT_EQ(owned->readToken(), "text");
    delete owned;
    delete borrowed;
    EXPECT_EQ(in.get(), 'a');  // a caller's stream is neither closed nor consumed
}
