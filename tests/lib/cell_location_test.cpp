/*
 * Checks the conversion between cell names and positions in both directions. Parsing follows
 * stream extraction of a char and then an int, so the tests first use hand-picked names and then
 * compare the parser with a real input stream over a large generated set. A parse that fails must
 * leave the caller's position untouched, which is why positions start with recognisable values.
 * Formatting and canonical names build on the same rules.
 */
#include "lib/cell_location.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

// Blanks before the letter or the number are skipped, and signs and leading zeros are accepted.
// The sheet's size plays no part: M1, A36 and even A-1 parse.
TEST(CellLocationTest, ParsesNamesAsStreamExtractionReadsThem) {
    struct Case {
        const char* name;
        char column;
        int row;
    } cases[] = {
        {"A1", 'A', 1},  {"a1", 'A', 1},   {"L35", 'L', 35}, {"A01", 'A', 1},
        {" A1", 'A', 1}, {"A 1", 'A', 1},  {"A-1", 'A', -1}, {"A+1", 'A', 1},
        {"M1", 'M', 1},  {"A36", 'A', 36}, {"z9", 'Z', 9},   {"\tb\n2", 'B', 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case yields '?' or -99, so a field the parser forgot to set is noticed.
        CellPosition pos{'?', -99};
        ASSERT_TRUE(parseCellName(c.name, pos));
        EXPECT_EQ(pos.column, c.column);
        EXPECT_EQ(pos.row, c.row);
    }
}

TEST(CellLocationTest, RejectsOtherTextAndLeavesLocationAlone) {
    // "A1 " fails because the number ends before the text does, and A99999999999 because it does
    // not fit an int. The last literal is split so that the digit 1 is not read as part of the hex
    // escape.
    const char* cases[] = {"A1 ",
                           "AA1",
                           "A1B",
                           "1A",
                           "A",
                           "",
                           "A1.5",
                           "#1",
                           "A 1 ",
                           "   ",
                           "A99999999999",
                           "\xe9"
                           "1"};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        CellPosition pos{'Q', 7};
        EXPECT_FALSE(parseCellName(name, pos));
        EXPECT_EQ(pos.column, 'Q');
        EXPECT_EQ(pos.row, 7);
    }
}

TEST(CellLocationTest, FormatsCanonicalNames) {
    EXPECT_EQ(formatCellName({'A', 1}), "A1");
    EXPECT_EQ(formatCellName({'l', 35}), "L35");
    CellPosition pos{};
    ASSERT_TRUE(parseCellName("c007", pos));
    EXPECT_EQ(formatCellName(pos), "C7");
}

// Text that parses as a cell is rewritten from its position, so a01 becomes A1; other text is just
// upper-cased, as with x1y.
TEST(CellLocationTest, CanonicalNamesOfCellsAndOtherWords) {
    struct Case {
        const char* name;
        const char* canonical;
    } cases[] = {
        {"A1", "A1"},   {"a01", "A1"},       {"A001", "A1"},   {"l035", "L35"},
        {"A00", "A0"},  {"M1", "M1"},        {"total", "TOTAL"}, {"x1y", "X1Y"},
        {"AA1", "AA1"}, {"A99999999999", "A99999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canonicalCellName(c.name), c.canonical);
    }
}

// Every text of up to four characters from an alphabet of letters, digits, signs, blanks and
// others, and some long numbers, converts exactly when stream extraction of a char and then an
// int reads it to its end, to the same place.
TEST(CellLocationTest, ConvertsExactlyAsStreamExtraction) {
    const std::string alphabet = "aZ09+- \t\n#.\xe9";
    std::vector<std::string> texts = {"A2147483647", "A2147483648", "A-2147483648",
                                      "A-2147483649", "A+0002147483647", "b99999999999999999999",
                                      "A00000000000000000001", " \f\rc\v 12"};
    // Grows by one character per round: 12, 144, 1728 and 20736 texts. The empty text is a seed
    // and is not itself tested.
    std::vector<std::string> shorter = {""};
    for (int length = 1; length <= 4; length++) {
        std::vector<std::string> longer;
        for (const std::string& text : shorter) {
            for (char c : alphabet)
                longer.push_back(text + c);
        }
        texts.insert(texts.end(), longer.begin(), longer.end());
        shorter.swap(longer);
    }
    for (const std::string& text : texts) {
        std::istringstream in(text);
        char letter = 0;
        int row = 0;
        in >> letter >> row;
        // The end-of-file flag is set only if reading the number ran into the end of the text, so
        // "a0 " is expected to fail. The cast keeps isalpha defined for the byte \xe9.
        bool expected = !in.fail() && std::isalpha(static_cast<unsigned char>(letter)) && in.eof();
        CellPosition pos{'?', -99};
        ASSERT_EQ(parseCellName(text, pos), expected) << "[" << text << "]";
        if (expected) {
            ASSERT_EQ(pos.column, std::toupper(static_cast<unsigned char>(letter))) << text;
            ASSERT_EQ(pos.row, row) << text;
        }
    }
}
