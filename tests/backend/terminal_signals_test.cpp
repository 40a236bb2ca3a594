#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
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

// A process the test started, known by its id and its start time, so that an id the system
// has given to another process since is not taken for it.
struct Process {
    pid_t pid = -1;
    std::string started;

    static std::string startTime(pid_t pid) {
        std::string stat = processStat(pid);
        size_t close = stat.rfind(')');
        if (close == std::string::npos) {
            return "";
        }
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        // After the name: the state is the first field, the start time the twentieth.
        for (int i = 0; i < 20 && fields >> field; i++) {
        }
        return field;
    }

    static Process of(pid_t pid) {
        Process p;
        p.pid = pid;
        p.started = pid > 0 ? startTime(pid) : "";
        return p;
    }

    // The state letter (T for stopped), or '?' once it has gone.
    char state() const {
        return pid > 0 && !started.empty() && startTime(pid) == started ? processState(pid) : '?';
    }

    bool gone() const {
        char s = state();
        return s == '?' || s == 'Z';
    }

    // Ends the process if a failed case left it (a stopped back end stays for ever).
    void endIfLeft() const {
        if (!gone()) {
            kill(pid, SIGKILL);
        }
    }
};

// The program started from the pane's interactive shell, its picture shown, and one command
// typed.
struct Started {
    Process program;
    Process backEnd;
};

Started startFromTheShell(Pane& pane) {
    Started s;
    EXPECT_TRUE(pane.waitFor(shellPrompt)) << pane.last;
    pane.enter("./cellvane");
    EXPECT_TRUE(pane.waitFor([](const std::string& screen) {
        return screen.find("Enter command:") != std::string::npos && hintRow(screen) >= 0;
    })) << pane.last;
    pid_t program = childOf(pane.shellPid());
    s.program = Process::of(program);
    s.backEnd = Process::of(program > 0 ? childOf(program) : -1);
    pane.enter("set A1 = 1");
    // Taken in (the next prompt below it), not only typed.
    EXPECT_TRUE(pane.waitForText("Enter command: set A1 = 1\nEnter command:")) << pane.last;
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
        {"kill -9 of the program", [](Pane&, const Started& s) { kill(s.program.pid, SIGKILL); },
         true},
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
            ASSERT_GT(s.backEnd.pid, 0);
            pane.keys("C-z");
            ASSERT_TRUE(pane.waitForText("Stopped")) << pane.last;
            ASSERT_TRUE(waitUntil([&] {
                return s.program.state() == 'T' && s.backEnd.state() == 'T';
            })) << "the session is stopped";
            c.end(pane, s);
            EXPECT_TRUE(waitUntil([&] { return s.program.gone() && s.backEnd.gone(); }))
                << "the program is " << s.program.state() << ", the back end " << s.backEnd.state();
            if (c.shellStays) {
                // The shell has the terminal, in its own settings, and every key typed.
                pane.enter("stty -g > after.txt; echo the shell answers");
                EXPECT_TRUE(pane.waitForText("\nthe shell answers")) << pane.last;
                EXPECT_EQ(readFile(dir + "/after.txt"), readFile(dir + "/before.txt"));
                EXPECT_FALSE(pane.alternateScreen());
            }
        }
        s.backEnd.endIfLeft();
        s.program.endIfLeft();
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
        Process backEnd = Process::of(childOf(program));
        pane.enter("set A1 = 12");
        // The line taken (the cell shows it), not only typed.
        ASSERT_TRUE(pane.waitFor([](const std::string& screen) {
            return gridRow(screen, 1).find("12") != std::string::npos;
        })) << pane.last;
        kill(program, sig);
        std::string status = "exit status " + std::to_string(128 + sig);
        ASSERT_TRUE(pane.waitForText(status)) << pane.last;
        EXPECT_EQ(readFile(dir + "/right_after.txt"), readFile(dir + "/before.txt"))
            << "the settings the moment the program has ended";
        // The shell's line is on the main screen, below the session's lines.
        EXPECT_TRUE(waitUntil([&] { return backEnd.gone(); }));
        EXPECT_FALSE(pane.alternateScreen());
        EXPECT_EQ(pane.query("#{cursor_flag} #{keypad_cursor_flag}"), "1 0");
        std::string screen = pane.screen();
        size_t session = screen.find("Enter command: set A1 = 12");
        size_t shell = screen.find(status);
        EXPECT_NE(session, std::string::npos) << screen;
        EXPECT_NE(shell, std::string::npos) << screen;
        EXPECT_LT(session, shell) << screen;
        backEnd.endIfLeft();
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
    EXPECT_TRUE(waitUntil([&] { return s.backEnd.gone(); }));
    s.backEnd.endIfLeft();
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
