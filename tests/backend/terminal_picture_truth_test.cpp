#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/backend/terminal_pane.h"
#include "tests/support/test_helpers.h"

// What the terminal shows of the sheet and the console is what they hold, on a real terminal
// (the pane and its helpers: terminal_pane.h): values apart and under their own letters at
// every width and scroll position, and the console's lines wrapped at blanks and scrolled back.

namespace {

using namespace terminal_pane;
using test_helpers::splitLines;

const std::string ELLIPSIS = "\u2026";

// The grid's first rows, the hint and the prompt are on the screen (at any size).
bool pictureShown(const std::string& s) {
    return s.find("Enter command:") != std::string::npos && inView(s, 1) && !hintLine(s).empty();
}

using test_helpers::TextRun;

// The runs of characters that are not blank, after the row number.
std::vector<TextRun> valuesOf(const std::string& line) {
    std::vector<TextRun> runs = test_helpers::textRuns(line);
    if (!runs.empty()) {
        runs.erase(runs.begin());  // the row's own number
    }
    return runs;
}

// Whether the shown text is the value whole, or its first characters and an ellipsis.
bool wholeOrShortened(const std::string& shown, const std::string& value) {
    if (shown == value) {
        return true;
    }
    size_t cut = shown.size() - ELLIPSIS.size();
    return shown.size() > ELLIPSIS.size() && shown.compare(cut, std::string::npos, ELLIPSIS) == 0 &&
           value.compare(0, cut, shown, 0, cut) == 0;
}

// The screen's column letters and where they stand.
struct Letters {
    std::string letters;
    std::vector<size_t> at;

    explicit Letters(const std::string& screen) { letters = columnLetters(screen, &at); }

    // The letter under which a value from first to last stands: the last letter at or before
    // its end, if the value lies after the letter before that one and ends before the next.
    char under(const TextRun& run) const {
        for (size_t i = letters.size(); i-- > 0;) {
            if (at[i] <= run.last) {
                bool afterPrevious = i == 0 || run.first > at[i - 1];
                bool beforeNext = i + 1 == letters.size() || run.last < at[i + 1];
                return afterPrevious && beforeNext ? letters[i] : '?';
            }
        }
        return '?';
    }

    // "columns A-F", as the hint names them.
    std::string hintColumns() const {
        if (letters.empty()) {
            return "";
        }
        std::string first(1, letters.front());
        return "columns " +
               (letters.size() == 1 ? first : first + "-" + std::string(1, letters.back()));
    }
};

// Each value the row shows stands under its own letter, whole or shortened, and each cell
// with a value whose letter shows shows it; values maps a column letter to its cell's value.
void expectRowTrue(const std::string& screen, int row, const std::map<char, std::string>& values) {
    Letters letters(screen);
    std::string line = gridRow(screen, row);
    std::set<char> shown;
    for (const TextRun& run : valuesOf(line)) {
        char column = letters.under(run);
        auto value = values.find(column);
        if (column == '?' || value == values.end()) {
            ADD_FAILURE() << "<" << run.text << "> in row " << row << " at column " << run.first
                          << " stands under no letter of a cell that holds it\n"
                          << screen;
            continue;
        }
        EXPECT_TRUE(shown.insert(column).second) << column << row << " shows twice\n" << screen;
        EXPECT_TRUE(wholeOrShortened(run.text, value->second))
            << column << row << " holds " << value->second << " and shows <" << run.text << ">\n"
            << screen;
    }
    for (char column : letters.letters) {
        if (values.count(column) != 0) {
            EXPECT_EQ(shown.count(column), 1u)
                << column << row << " shows nothing under its letter\n"
                << screen;
        }
    }
}

TEST(TerminalPictureTruth, TwelveLongValuesReadAsTwelveAtEveryWidth) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    struct Size {
        int columns;
        int rows;
    };
    const Size sizes[] = {{140, 47}, {100, 30}, {80, 24}};
    std::map<char, std::string> numbers;
    std::map<char, std::string> texts;
    for (char c = 'A'; c <= 'L'; c++) {
        numbers[c] = "1.23457E+06";
        texts[c] = "Electricity";
    }
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
        test_helpers::TempFolder folder;
        std::string dir = makeRunFolder(folder);
        Pane pane(runOnce(dir), size.columns, size.rows);
        ASSERT_TRUE(pane.waitFor(pictureShown)) << pane.last;
        for (char c = 'A'; c <= 'L'; c++) {
            pane.enter(std::string("set ") + c + "1 = 1234567.89");
            pane.enter(std::string("set ") + c + "2 = \"Electricity\"");
        }
        pane.enter("set A3 = 3");
        ASSERT_TRUE(pane.waitFor([](const std::string& s) {
            std::vector<TextRun> a3 = valuesOf(gridRow(s, 3));
            return !a3.empty() && a3[0].text == "3";
        })) << pane.last;
        // The columns in view, then the next ones to the right, until L has shown.
        std::string seen;
        for (int step = 0; step < 12 && seen.find('L') == std::string::npos; step++) {
            std::string screen = pane.last;
            Letters letters(screen);
            ASSERT_FALSE(letters.letters.empty()) << screen;
            expectRowTrue(screen, 1, numbers);
            expectRowTrue(screen, 2, texts);
            EXPECT_NE(hintLine(screen).find(letters.hintColumns()), std::string::npos) << screen;
            for (char c : letters.letters) {
                if (seen.find(c) == std::string::npos) {
                    seen += c;
                }
            }
            if (seen.find('L') == std::string::npos) {
                std::string before = letters.letters;
                pane.keys("M-Right");
                // The hint comes last in an update of the screen.
                ASSERT_TRUE(pane.waitFor([&](const std::string& s) {
                    return columnLetters(s) != before &&
                           hintLine(s).find(Letters(s).hintColumns()) != std::string::npos;
                })) << pane.last;
            }
        }
        EXPECT_EQ(seen, "ABCDEFGHIJKL");
        pane.enter("quit");
        ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.last;
    }
}

TEST(TerminalPictureTruth, ASidewaysScrollShowsNoValueInPart) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    test_helpers::TempFolder folder;
    std::string dir = makeRunFolder(folder);
    Pane pane(runOnce(dir), 80, 24);
    ASSERT_TRUE(pane.waitFor(pictureShown)) << pane.last;
    pane.enter("set F1 = 1234567.89");
    pane.enter("set H1 = 42");
    pane.enter("set B5 = 1749.9");
    // The console's prompt may come before the picture's next refresh: wait for both cells.
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return s.find("Enter command: set B5 = 1749.9\nEnter command:") != std::string::npos &&
               gridRow(s, 1).find("1.23457E+") != std::string::npos &&
               gridRow(s, 5).find("1749.9") != std::string::npos;
    })) << pane.last;
    const std::map<char, std::string> row1 = {{'F', "1.23457E+06"}, {'H', "42"}};
    const std::map<char, std::string> row5 = {{'B', "1749.9"}};
    const char* keys[] = {"", "M-Right", "M-Right", "M-Left", "M-Left"};
    for (const char* key : keys) {
        SCOPED_TRACE(std::string("after ") + key);
        if (*key != '\0') {
            std::string before = columnLetters(pane.last);
            pane.keys(key);
            ASSERT_TRUE(pane.waitFor([&](const std::string& s) {
                return columnLetters(s) != before &&
                       hintLine(s).find(Letters(s).hintColumns()) != std::string::npos;
            })) << pane.last;
        }
        std::string screen = pane.last;
        expectRowTrue(screen, 1, row1);
        expectRowTrue(screen, 5, row5);
        // The letters in view start at the left edge of their columns, just after the row
        // numbers' band, and the hint names exactly those.
        Letters letters(screen);
        ASSERT_FALSE(letters.letters.empty());
        EXPECT_NE(hintLine(screen).find(letters.hintColumns()), std::string::npos) << screen;
    }
    EXPECT_EQ(columnLetters(pane.last).substr(0, 1), "A") << "back at the start\n" << pane.last;
    pane.enter("quit");
    ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.last;
}

// The lines below the hint: the console.
std::vector<std::string> consoleRows(const std::string& screen) {
    std::vector<std::string> lines = splitLines(screen);
    int hint = hintRow(screen);
    return hint < 0 ? std::vector<std::string>()
                    : std::vector<std::string>(lines.begin() + hint + 1, lines.end());
}

TEST(TerminalPictureTruth, TheConsoleWrapsAtBlanksAndScrollsBackToTheFirstLineOfALongGet) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    test_helpers::TempFolder folder;
    std::string dir = makeRunFolder(folder);
    Pane pane(runOnce(dir), 80, 24);
    ASSERT_TRUE(pane.waitFor(pictureShown)) << pane.last;
    EXPECT_NE(hintLine(pane.last).find("Alt-PgUp"), std::string::npos) << pane.last;
    pane.enter("set A1 = sum(B1:L30)");
    pane.enter("get A1");
    const std::string last = "   Cells that directly depend on A1: [none]";
    const std::string first = "   A1 = sum(B1:L30)";
    ASSERT_TRUE(pane.waitForText(last)) << pane.last;
    // 330 names do not fit the console's rows: the line before them has gone by.
    EXPECT_EQ(pane.last.find(first), std::string::npos) << pane.last;
    // Every name stays whole on its row: no row holds a lone letter or a lone number.
    const std::regex piece("^([A-L]|[0-9]+)$");
    for (const std::string& row : consoleRows(pane.last)) {
        std::istringstream words(row);
        std::string word;
        while (words >> word) {
            EXPECT_FALSE(std::regex_match(word, piece)) << "<" << word << "> in <" << row << ">\n"
                                                        << pane.last;
        }
    }
    // Back a page at a time to the command's first line, the line being typed still below.
    pane.type("get B");
    auto typing = [](const std::string& s) {
        std::vector<std::string> rows = consoleRows(s);
        return !rows.empty() && rows.back() == "Enter command: get B";
    };
    ASSERT_TRUE(pane.waitFor(typing)) << pane.last;
    bool found = false;
    for (int page = 0; page < 6 && !found; page++) {
        std::string before = pane.last;
        pane.keys("M-PPage");
        ASSERT_TRUE(pane.waitFor([&](const std::string& s) { return s != before && typing(s); }))
            << pane.last;
        found = pane.last.find(first) != std::string::npos;
    }
    ASSERT_TRUE(found) << pane.last;
    EXPECT_NE(pane.last.find("   Cells that A1 directly depends on: B1 B10"), std::string::npos)
        << pane.last;
    // On to the end again, and typing goes on where it was.
    for (int page = 0; page < 6 && pane.last.find(last) == std::string::npos; page++) {
        std::string before = pane.last;
        pane.keys("M-NPage");
        ASSERT_TRUE(pane.waitFor([&](const std::string& s) { return s != before && typing(s); }))
            << pane.last;
    }
    EXPECT_NE(pane.last.find(last), std::string::npos) << pane.last;
    pane.enter("1");
    ASSERT_TRUE(pane.waitForText("Cells that directly depend on B1: A1")) << pane.last;
    EXPECT_NE(pane.last.find("Enter command: get B1"), std::string::npos) << pane.last;
    // Scrolled back, a command's output brings the console to its end.
    pane.keys("M-PPage");
    pane.enter("get C1");
    ASSERT_TRUE(pane.waitForText("Cells that directly depend on C1: A1")) << pane.last;
    std::vector<std::string> rows = consoleRows(pane.last);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(trimmed(rows.back()), "Enter command:") << pane.last;
    pane.enter("quit");
    ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.last;
    // The session's lines on the main screen are the console's text as it is, unwrapped.
    EXPECT_NE(pane.last.find("   Cells that directly depend on C1: A1"), std::string::npos)
        << pane.last;
}

}  // namespace
