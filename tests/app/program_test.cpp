// The built program as a whole, in the cases that a session file cannot express: its name on
// the back end's command line, a back end that is missing or dies, over-long typed lines and
// sheet file lines far too deep to evaluate.

#include <gtest/gtest.h>

#include <string>

#include "tests/app/run_program.h"

namespace {

namespace fs = std::filesystem;
using program_run::Outcome;
using program_run::TempFolder;

const std::string WELCOME = "Welcome to Cellvane.  Type \"help\" for list of commands.\n\n";
const std::string PROMPT = "Enter command: ";

TEST(Program, NameOnTheBackEndCommandLineComesFromItsPath) {
    struct Case {
        const char* argv0;
        const char* name;
    } cases[] = {
        {"/opt/tools/sheet.exe", "sheet"},
        {"./sheet", "sheet"},
        {"sheet", "sheet"},
        {"/home/my.files/cellvane", "cellvane"},
        {"dir\\sub\\tool.bin.exe", "tool.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv0);
        TempFolder folder;
        program_run::Options options;
        options.argv0 = c.argv0;
        Outcome outcome = program_run::run(folder.path, "", options);
        EXPECT_EQ(outcome.backEndCommandLine, std::string("java -jar pym.jar ") + c.name + "\n");
        EXPECT_EQ(outcome.exitStatus, 0);  // no typed lines: the window is closed at once
    }
}

TEST(Program, MissingBackEndEndsWithStatusOne) {
    TempFolder folder;
    program_run::Options options;
    options.withBackEnd = false;
    Outcome outcome = program_run::run(folder.path, "", options);
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.standardError.find("java -jar pym.jar cellvane"), std::string::npos)
        << outcome.standardError;
}

TEST(Program, BackEndDyingMidSessionEndsWithStatusOne) {
    TempFolder folder;
    Outcome outcome = program_run::run(folder.path, "set A1 = 1\n@die\n");
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_FALSE(outcome.standardError.empty());
    EXPECT_EQ(outcome.transcript, WELCOME + PROMPT + "set A1 = 1\n" + PROMPT);
}

// The back end's process ended from outside while the program waits for a typed line.
TEST(Program, BackEndKilledMidSessionEndsWithItsLineAndStatusOne) {
    TempFolder folder;
    program_run::Options options;
    options.killBackEndAtGetLine = 2;
    Outcome outcome = program_run::run(folder.path, "set A1 = 1\n@hold\n", options);
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.standardError,
              "The graphics back end has ended (its reply pipe is closed)\n");
    EXPECT_EQ(outcome.transcript, WELCOME + PROMPT + "set A1 = 1\n" + PROMPT);
}

TEST(Program, QuitWaitsThenClosesTheBackEnd) {
    TempFolder folder;
    Outcome outcome = program_run::run(folder.path, "quit\nhelp\n");
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(
        outcome.transcript,
        WELCOME + PROMPT + "quit\nThanks for using Cellvane.  Closing window in 3 seconds....\n");
    ASSERT_GE(outcome.requests.size(), 4u);
    // The farewell line reaches the console before the pause; nothing follows the exit.
    std::vector<std::string> last(outcome.requests.end() - 4, outcome.requests.end());
    EXPECT_EQ(last, (std::vector<std::string>{
                        "PYMConsole.print(\"Thanks for using Cellvane.  Closing window in 3 "
                        "seconds....\")",
                        "PYMConsole.println()", "GTimer.pause(3000)", "GWindow.exitGraphics()"}));
}

// A failure outside every command handler reaches the top-level handler: its message goes to
// standard error after "Error: " and the program ends with status 1.
TEST(Program, ErrorOutsideACommandEndsWithStatusOne) {
    TempFolder folder;
    Outcome outcome =
        program_run::run(folder.path, "@answer GLabel.getGLabelSize nonsense\nhelp\n");
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.standardError, "Error: Found \"nonsense\" when expecting \"GDimension\"\n");
    EXPECT_EQ(outcome.transcript, "");
}

TEST(Program, WindowWithItsGridComesBeforeTheWelcome) {
    TempFolder folder;
    Outcome outcome = program_run::run(folder.path, "");
    auto firstIndex = [&](const std::string& prefix) {
        for (size_t i = 0; i < outcome.requests.size(); i++) {
            if (outcome.requests[i].compare(0, prefix.size(), prefix) == 0)
                return i;
        }
        return outcome.requests.size();
    };
    size_t window = firstIndex("GWindow.create(");
    size_t repaint = firstIndex("GWindow.repaint(");
    size_t welcome = firstIndex("PYMConsole.print(\"Welcome to Cellvane.");
    ASSERT_LT(welcome, outcome.requests.size());
    EXPECT_LT(window, repaint);
    EXPECT_LT(repaint, welcome);
    EXPECT_EQ(outcome.transcript, WELCOME + PROMPT);
}

// A typed line must leave room for its line end in the 1024-character console buffer.
TEST(Program, OverlongTypedLineIsRefusedAndTheNextOneRead) {
    TempFolder folder;
    std::string fits = "set A1 = 1" + std::string(1022 - 10, ' ');
    std::string tooLong = "set A1 = 2" + std::string(1023 - 10, ' ');
    Outcome outcome = program_run::run(folder.path, fits + "\n" + tooLong + "\nget A1\n");
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.transcript, WELCOME + PROMPT + fits + "\n" + PROMPT + tooLong +
                                      "\nString too long\nget A1\n\n   A1 = 1\n"
                                      "   Cells that A1 directly depends on: [none]\n"
                                      "   Cells that directly depend on A1: [none]\n\n" +
                                      PROMPT);
}

// A sheet file line has no length limit; a million additions would build a tree a million
// levels deep. The line is refused with a message, the lines before it stay in effect, and the
// program goes on.
TEST(Program, FarTooDeepFileLineIsRefused) {
    TempFolder folder;
    std::string chain = "1";
    for (int i = 0; i < 200000; i++)  // lines stay under the reader's limit of a megabyte
        chain += " + 1";
    std::string nested = std::string(400000, '(') + "2" + std::string(400000, ')');
    program_run::writeFile(folder.path / "spreadsheets/chain.txt",
                           "A1 = 5\nB1 = " + chain + "\nC1 = 6\n");
    program_run::writeFile(folder.path / "spreadsheets/nested.txt", "A2 = " + nested + "\n");
    Outcome outcome =
        program_run::run(folder.path, "load chain.txt\nget A1\nload nested.txt\nget B1\n");
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardError, "");
    std::string report =
        "\n   A1 = 5\n   Cells that A1 directly depends on: [none]\n"
        "   Cells that directly depend on A1: [none]\n\n";
    std::string empty = "\n   Cell B1 is empty.\n   Cells that directly depend on B1: [none]\n\n";
    EXPECT_EQ(outcome.transcript,
              WELCOME + PROMPT +
                  "load chain.txt\nError in load command: Formula is too deeply "
                  "nested\n" +
                  PROMPT + "get A1\n" + report + PROMPT +
                  "load nested.txt\nError in load command: Formula is too deeply nested\n" +
                  PROMPT + "get B1\n" + empty + PROMPT);
}

}  // namespace
