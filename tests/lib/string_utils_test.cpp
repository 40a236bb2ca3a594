/*
 * Checks the text and number conversions, case folding, prefix test, trimming and quoted escaping
 * against fixed expected results. Most tests walk a table of rows, and SCOPED_TRACE puts the row
 * at hand into a failure report. Rejected input is checked through failureOf, which yields the
 * message of the error raised, or through EXPECT_THROW where the message does not matter. The
 * real-number tests build on each other: stringToReal is compared with an input stream, and the
 * two writers are then read back through it.
 */
#include "lib/string_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lib/error.h"
#include "tests/support/test_helpers.h"

using test_helpers::failureOf;

TEST(IntegerToStringTest, WritesPlainDecimal) {
    EXPECT_EQ(integerToString(0), "0");
    EXPECT_EQ(integerToString(-12), "-12");
    EXPECT_EQ(integerToString(35), "35");
    // The smallest int has no positive counterpart, so a conversion that negates first and then
    // writes digits would overflow here.
    EXPECT_EQ(integerToString(std::numeric_limits<int>::min()), "-2147483648");
}

TEST(StringToIntegerTest, AcceptsWholeTextWithSurroundingWhitespace) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},
        {" 42 ", 42},
        {"\t42\n", 42},
        {"+7", 7},
        {"-0", 0},
        {"-12", -12},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stringToInteger(c.text), c.expected);
    }
}

TEST(StringToIntegerTest, RejectsWithMessageHoldingTheText) {
    // The two ten-digit rows lie one step outside the int range on either side; the row of twenty
    // nines does not fit 64 bits either, so parsing into a wider type and narrowing afterwards
    // would not be enough.
    const char* cases[] = {"",     "   ",        "12abc",       "1 2", "12.5",
                           "0x10", "2147483648", "-2147483649", "+",   "99999999999999999999"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // The message carries the text as given, untrimmed: for the row of three blanks, three
        // blanks stand between the parentheses.
        EXPECT_EQ(failureOf([&] { stringToInteger(text); }),
                  std::string("stringToInteger: Illegal integer format (") + text + ")");
    }
}

TEST(StringToRealTest, AcceptsStreamForms) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"1e5", 100000}, {"1e3", 1000},   {"5.", 5},     {".5", 0.5}, {" -2.5 ", -2.5},
        {"+3", 3},       {"2E-07", 2e-7}, {"1.e5", 1e5}, {"0", 0},    {"12\n", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(stringToReal(c.text), c.expected);
    }
}

TEST(StringToRealTest, RejectsWithMessageHoldingTheText) {
    const char* cases[] = {"", "1,5", "-", "abc", "1.5x", "1 2", "1e400"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(failureOf([&] { stringToReal(text); }),
                  std::string("stringToReal: Illegal floating-point format (") + text + ")");
    }
}

// Plain numbers take a shorter way than the stream: every form gives the stream's value, or
// its failure.
TEST(StringToRealTest, AgreesWithTheStreamOnEveryForm) {
    // Besides malformed texts, the list holds range edges: 1.7976931348623157e308 is the largest
    // double, while the same number ending in 159 rounds past it. Which rows are accepted is not
    // written down here; the stream decides in the loop below.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "0.000",
                                      "5.",
                                      ".5",
                                      "-.5",
                                      "1.e5",
                                      "2E-07",
                                      "1e+05",
                                      "007",
                                      "-12.25",
                                      "4.9e-324",
                                      "1e-320",
                                      "2.2250738585072014e-308",
                                      "1.7976931348623157e308",
                                      "1.7976931348623159e308",
                                      "1e400",
                                      "-1e400",
                                      "0.1000000000000000055511151231257827",
                                      "123456789012345678901234567890",
                                      "1e",
                                      "1e+",
                                      "--1",
                                      "-",
                                      ".",
                                      "-.",
                                      ".e5",
                                      "1.5.2",
                                      "inf",
                                      "nan",
                                      "-inf",
                                      "0x10",
                                      "1,5",
                                      "1_000"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; i++) {
        // Random bits rather than a random value spread the doubles over the whole exponent range,
        // tiny and huge alike. An exponent field of all ones means infinity or NaN, and such a
        // draw is skipped.
        uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) {
            continue;
        }
        char buffer[64];
        const char* formats[] = {"%.17g", "%g", "%e", "%.3f"};
        // With "%.3f" a value near 1e300 needs over 300 characters. snprintf then stores the first
        // 63 and a terminator, which still reads as a number, only one with a very long run of
        // digits.
        std::snprintf(buffer, sizeof buffer, formats[i % 4], d);
        texts.push_back(buffer);
        // Adds numbers of everyday size, from 0 up to 99999 / 7, written as 14285.6.
        std::snprintf(buffer, sizeof buffer, "%.6g", static_cast<double>(random() % 100000) / 7);
        texts.push_back(buffer);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::istringstream in(text);
        double expected = 0;
        // Accepted means a number followed by nothing but whitespace: "1 2" stops at the 2, short
        // of the end. The extraction must be tested first, because std::ws on a stream already at
        // its end may set the fail bit; after it only eof() counts.
        bool accepted = static_cast<bool>(in >> expected) && (in >> std::ws).eof();
        if (!accepted) {
            EXPECT_THROW(stringToReal(text), ErrorException);
            continue;
        }
        double got = stringToReal(text);
        // Comparing bytes is stricter than ==, which would take -0 and 0 as equal and so miss a
        // lost sign.
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " against " << expected;
    }
}

// Conversions follow one another (a reply after a reply): a failed one leaves nothing behind
// that changes the next.
TEST(StringToNumberTest, EachConversionStartsAfresh) {
    // The order of these calls is the test: each failure is followed by a conversion that must
    // succeed, and real and integer calls are mixed in case they share state.
    EXPECT_THROW(stringToReal("1.5x"), ErrorException);
    EXPECT_EQ(stringToReal("7"), 7);
    EXPECT_THROW(stringToInteger("99999999999999999999"), ErrorException);
    EXPECT_EQ(stringToInteger("12"), 12);
    EXPECT_THROW(stringToReal("1e400"), ErrorException);
    EXPECT_EQ(stringToReal("2.5 "), 2.5);
    EXPECT_EQ(stringToInteger("-3"), -3);
    EXPECT_THROW(stringToReal(""), ErrorException);
    EXPECT_EQ(stringToReal("4"), 4);
}

// Plain notation holds for decimal exponents from -4 to 5: 123456 and 0.0001 stay plain, while
// 1000000 (exponent 6) and 0.00001 (exponent -5) turn scientific.
TEST(RealToStringTest, SixSignificantDigitsUpperCaseExponent) {
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {3, "3"},
        {0, "0"},
        {0.5, "0.5"},
        {-2.5, "-2.5"},
        {1.0 / 3, "0.333333"},
        {123456, "123456"},
        {100000, "100000"},
        {1000000, "1E+06"},
        {1234567, "1.23457E+06"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-0.000012345, "-1.2345E-05"},
        {350, "350"},
        {1e100, "1E+100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(realToString(c.value), c.expected);
    }
}

TEST(RealToStringTest, NonFiniteValuesAreUpperCase) {
    EXPECT_EQ(realToString(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(realToString(-std::numeric_limits<double>::infinity()), "-INF");
    std::string nan = realToString(std::nan(""));
    // The sign or suffix written around a NaN differs between C libraries, so only the upper-case
    // core is looked for.
    EXPECT_NE(nan.find("NAN"), std::string::npos) << nan;
}

TEST(RealToStringTest, RoundTripsThroughStringToReal) {
    for (double d : {3.0, -2.5, 1234567.0, 0.00001, 123456.0}) {
        SCOPED_TRACE(d);
        // Texts are compared, not values, because six digits can lose some: 1234567 becomes
        // "1.23457E+06", which reads back as 1234570 and is written the same again.
        EXPECT_EQ(realToString(stringToReal(realToString(d))), realToString(d));
    }
}

// Six digits are the least tried: "5E-324" would also read back as the smallest denormal, yet
// "4.94066E-324" is expected. Near 1e15 doubles lie 0.125 apart, so 1e15 + 0.3 is stored as 1e15 +
// 0.25, and a final digit of 2 is enough to find it again.
TEST(RealToExactStringTest, FewestDigitsThatReadBack) {
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {1234567.891, "1234567.891"},
        {123456789012, "123456789012"},
        {3.14159265, "3.14159265"},
        {0.1, "0.1"},
        {1000000, "1E+06"},  // six digits suffice, so the notation stays scientific
        {12345678, "12345678"},
        {123456.7, "123456.7"},
        {100000.5, "100000.5"},
        {-2.5, "-2.5"},
        {-1234567.891, "-1234567.891"},
        {0, "0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {2.0 / 3, "0.6666666666666666"},
        {1e15 + 0.3, "1000000000000000.2"},
        {9007199254740994.0, "9007199254740994"},
        {1.5e-7, "1.5E-07"},
        {1e21, "1E+21"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014E-308"},
        {std::numeric_limits<double>::denorm_min(), "4.94066E-324"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(realToExactString(c.value), c.expected);
    }
    // NaN is unequal even to itself, so no digit count could pass a read-back comparison; the
    // result has to match realToString instead.
    EXPECT_EQ(realToExactString(std::nan("")), realToString(std::nan("")));
}

TEST(RealToExactStringTest, ReadsBackExactlyAndKeepsSixDigitTexts) {
    const double values[] = {1234567.891, 0.1 + 0.2, 1.0 / 3, 1e-300, 6.02214076e23,
                             std::numeric_limits<double>::denorm_min(), 987654.3210123};
    for (double d : values) {
        SCOPED_TRACE(realToExactString(d));
        // EXPECT_EQ demands the identical value, where EXPECT_DOUBLE_EQ would let a last-digit
        // error through.
        EXPECT_EQ(stringToReal(realToExactString(d)), d);
        // A number as realToString wrote it (as in every sheet saved so far) is written the
        // same way once it is read back.
        EXPECT_EQ(realToExactString(stringToReal(realToString(d))), realToString(d));
    }
}

TEST(CaseConversionTest, FoldsAsciiLettersOnly) {
    EXPECT_EQ(toUpperCase("a1"), "A1");
    EXPECT_EQ(toUpperCase("Sum(b2:c3)"), "SUM(B2:C3)");
    EXPECT_EQ(toLowerCase("SuM"), "sum");
    // In Latin-1 these two bytes are the lower and upper case of one letter, so folding that
    // followed such a locale would change them.
    std::string high = "\xe9\xc9z";  // bytes above 127 are not letters
    EXPECT_EQ(toUpperCase(high), "\xe9\xc9Z");
    EXPECT_EQ(toLowerCase(high), "\xe9\xc9z");
    EXPECT_EQ(toUpperCase(""), "");
}

TEST(StartsWithTest, ExactPrefix) {
    EXPECT_TRUE(startsWith("result:ok", "result:"));
    EXPECT_TRUE(startsWith("abc", ""));
    EXPECT_TRUE(startsWith("", ""));
    EXPECT_TRUE(startsWith("abc", "abc"));
    // A prefix longer than the text must give false without reading past the text's end.
    EXPECT_FALSE(startsWith("ab", "abc"));
    EXPECT_FALSE(startsWith("Result:", "result:"));
}

TEST(TrimTest, RemovesOuterWhitespaceOnly) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},   {"   ", ""},      {" a b ", "a b"}, {"\t\n\v\f\rx\r\n", "x"},
        {"x", "x"}, {"a  b", "a  b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trim(c.text), c.expected);
    }
}

TEST(WriteEscapedQuotedTest, EscapeTable) {
    struct Case {
        // A std::string, not a char pointer, so that the row holding a single zero byte keeps its
        // length of one.
        std::string text;
        std::string expected;
    } cases[] = {
        {"", "\"\""},
        {"\"", "\"\\042\""},
        {"\t", "\"\\t\""},
        {"a b~", "\"a b~\""},
        {"\a\b\n\v\f\r", "\"\\a\\b\\n\\v\\f\\r\""},
        {"back\\slash", "\"back\\\\slash\""},
        {std::string(1, '\0'), "\"\\000\""},
        {"\x01", "\"\\001\""},
        {"\x1f", "\"\\037\""},
        {"\x7f", "\"\\177\""},
        {"\xc8", "\"\\310\""},
        {"\xff", "\"\\377\""},
        {"'", "\"'\""},
        // A digit after an escape stays a character of its own.
        {"\"123\"", "\"\\042123\\042\""},
        {"\x01" "7", "\"\\0017\""},
    };
    // Escapes without a letter form have three octal digits, the most a C escape takes: byte 0xc8
    // is 200, or 3 * 64 + 1 * 8 + 0, hence \310. That is why "123" after \042 cannot be drawn into
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::ostringstream out;
        writeEscapedQuoted(out, c.text);
        EXPECT_EQ(out.str(), c.expected);
    }
}

TEST(WriteEscapedQuotedTest, LeavesStreamFormattingAlone) {
    std::ostringstream out;
    // The caller's hex mode must survive the call: 255 comes out as "ff", where octal left
    // switched on would give "377".
    out << std::hex;
    writeEscapedQuoted(out, "\x01");
    out << 255;
    EXPECT_EQ(out.str(), "\"\\001\"ff");
}
