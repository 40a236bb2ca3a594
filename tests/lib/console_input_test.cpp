/*
 * Tests the console readers by swapping the buffers of std::cin and std::cout for string buffers.
 * A test calls typeLines to supply the replies, runs a reader, and then compares both the value
 * returned and the exact text shown, which reveals how often and with which prompt the user was
 * asked. Running out of input must end in an error, since a reader that kept retrying would never
 * return.
 */
#include "lib/console_input.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "lib/error.h"
#include "tests/support/test_helpers.h"

namespace {

// Points std::cin and std::cout at strings for the life of the fixture.
class ConsoleInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        oldIn = std::cin.rdbuf(input.rdbuf());
        oldOut = std::cout.rdbuf(output.rdbuf());
    }
    // The original buffers go back before the fixture's string streams are destroyed; otherwise
    // the global streams would be left pointing at freed buffers.
    void TearDown() override {
        std::cin.rdbuf(oldIn);
        std::cout.rdbuf(oldOut);
        std::cin.clear();
    }
    // Replaces the remaining input and starts at its beginning. std::cin has state flags apart
    // from those of the string stream, so both are cleared; an end of file met earlier would
    // otherwise make the next read fail despite the new text.
    void typeLines(const std::string& text) {
        input.str(text);
        input.clear();
        std::cin.clear();
    }

    std::istringstream input;
    std::ostringstream output;
    std::streambuf* oldIn = nullptr;
    std::streambuf* oldOut = nullptr;
};

using test_helpers::failureOf;

}  // namespace

TEST_F(ConsoleInputTest, GetLineWritesPromptAndDropsLineBreak) {
    typeLines("set A1 = 3\n\nlast");
    EXPECT_EQ(getLine("Enter command: "), "set A1 = 3");
    EXPECT_EQ(getLine("> "), "");
    EXPECT_EQ(getLine(), "last");
    EXPECT_EQ(output.str(), "Enter command: > ");
    EXPECT_EQ(failureOf([] { getLine("? "); }), "getLine: end of input");
}

TEST_F(ConsoleInputTest, PromptIntegerRetriesUntilWholeLineIsAnInt) {
    typeLines("12abc\n\n   \n0x10\n12.5\n  42  \n");
    EXPECT_EQ(promptInteger("n? "), 42);
    std::string retry = "Illegal integer format. Try again.\n";
    std::string expected;
    // Five of the six lines are refused: 12abc, the empty line, the blank one, 0x10 and 12.5. The
    // sixth is accepted with its outer spaces.
    for (int i = 0; i < 5; i++) {
        expected += "n? " + retry;
    }
    expected += "n? ";
    EXPECT_EQ(output.str(), expected);
}

TEST_F(ConsoleInputTest, PromptIntegerEmptyPromptTurnsIntoDefault) {
    // An empty prompt shows nothing the first time. After the first refusal the default text takes
    // its place, so it appears twice for two refusals.
    typeLines("x\ny\n-7\n");
    EXPECT_EQ(promptInteger(""), -7);
    EXPECT_EQ(output.str(),
              "Illegal integer format. Try again.\n"
              "Enter an integer: Illegal integer format. Try again.\n"
              "Enter an integer: ");
}

TEST_F(ConsoleInputTest, PromptRealAcceptsStreamFormsAndRejectsLoneSign) {
    struct Case {
        const char* line;
        double expected;
    } cases[] = {{"1e3", 1000}, {"3.", 3}, {".5", 0.5}, {" -2.5\t", -2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        typeLines(std::string(c.line) + "\n");
        EXPECT_DOUBLE_EQ(promptReal("r: "), c.expected);
    }
    // Drops the prompts written by the loop above, so that the comparison below sees the last call
    // alone.
    output.str("");
    typeLines("-\n\n8\n");
    EXPECT_DOUBLE_EQ(promptReal(""), 8);
    EXPECT_EQ(output.str(),
              "Illegal numeric format. Try again.\n"
              "Enter a number: Illegal numeric format. Try again.\n"
              "Enter a number: ");
}

TEST_F(ConsoleInputTest, PromptReadersFailAtEndOfInputInsteadOfLooping) {
    typeLines("bad\n");
    EXPECT_EQ(failureOf([] { promptInteger("n? "); }), "promptInteger: end of input");
    typeLines("");
    EXPECT_EQ(failureOf([] { promptReal("r? "); }), "promptReal: end of input");
}
