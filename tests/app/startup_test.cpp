// The built program's start-up, run as a user starts it: the name it gives its back end comes
// from the path it was started by, its window and grid come before the greeting, and a back end
// that cannot be started ends it at once with one line on standard error.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

namespace {

using harness::Outcome;
using harness::PROMPT;
using harness::WELCOME;
using test_helpers::TempFolder;

TEST(Startup, NameOnTheBackEndCommandLineComesFromItsPath) {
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
        harness::RunOptions options;
        options.argv0 = c.argv0;
        Outcome outcome = harness::runProgram(folder.path, options);
        EXPECT_EQ(outcome.backEndCommandLine, std::string("java -jar pym.jar ") + c.name + "\n");
        EXPECT_EQ(outcome.exitStatus, 0);  // no typed lines: the window is closed at once
    }
}

TEST(Startup, WindowWithItsGridComesBeforeTheWelcome) {
    TempFolder folder;
    Outcome outcome = harness::runProgram(folder.path, harness::RunOptions());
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

TEST(Startup, MissingBackEndEndsWithStatusOne) {
    TempFolder folder;
    harness::RunOptions options;
    options.backEnd = harness::BackEnd::NONE;
    options.script = "set A1 = 1\n";
    Outcome outcome = harness::runProgram(folder.path, options);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.leftBehind, 0) << "processes left behind";
    EXPECT_EQ(outcome.exitStatus, 1);
#ifndef _WIN32
    // It does not wait for a back end that never comes (a generous bound for a busy machine).
    EXPECT_LT(outcome.seconds, 10);
#endif
    // One line, naming the command it could not start, why, and what the user must do.
    std::vector<std::string> lines = test_helpers::splitLines(outcome.standardError);
    ASSERT_EQ(lines.size(), 1u) << outcome.standardError;
    EXPECT_EQ(outcome.standardError.back(), '\n');
    for (const char* part : {"java -jar pym.jar cellvane", "\"java\" was not found on the search",
                             "needs Java 17 or later, with its \"java\" command on the search path"})
        EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
    EXPECT_EQ(outcome.transcript, "");
}

// Whatever the program is called, its name reaches the real back end as the name and never as
// an option of the back end's own, such as those of the tools in its jar: the session runs.
TEST(Startup, AnyNameStartsTheRealBackEndAndItsSession) {
    if (!harness::fileExists(harness::backEndJar()))
        GTEST_SKIP() << "the back end is not built";
    for (const char* name : {"--list-requests", "--screenshot", "-jar", "--", "-Dpym.x=1"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        harness::RunOptions options;
        options.backEnd = harness::BackEnd::REAL;
        options.argv0 = name;
        options.script = "set A1 = 2\nget A1\n";
        Outcome outcome = harness::runProgram(folder.path, options);
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
        EXPECT_NE(harness::replyTo(outcome.transcript, "get A1").find("   A1 = 2\n"),
                  std::string::npos)
            << outcome.transcript;
    }
}

// The back end's process ended from outside while the program waits for a typed line: the
// held script answers the first typed line and never the second.
TEST(Startup, BackEndKilledMidSessionEndsWithItsLineAndStatusOne) {
    TempFolder folder;
    harness::RunOptions options;
    options.script = "set A1 = 1\n@hold\n";
    harness::ProgramRun run(folder.path, options);
    run.start();
    auto typedLineRequests = [&] {
        int count = 0;
        for (const std::string& line : run.requests())
            count += line == "PYMConsole.getLine()" ? 1 : 0;
        return count;
    };
    test_helpers::waitUntil(
        [&] { return typedLineRequests() >= 2 && run.scriptedBackEndId() >= 0; },
        harness::RUN_TIMEOUT_SECONDS);
    ASSERT_EQ(typedLineRequests(), 2);
    run.killScriptedBackEnd();
    ASSERT_TRUE(run.waitForExit(harness::RUN_TIMEOUT_SECONDS));
    EXPECT_EQ(run.exitStatus(), 1);
    EXPECT_EQ(run.standardError(), "The graphics back end has ended (its reply pipe is closed)\n");
    EXPECT_EQ(run.transcript(), WELCOME + PROMPT + "set A1 = 1\n" + PROMPT);
}

#ifdef CELLVANE_MESSAGE_BOX_FILE
// Run against the Windows build whose message box is a stand-in that records each box in a
// file: every way the program fails ends with the failure's one line on standard error and
// the same text in one top-most error box captioned "Error!"; a run that ends well shows none.
TEST(Startup, EveryFatalErrorReachesTheMessageBox) {
    const unsigned BOX_STYLE = 0x00000010 | 0x00040000;  // error icon, top-most, one OK button
    struct Case {
        const char* name;
        harness::BackEnd backEnd;
        const char* script;
        int status;
    } cases[] = {
        {"no back end", harness::BackEnd::NONE, "", 1},
        {"back end ends in a command", harness::BackEnd::SCRIPTED,
         "@on GTimer.pause:2 @die\nset A1 = 1\nset A2 = A1 + 1\n", 1},
        {"error outside every command", harness::BackEnd::SCRIPTED,
         "@answer GLabel.getGLabelSize nonsense\n", 1},
        {"window closed", harness::BackEnd::SCRIPTED, "set A1 = 1\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        harness::RunOptions options;
        options.backEnd = c.backEnd;
        options.script = c.script;
        Outcome outcome = harness::runProgram(folder.path, options);
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.exitStatus, c.status);
        std::string box = test_helpers::readFile(folder.path / CELLVANE_MESSAGE_BOX_FILE);
        if (c.status == 0) {
            EXPECT_EQ(outcome.standardError, "");
            EXPECT_EQ(box, "") << "no box";
            continue;
        }
        ASSERT_EQ(test_helpers::splitLines(outcome.standardError).size(), 1u)
            << outcome.standardError;
        EXPECT_EQ(box, "Error!\n" + outcome.standardError + std::to_string(BOX_STYLE) + "\n");
    }
}
#endif

}  // namespace
