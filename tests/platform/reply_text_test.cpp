/*
 * Checks how reply text becomes dimensions and signed numbers, both through whole replies given to
 * parseDimension and through a scanner that several calls share, and which message or exception
 * malformed text gives.
 */
#include "platform/reply_text.h"

#include <gtest/gtest.h>

#include "lib/error.h"
#include "lib/token_scanner.h"
#include "tests/support/test_helpers.h"

namespace {

using test_helpers::failureOf;

TEST(ParseDimension, DecodesSizeReplies) {
    struct Case {
        const char* text;
        double width;
        double height;
    };
    const Case cases[] = {
        {"GDimension(96, 15)", 96, 15},
        {"GDimension(-3, 4.5)", -3, 4.5},
        {"  GDimension ( 7 ,-0.25 )  ", 7, -0.25},
        {"GDimension(1e3, 2)trailing ignored", 1000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GDimension size = parseDimension(c.text);
        // Exact comparison holds because each expected value, such as 4.5 or -0.25, has an exact
        // binary form.
        EXPECT_EQ(size.getWidth(), c.width);
        EXPECT_EQ(size.getHeight(), c.height);
    }
}

TEST(ParseDimension, FailsWithTheScannerOrNumberMessage) {
    struct Case {
        const char* text;
        const char* message;
    };
    // A wrong token is named together with the one expected, and the end of the text counts as the
    // empty token "". Text in a number's place fails in the conversion instead, hence the
    // different message for x.
    const Case cases[] = {
        {"GDimension(3 4)", "Found \"4\" when expecting \",\""},
        {"Dimension(3, 4)", "Found \"Dimension\" when expecting \"GDimension\""},
        {"GDimension(3, 4", "Found \"\" when expecting \")\""},
        {"GDimension(x, 4)", "stringToReal: Illegal floating-point format (x)"},
        {"", "Found \"\" when expecting \"GDimension\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(failureOf([&] { parseDimension(c.text); }), c.message);
    }
}

TEST(ScanSigned, JoinsALoneMinusToTheNextToken) {
    // The calls share one position, so their order matters: "-" and "12" give -12, then come 7 and
    // -3.5.
    TokenScanner scanner("- 12 7 -3.5 -");
    scanner.numberMode();
    scanner.skipSpaces();
    EXPECT_EQ(scanSignedInteger(scanner), -12);
    EXPECT_EQ(scanSignedInteger(scanner), 7);
    EXPECT_EQ(scanSignedReal(scanner), -3.5);
    EXPECT_THROW(scanSignedReal(scanner), ErrorException);  // "-" and the end of input
}

TEST(ScanSigned, IntegerRejectsAFraction) {
    TokenScanner scanner("2.5");
    scanner.numberMode();
    EXPECT_THROW(scanSignedInteger(scanner), ErrorException);
}

}  // namespace
