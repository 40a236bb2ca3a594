#include "view/ss_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "lib/error.h"
#include "tests/support/in_process_back_end.h"
#include "tests/support/test_helpers.h"

// The scripted back end measures every character as 7 pixels wide, labels as 15 high with an
// ascent of 11, so every expected coordinate below follows from the grid's geometry.

namespace {

using test_helpers::failureOf;

using Lines = std::vector<std::string>;

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

int countStarting(const Lines& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& s) { return startsWith(s, prefix); }));
}

// The text after the id argument of a request: ‹GObject.setColor("0x1", #FFFFFF)› gives
// ‹#FFFFFF›.
std::string afterId(const std::string& line) {
    size_t close = line.find("\", ");
    return close == std::string::npos ? "" : line.substr(close + 3, line.size() - close - 4);
}

std::string unquoted(const std::string& s) {
    return s.size() >= 2 && s.front() == '"' ? s.substr(1, s.size() - 2) : s;
}

// The drawing steps of a request list, reduced to what they show: fills, frames and label
// colours, pauses and repaints, in order. A cell's text is measured once before it is drawn.
Lines paintSteps(const Lines& lines) {
    Lines steps;
    for (const std::string& line : lines) {
        if (startsWith(line, "GObject.setFillColor(")) {
            steps.push_back("fill " + unquoted(afterId(line)));
        } else if (startsWith(line, "GObject.setColor(")) {
            steps.push_back("color " + unquoted(afterId(line)));
        } else if (startsWith(line, "GTimer.pause(")) {
            steps.push_back(line);
        } else if (startsWith(line, "GWindow.repaint(")) {
            steps.push_back("repaint");
        } else if (startsWith(line, "GLabel.create(")) {
            steps.push_back("label " + afterId(line));
        }
    }
    return steps;
}

// Ids as the requests write them: the object's address in double quotes.
struct PipeIds {
    static std::string of(const void* p) {
        std::ostringstream out;
        out << '"' << p << '"';
        return out.str();
    }
    // The first argument of a request line, quotes included.
    static std::string first(const std::string& line) {
        size_t open = line.find('(');
        return line.substr(open + 1, line.find('"', open + 2) - open);
    }
};

class SSViewTest : public ::testing::Test {
  protected:
    InProcessBackEnd backEnd;
};

TEST_F(SSViewTest, DrawsTheEmptySheetOnce) {
    SSView view;
    Lines requests = backEnd.takeRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(startsWith(requests[1], "GWindow.create("));
    EXPECT_NE(requests[1].find(", 1174, 540, "), std::string::npos) << requests[1];
    EXPECT_EQ(afterId(requests[2]), "\"Cellvane\"");
    EXPECT_TRUE(startsWith(requests[3], "GWindow.clear("));
    // 48 header boxes and 420 cell boxes, each a filled and a framed rectangle.
    EXPECT_EQ(countStarting(requests, "GRect.create("), 936);
    EXPECT_EQ(countStarting(requests, "GObject.delete("), 936 + 47);
    EXPECT_EQ(countStarting(requests, "GLabel.create("), 47);
    EXPECT_EQ(countStarting(requests, "GWindow.draw("), 936 + 47);
    EXPECT_EQ(countStarting(requests, "GWindow.repaint("), 1);
    EXPECT_TRUE(startsWith(requests.back(), "GWindow.repaint("));
    EXPECT_EQ(view.getWidth(), 1174);
    EXPECT_EQ(view.getHeight(), 540);

    Lines steps = paintSteps(requests);
    // The corner box comes first, then row 1's header and its green number.
    Lines head(steps.begin(), steps.begin() + 6);
    EXPECT_EQ(head, (Lines{"fill #CCCCCC", "color #FFFFFF", "fill #CCCCCC", "color #FFFFFF",
                           "label \"1\"", "color #007700"}));
    // All row headers come before the first column header; cell boxes have grey frames.
    auto firstColumn = std::find(steps.begin(), steps.end(), "label \"A\"");
    auto lastRow = std::find(steps.begin(), steps.end(), "label \"35\"");
    ASSERT_NE(firstColumn, steps.end());
    EXPECT_LT(lastRow, firstColumn);
    EXPECT_EQ(*(firstColumn + 1), "color #000077");
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "color #BFBFBF"), 420);
}

TEST_F(SSViewTest, CentresHeaderLabels) {
    SSView view;
    Lines requests = backEnd.takeRequests();
    // Row 1's number "1" is 7 wide: centred at (11, 22.5) it sits at (11 - 3.5, 22.5 + 5.5).
    auto label = std::find_if(requests.begin(), requests.end(), [](const std::string& s) {
        return startsWith(s, "GLabel.create(") && s.find("\"1\")") != std::string::npos;
    });
    ASSERT_NE(label, requests.end());
    std::string id = label->substr(15, label->find('"', 15) - 15);
    EXPECT_NE(std::find(label, requests.end(), "GObject.setLocation(\"" + id + "\", 7.5, 28)"),
              requests.end());
}

TEST_F(SSViewTest, FlashesThenDrawsTheValue) {
    SSView view;
    backEnd.takeRequests();
    view.displayCell("A1", "42", true);
    Lines requests = backEnd.takeRequests();
    EXPECT_EQ(paintSteps(requests),
              (Lines{"label \"42\"", "fill #99FFFF", "color #99FFFF", "label \"42\"",
                     "color #FFFFFF", "GTimer.pause(10)", "fill #FFFFFF", "color #FFFFFF",
                     "label \"42\"", "color #000000", "repaint"}));
    // Cell A1 without its outer pixel is (23, 16, 94, 13); the text ends 3 pixels inside the
    // right edge (118 - 3 - 14 = 101) with its baseline 3 pixels above the bottom (30 - 3).
    EXPECT_EQ(countStarting(requests, "GRect.create("), 4);
    EXPECT_NE(std::find_if(requests.begin(), requests.end(),
                           [](const std::string& s) {
                               return startsWith(s, "GObject.setLocation(") &&
                                      s.find(", 101, 27)") != std::string::npos;
                           }),
              requests.end());
    auto rect = std::find_if(requests.begin(), requests.end(),
                             [](const std::string& s) { return startsWith(s, "GRect.create("); });
    ASSERT_NE(rect, requests.end());
    EXPECT_NE(rect->find(", 94, 13)"), std::string::npos) << *rect;
    EXPECT_NE((rect + 1)->find(", 23, 16)"), std::string::npos) << *(rect + 1);
}

TEST_F(SSViewTest, DrawsWithoutFlashOrErases) {
    SSView view;
    backEnd.takeRequests();
    view.displayCell("b7", "x", false);
    Lines requests = backEnd.takeRequests();
    EXPECT_EQ(paintSteps(requests), (Lines{"label \"x\"", "fill #FFFFFF", "color #FFFFFF",
                                           "label \"x\"", "color #000000", "repaint"}));
    // Lower-case b is column B: x = 22 + 96 + 1.
    auto rect = std::find_if(requests.begin(), requests.end(),
                             [](const std::string& s) { return startsWith(s, "GRect.create("); });
    ASSERT_NE(rect, requests.end());
    EXPECT_NE((rect + 1)->find(", 119, 106)"), std::string::npos) << *(rect + 1);

    view.displayCell("B7", "", true);
    requests = backEnd.takeRequests();
    ASSERT_EQ(requests.size(), 12u);
    std::string win = PipeIds::of(&view);
    std::string fill = PipeIds::first(requests[0]);
    std::string frame = PipeIds::first(requests[6]);
    EXPECT_EQ(
        requests,
        (Lines{"GRect.create(" + fill + ", 94, 13)", "GObject.setLocation(" + fill + ", 119, 106)",
               "GObject.setFilled(" + fill + ", true)",
               "GObject.setFillColor(" + fill + ", \"#FFFFFF\")",
               "GWindow.draw(" + win + ", " + fill + ")", "GObject.delete(" + fill + ")",
               "GRect.create(" + frame + ", 94, 13)",
               "GObject.setLocation(" + frame + ", 119, 106)",
               "GObject.setColor(" + frame + ", \"#FFFFFF\")",
               "GWindow.draw(" + win + ", " + frame + ")", "GObject.delete(" + frame + ")",
               "GWindow.repaint(" + win + ")"}));
}

TEST_F(SSViewTest, ShortensTextsThatDoNotFit) {
    SSView view;
    backEnd.takeRequests();
    // 92 pixels hold 13 characters of 7 pixels.
    const std::string ellipsis = "\xC9";
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"1234567890123", "1234567890123"},
        {"12345678901234", "123456789012" + ellipsis},
        {"a very long text indeed", "a very long " + ellipsis},
        // Two-byte characters are removed whole.
        {std::string(14 * 2, 'x')
             .replace(0, 28,
                      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                      "\xC3\xA9\xC3\xA9"),
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9" +
             ellipsis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(view.truncateToWidth(c.text, 92), c.shown);
    }
    backEnd.takeRequests();
    view.displayCell("C3", "12345678901234", false);
    Lines steps = paintSteps(backEnd.takeRequests());
    EXPECT_NE(std::find(steps.begin(), steps.end(), "label \"123456789012\\311\""), steps.end());
}

TEST_F(SSViewTest, ShortensAVeryLongTextInFewSteps) {
    SSView view;
    backEnd.takeRequests();
    std::string text(1000000, 'w');
    EXPECT_EQ(view.truncateToWidth(text, 92), std::string(12, 'w') + "\xC9");
    Lines requests = backEnd.takeRequests();
    EXPECT_LT(countStarting(requests, "GLabel.setLabel("), 300);
}

TEST_F(SSViewTest, RefusesInvalidCellNames) {
    SSView view;
    backEnd.takeRequests();
    for (const std::string name : {"7B", "", "A1B"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failureOf([&] { view.displayCell(name, "5", true); }),
                  "displayCell called with invalid cell name " + name);
        EXPECT_TRUE(backEnd.takeRequests().empty());
    }
}

}  // namespace
