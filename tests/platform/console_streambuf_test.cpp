/*
 * Drives a ConsoleStreambuf through ordinary streams and compares the exact requests that reach an
 * in-process back end. Text written to the output stream waits in the put area until a flush, a
 * full area or a read sends it as print and println requests, and a read sends a getLine request
 * that the scripted lines answer in order. Each test creates the back end before the console.
 * Tests that check in stages use takeRequests(), which empties the record, so every comparison
 * covers only what was sent since the one before.
 */
#include "platform/console_streambuf.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "lib/error.h"
#include "platform/transport.h"
#include "tests/support/in_process_back_end.h"
#include "tests/support/test_helpers.h"

namespace {

using Lines = std::vector<std::string>;

// One buffer serving an input and an output stream, the input tied to the output, as the
// standard streams are once redirected.
struct Console {
    // Declared first, so it exists before the streams that point to it and outlives them.
    ConsoleStreambuf buffer;
    std::ostream out{&buffer};
    std::istream in{&buffer};
    // The tie makes a read from in flush out first; without it a prompt would stay in the put area
    // while the line is awaited.
    Console() { in.tie(&out); }
};

// Adds the quotes but escapes nothing, so an expected text must be given in its escaped form, such
// as \042 for a quote.
std::string print(const std::string& text) {
    return "PYMConsole.print(\"" + text + "\")";
}

const std::string PRINTLN = "PYMConsole.println()";
const std::string GETLINE = "PYMConsole.getLine()";

TEST(ConsoleStreambuf, ConstructionSendsNothing) {
    InProcessBackEnd backEnd;
    Console console;
    EXPECT_TRUE(backEnd.requests().empty());
}

TEST(ConsoleStreambuf, PromptGoesOutAsOnePrintBeforeTheLineIsAskedFor) {
    InProcessBackEnd backEnd(BackEndScript().typed("set A1 = 2"));
    Console console;
    console.out << "Enter command: ";
    std::string line;
    ASSERT_TRUE(std::getline(console.in, line));
    EXPECT_EQ(line, "set A1 = 2");
    EXPECT_EQ(backEnd.requests(), (Lines{print("Enter command: "), GETLINE}));
    EXPECT_EQ(backEnd.transcript(), "Enter command: set A1 = 2\n");
}

TEST(ConsoleStreambuf, FlushSendsEachLineAsPrintAndPrintln) {
    struct Case {
        const char* name;
        std::string text;
        Lines expected;
    };
    // An empty line between two line ends still sends a print of an empty text, but nothing
    // follows a final line end, and a flush with no text sends no request.
    const Case cases[] = {
        {"empty line between", "a\n\nb", {print("a"), PRINTLN, print(""), PRINTLN, print("b")}},
        {"ends with line end", "x\n", {print("x"), PRINTLN}},
        {"quote escaped", "say \"hi\"", {print("say \\042hi\\042")}},
        {"nothing", "", {}},
    };
    InProcessBackEnd backEnd;
    Console console;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console.out << c.text << std::flush;
        EXPECT_EQ(backEnd.takeRequests(), c.expected);
    }
}

TEST(ConsoleStreambuf, FullPutAreaGoesOutInOnePrintAndTheNextCharacterStartsAnew) {
    InProcessBackEnd backEnd;
    Console console;
    const std::string block(1024, 'x');
    console.out << block;
    EXPECT_TRUE(backEnd.requests().empty()) << "the put area holds exactly 1024 characters";
    // The 1025th character finds the area full: the 1024 before it go out as one print and this
    // one becomes the first of the next batch, sent by the flush below.
    console.out << 'y';
    EXPECT_EQ(backEnd.takeRequests(), (Lines{print(block)}));
    console.out << std::flush;
    EXPECT_EQ(backEnd.takeRequests(), (Lines{print("y")}));
}

TEST(ConsoleStreambuf, EmptyTypedLineReachesTheReaderAsOneLineEnd) {
    InProcessBackEnd backEnd(BackEndScript().typed("").typed("b"));
    Console console;
    EXPECT_EQ(console.in.get(), '\n');
    // The first line is used up by its line end, so this read asks for another; the next character
    // comes from the same answer, hence two requests for three characters.
    EXPECT_EQ(console.in.get(), 'b');
    EXPECT_EQ(console.in.get(), '\n');
    EXPECT_EQ(backEnd.requests(), (Lines{GETLINE, GETLINE}));
}

TEST(ConsoleStreambuf, LongestLineThatFitsIsAccepted) {
    // One character more is refused, as the next test shows.
    const std::string longest(1022, 'k');
    InProcessBackEnd backEnd(BackEndScript().typed(longest));
    Console console;
    std::string line;
    ASSERT_TRUE(std::getline(console.in, line));
    EXPECT_EQ(line, longest);
}

// The refused line answered a prompt, which is shown again for the next line: the whole text
// sent since the last line end, however many flushes it took.
TEST(ConsoleStreambuf, TooLongLineIsRefusedShownAndThePromptAskedAgain) {
    const std::string tooLong(1023, 'k');
    InProcessBackEnd backEnd(
        BackEndScript().typed(tooLong).typed(tooLong + "more").typed("ok").typed(tooLong).typed(
            "last"));
    Console console;
    // "Cell" is sent by the flush and "> " by the tied read, yet both are repeated as one "Cell>
    // ". "done" is not, since its line had ended.
    console.out << "done\nCell" << std::flush << "> ";
    std::string line;
    ASSERT_TRUE(std::getline(console.in, line));
    EXPECT_EQ(line, "ok");
    EXPECT_TRUE(console.in.good());
    EXPECT_EQ(backEnd.takeRequests(),
              (Lines{print("done"), PRINTLN, print("Cell"), print("> "), GETLINE,
                     print("String too long"), PRINTLN, print("Cell> "), GETLINE,
                     print("String too long"), PRINTLN, print("Cell> "), GETLINE}));
    // The line read ended the prompt's line: with no prompt before the next read, none is
    // shown again.
    ASSERT_TRUE(std::getline(console.in, line));
    EXPECT_EQ(line, "last");
    EXPECT_EQ(backEnd.takeRequests(), (Lines{GETLINE, print("String too long"), PRINTLN, GETLINE}));
}

TEST(ConsoleStreambuf, FailedWaitForALineIsShownAndReadingGoesOn) {
    InProcessBackEnd backEnd(
        BackEndScript().event("broken").typed("lost with the failure").typed("next"));
    // The handler throws in the middle of the wait for a line. That wait also uses up the line
    // typed after the event, so the reader gets "next".
    setEventLineHandler([](const std::string& payload) { error("Bad event " + payload); });
    Console console;
    std::string line;
    bool got = static_cast<bool>(std::getline(console.in, line));
    // Reset before the assertion, which would leave the test on failure and keep the throwing
    // handler for later tests.
    setEventLineHandler(nullptr);
    ASSERT_TRUE(got);
    EXPECT_EQ(line, "next");
    EXPECT_TRUE(console.in.good());
    EXPECT_EQ(backEnd.requests(), (Lines{GETLINE, print("Bad event broken"), PRINTLN, GETLINE}));
}

TEST(ConsoleStreambuf, DestructorSendsNothing) {
    InProcessBackEnd backEnd;
    {
        // The inner scope ends the console while the back end is still there to record a request.
        Console console;
        console.out << "pending";
    }
    EXPECT_TRUE(backEnd.requests().empty());
}

}  // namespace
