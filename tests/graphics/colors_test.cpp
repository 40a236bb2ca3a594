/*
 * Pins down the text form of colours: tables of cases feed parseColor with accepted and refused
 * texts, and formatColor with packed red-green-blue numbers. The last test chains the two, since
 * formatting a parsed colour gives its normal form. No back end is involved, and -1 stands for the
 * absence of a colour in both directions.
 */
#include "graphics/colors.h"

#include <gtest/gtest.h>

#include "lib/error.h"
#include "tests/support/test_helpers.h"

namespace {

using test_helpers::failureOf;

TEST(ParseColorTest, AcceptedTexts) {
    struct Case {
        std::string text;
        int expected;
    };
    // Case, spaces and underscores do not matter in a name. Hex digits are read as one plain
    // number, so #FFF is 0x000FFF and not white.
    const Case cases[] = {
        {"", -1},
        {"BLACK", 0},
        {"black", 0},
        {"Black", 0},
        {" b l a c k ", 0},
        {"b_lack", 0},
        {"Light Gray", 0xBF * 65536 + 0xBF * 256 + 0xBF},
        {"LIGHT_GRAY", 0xBFBFBF},
        {"LightGray", 0xBFBFBF},
        {"darkgray", 0x595959},
        {"gray", 0x999999},
        {"white", 0xFFFFFF},
        {"red", 0xFF0000},
        {"yellow", 0xFFFF00},
        {"green", 0x00FF00},
        {"cyan", 0x00FFFF},
        {"blue", 0x0000FF},
        {"magenta", 0xFF00FF},
        {"Orange", 0xFFC800},
        {"pink", 0xFFAFAF},
        {"#00ff00", 0x00FF00},
        {"#99FFFF", 0x99FFFF},
        {"#FFF", 0x000FFF},
        {"# 0A0B0C ", 0x0A0B0C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        EXPECT_EQ(parseColor(c.text), c.expected);
    }
}

TEST(ParseColorTest, RefusedTextsNameTheWholeText) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Spaces may surround the hex digits but not split them. A text of spaces alone is refused,
    // although the empty text gives -1.
    const Case cases[] = {
        {"#FFFFFFG", "setColor: Illegal color - #FFFFFFG"},
        {"#", "setColor: Illegal color - #"},
        {"#FF FF", "setColor: Illegal color - #FF FF"},
        {"#xyz", "setColor: Illegal color - #xyz"},
        {"purple", "setColor: Undefined color - purple"},
        {"Light-Gray", "setColor: Undefined color - Light-Gray"},
        {"  ", "setColor: Undefined color -   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        EXPECT_EQ(failureOf([&] { parseColor(c.text); }), c.message);
    }
}

TEST(FormatColorTest, SixUpperCaseDigitsOrEmpty) {
    struct Case {
        int value;
        std::string expected;
    };
    // The value -1 has to be recognised before the upper bits are dropped: its low 24 bits are
    // FFFFFF, which would print as white.
    const Case cases[] = {
        {-1, ""},
        {0, "#000000"},
        {0x0A0B0C, "#0A0B0C"},
        {0xBFBFBF, "#BFBFBF"},
        {0x7F0A0B0C, "#0A0B0C"},  // bits above the low 24 are ignored
        {0x1000000, "#000000"},
        {0xFFFFFF, "#FFFFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatColor(c.value), c.expected);
    }
}

TEST(FormatColorTest, NormalFormOfParsedTexts) {
    EXPECT_EQ(formatColor(parseColor("LightGray")), "#BFBFBF");
    EXPECT_EQ(formatColor(parseColor("#99ffff")), "#99FFFF");
    EXPECT_EQ(formatColor(parseColor("")), "");
}

}  // namespace
