#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/backend/terminal_pane.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

// The program on a real terminal when signals come: a suspended session ended from outside,
// a signal that ends the program, and resizes and continuation while a sheet loads (the pane
// and its helpers: terminal_pane.h).

namespace {

using namespace terminal_pane;
using test_helpers::readFile;
using test_helpers::splitLines;

bool gone(pid_t pid) {
    char state = processState(pid);
    return state == '?' || state == 'Z';
}

// Ends a process that a failed case left behind (a stopped back end stays for ever).
void endIfLeft(pid_t pid) {
    if (pid > 0 && !gone(pid)) {
        kill(pid, SIGKILL);
    }
}

// The program started from the pane's interactive shell, its picture shown, and one command
// typed; the program's and the back end's ids.
struct Started {
    pid_t program = -1;
    pid_t backEnd = -1;
};

Started startFromTheShell(Pane& pane) {
    Started s;
    EXPECT_TRUE(pane.waitFor(shellPrompt)) << pane.last;
    pane.enter("./cellvane");
    EXPECT_TRUE(pane.waitFor([](const std::string& screen) {
        return screen.find("Enter command:") != std::string::npos && hintRow(screen) >= 0;
    })) << pane.last;
    s.program = childOf(pane.shellPid());
    s.backEnd = s.program > 0 ? childOf(s.program) : -1;
    pane.enter("set A1 = 1");
    EXPECT_TRUE(pane.waitForText("Enter command: set A1 = 1")) << pane.last;
    return s;
}

TEST(TerminalSignals, ASuspendedSessionWhoseProgramGoesEnds) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    struct Case {
        const char* name;
        std::function<void(Pane&, const Started&)> end;
        bool shellStays;  // false: the shell ends too, and the pane with it
    };
    const Case cases[] = {
        // The shell sends the job the signal and then SIGCONT.
        {"kill %1", [](Pane& p, const Started&) { p.enter("kill %1"); }, true},
        {"kill -HUP %1", [](Pane& p, const Started&) { p.enter("kill -HUP %1"); }, true},
        // The system continues the job's group, which has lost its tie to the shell.
        {"kill -9 of the program", [](Pane&, const Started& s) { kill(s.program, SIGKILL); }, true},
        {"kill -INT %1, then fg",
         [](Pane& p, const Started&) {
             p.enter("kill -INT %1");
             p.enter("fg");
         },
         true},
        // The shell hangs up its jobs as it ends.
        {"exit twice",
         [](Pane& p, const Started&) {
             p.enter("exit");
             ASSERT_TRUE(p.waitForText("There are stopped jobs")) << p.last;
             p.enter("exit");
         },
         false},
        {"the terminal closed", [](Pane& p, const Started&) { p.run("kill-pane -t main"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_helpers::TempFolder folder;
        std::string dir = makeRunFolder(folder);
        Started s;
        {
            Pane pane(interactiveShell(dir), 140, 47);
            s = startFromTheShell(pane);
            ASSERT_GT(s.backEnd, 0);
            pane.keys("C-z");
            ASSERT_TRUE(pane.waitForText("Stopped")) << pane.last;
            ASSERT_TRUE(waitUntil([&] {
                return processState(s.program) == 'T' && processState(s.backEnd) == 'T';
            })) << "the session is stopped";
            c.end(pane, s);
            EXPECT_TRUE(waitUntil([&] { return gone(s.program) && gone(s.backEnd); }))
                << "the program is " << processState(s.program) << ", the back end "
                << processState(s.backEnd);
            if (c.shellStays) {
                // The shell has the terminal, in its own settings, and every key typed.
                pane.enter("stty -g > after.txt; echo the shell answers");
                EXPECT_TRUE(pane.waitForText("\nthe shell answers")) << pane.last;
                EXPECT_EQ(readFile(dir + "/after.txt"), readFile(dir + "/before.txt"));
                EXPECT_FALSE(pane.alternateScreen());
            }
        }
        endIfLeft(s.backEnd);
        endIfLeft(s.program);
    }
}

// The program's run in a pane; the terminal's settings are noted before it and the moment it
// has ended, before anything else runs.
std::string runNotingTheSettingsRightAfter(const std::string& dir) {
    return "cd " + shellQuoted(dir) +
           " && unset DISPLAY JDK_JAVA_OPTIONS && stty -g > before.txt;"
           " ./cellvane; s=$?; stty -g > right_after.txt; echo \"exit status $s\";"
           " exec sleep 600";
}

TEST(TerminalSignals, ASignalThatEndsTheProgramGivesTheTerminalBackFirst) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        test_helpers::TempFolder folder;
        std::string dir = makeRunFolder(folder);
        Pane pane(runNotingTheSettingsRightAfter(dir), 140, 47);
        ASSERT_TRUE(pane.waitFor(gridShown)) << pane.last;
        pid_t program = childOf(pane.shellPid());
        ASSERT_GT(program, 0);
        pid_t backEnd = childOf(program);
        pane.enter("set A1 = 12");
        ASSERT_TRUE(pane.waitForText("Enter command: set A1 = 12")) << pane.last;
        kill(program, sig);
        std::string status = "exit status " + std::to_string(128 + sig);
        ASSERT_TRUE(pane.waitForText(status)) << pane.last;
        EXPECT_EQ(readFile(dir + "/right_after.txt"), readFile(dir + "/before.txt"))
            << "the settings the moment the program has ended";
        // The shell's line is on the main screen, below the session's lines.
        EXPECT_TRUE(waitUntil([&] { return gone(backEnd); }));
        EXPECT_FALSE(pane.alternateScreen());
        EXPECT_EQ(pane.query("#{cursor_flag} #{keypad_cursor_flag}"), "1 0");
        std::string screen = pane.screen();
        size_t session = screen.find("Enter command: set A1 = 12");
        size_t shell = screen.find(status);
        EXPECT_NE(session, std::string::npos) << screen;
        EXPECT_NE(shell, std::string::npos) << screen;
        EXPECT_LT(session, shell) << screen;
        endIfLeft(backEnd);
    }
}

// A sheet of every cell, each with a number of four digits: loading it takes seconds, since
// every cell flashes as it is set.
void writeFullSheet(const std::string& dir) {
    std::string text;
    for (int row = 1; row <= 35; row++) {
        for (char column = 'A'; column <= 'L'; column++) {
            text += std::string(1, column) + std::to_string(row) + " = " +
                    std::to_string(row * 100 + (column - 'A' + 1)) + "\n";
        }
    }
    test_helpers::writeFile(dir + "/spreadsheets/full.txt", text);
}

// The screen's rows above the console: the picture and the hint.
std::string pictureRows(const std::string& screen) {
    std::vector<std::string> lines = splitLines(screen);
    int hint = hintRow(screen);
    std::string rows;
    for (int i = 0; i <= hint; i++) {
        rows += lines[i] + "\n";
    }
    return rows;
}

// Waits until the load typed before is done: the command typed after it is answered.
void awaitLoaded(Pane& pane) {
    pane.enter("get L35");
    ASSERT_TRUE(pane.waitForText("Cells that directly depend on L35")) << pane.last;
}

// The screen comes to show the picture expected; then the session is ended.
void expectPictureThenQuit(Pane& pane, const std::string& expected, const Started& s) {
    EXPECT_TRUE(pane.waitFor([&](const std::string& screen) {
        return hintRow(screen) >= 0 && pictureRows(screen) == expected;
    })) << "expected\n"
        << expected << "\nshown\n"
        << pane.last;
    pane.enter("quit");
    EXPECT_TRUE(waitUntil([&] { return gone(s.backEnd); }));
    endIfLeft(s.backEnd);
}

TEST(TerminalSignals, ResizesAndContinuationWhileASheetLoadsEndInTheRightPicture) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    const int columns = 120;
    const int rows = 40;
    // The picture of the loaded sheet at that size, from a session that had it all along.
    std::string expected;
    {
        test_helpers::TempFolder folder;
        std::string dir = makeRunFolder(folder);
        writeFullSheet(dir);
        Pane pane(interactiveShell(dir), columns, rows);
        startFromTheShell(pane);
        pane.enter("load full.txt");
        awaitLoaded(pane);
        // The last cell in view at that size, once the picture has it.
        ASSERT_TRUE(pane.waitFor([](const std::string& screen) {
            return gridRow(screen, 28).find("2810") != std::string::npos;
        })) << pane.last;
        expected = pictureRows(pane.last);
        pane.enter("quit");
    }

    // A storm of sizes while the sheet loads, ending at that size.
    {
        test_helpers::TempFolder folder;
        std::string dir = makeRunFolder(folder);
        writeFullSheet(dir);
        Pane pane(interactiveShell(dir), 100, 30);
        Started s = startFromTheShell(pane);
        pane.enter("load full.txt");
        for (int i = 0; i < 60; i++) {
            pane.resize(60 + i * 37 % 100, 20 + i * 13 % 30);
        }
        pane.resize(columns, rows);
        awaitLoaded(pane);
        expectPictureThenQuit(pane, expected, s);
    }

    // Suspended while the sheet loads, and continued: the picture comes back and the load
    // goes on.
    {
        test_helpers::TempFolder folder;
        std::string dir = makeRunFolder(folder);
        writeFullSheet(dir);
        Pane pane(interactiveShell(dir), columns, rows);
        Started s = startFromTheShell(pane);
        pane.enter("load full.txt");
        ASSERT_TRUE(pane.waitFor([](const std::string& screen) {
            return gridRow(screen, 3).find("301") != std::string::npos;
        })) << pane.last;
        pane.keys("C-z");
        ASSERT_TRUE(pane.waitForText("Stopped")) << pane.last;
        EXPECT_FALSE(pane.alternateScreen());
        pane.enter("fg");
        awaitLoaded(pane);
        EXPECT_TRUE(pane.alternateScreen());
        expectPictureThenQuit(pane, expected, s);
    }
}

}  // namespace
