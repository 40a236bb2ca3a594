#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/backend/terminal_pane.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

// The program on a real terminal (the pane and its helpers: terminal_pane.h).

namespace {

using namespace terminal_pane;
using test_helpers::readFile;
using test_helpers::splitLines;

TEST(TerminalSession, GridAndConsoleShareTheScreenAndTypedLinesAreEdited) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    test_helpers::TempFolder folder;
    std::string dir = makeRunFolder(folder);
    Pane pane(runOnce(dir), 130, 45);
    // The empty grid is shown within a moment of the welcome text.
    ASSERT_TRUE(pane.waitFor(gridShown)) << pane.last;
    EXPECT_TRUE(pane.alternateScreen());
    std::vector<size_t> letterAt;
    ASSERT_EQ(columnLetters(pane.last, &letterAt).substr(0, 3), "ABC") << pane.last;
    EXPECT_EQ(trimmed(gridRow(pane.last, 1)), "1");

    pane.enter("set B2 = 42");
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return gridRow(s, 2).find("42") != std::string::npos;
    })) << pane.last;
    // Right-aligned: the value ends at B's right edge, halfway between the letters of B and C.
    size_t end = gridRow(pane.last, 2).find("42") + 2;
    size_t edge = (letterAt[1] + letterAt[2]) / 2;
    EXPECT_LE(end, edge + 1) << pane.last;
    EXPECT_GE(end + 1, edge) << pane.last;

    // A text too long for its cell keeps the program's ellipsis, within A.
    pane.enter("set A3 = \"a long text here\"");
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return gridRow(s, 3).find("\u2026") != std::string::npos;
    })) << pane.last;
    std::string row3 = gridRow(pane.last, 3);
    EXPECT_EQ(row3.substr(0, 10), " 3 a long ") << pane.last;
    EXPECT_EQ(row3.substr(row3.size() - 3), "\u2026");

    // Left puts the 7 before the 1; Left, Left, Right put the 8 before the 3.
    pane.type("set C4 = 1");
    pane.keys("Left");
    pane.type("7");
    pane.keys("Enter");
    pane.type("set D5 = 3");
    pane.keys("Left Left Right");
    pane.type("8");
    pane.keys("Enter");
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return gridRow(s, 5).find("83") != std::string::npos;
    })) << pane.last;
    EXPECT_NE(gridRow(pane.last, 4).find("71"), std::string::npos) << pane.last;
    // Up brings the last line back to be edited.
    pane.keys("Up BSpace BSpace");
    pane.type("99");
    pane.keys("Enter");
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return gridRow(s, 5).find("99") != std::string::npos;
    })) << pane.last;

    // The console keeps the typed lines and what the commands printed, below the grid.
    pane.enter("get D5");
    ASSERT_TRUE(pane.waitForText("Cells that directly depend on D5: [none]")) << pane.last;
    const char* session[] = {"Enter command: set D5 = 83", "Enter command: set D5 = 99",
                             "Enter command: get D5", "   D5 = 99",
                             "Cells that D5 directly depends on: [none]"};
    for (const char* shown : session) {
        EXPECT_NE(pane.last.find(shown), std::string::npos) << shown << "\n" << pane.last;
    }

    // Once the session is over, the main screen holds its lines, as a line program leaves them.
    pane.enter("quit");
    ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.last;
    EXPECT_FALSE(pane.alternateScreen());
    std::string normal = pane.last;
    EXPECT_NE(normal.find("Welcome to Cellvane."), std::string::npos) << normal;
    for (const char* shown : session) {
        EXPECT_NE(normal.find(shown), std::string::npos) << shown << "\n" << normal;
    }
    EXPECT_NE(normal.find("Enter command: quit\nThanks for using Cellvane."), std::string::npos)
        << normal;
    EXPECT_EQ(normal.find("scroll the picture"), std::string::npos) << "no picture left";
}

TEST(TerminalSession, AWideTerminalShowsTheWholeGridAndScrollingKeepsItsHeaders) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    test_helpers::TempFolder folder;
    std::string dir = makeRunFolder(folder);
    Pane pane(runOnce(dir), 140, 47);
    // The prompt can show before the picture's next refresh has drawn the last column letters.
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return gridShown(s) && columnLetters(s).size() == 12;
    })) << pane.last;
    // All twelve columns, all 35 rows and the console at once.
    EXPECT_EQ(columnLetters(pane.last), "ABCDEFGHIJKL") << pane.last;
    EXPECT_TRUE(inView(pane.last, 35)) << pane.last;
    EXPECT_NE(hintLine(pane.last).find("rows 1-35, columns A-L"), std::string::npos) << pane.last;

    // A value of ten characters shows in full, in its own column, beside a full neighbour.
    pane.enter("set K1 = \"abcdefghij\"");
    pane.enter("set L1 = \"0123456789\"");
    pane.enter("set L35 = 99");
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return gridRow(s, 1).find("0123456789") != std::string::npos &&
               gridRow(s, 35).find("99") != std::string::npos;
    })) << pane.last;
    std::vector<size_t> letterAt;
    columnLetters(pane.last, &letterAt);
    std::string row1 = gridRow(pane.last, 1);
    size_t k = row1.find("abcdefghij");
    size_t l = row1.find("0123456789");
    ASSERT_NE(k, std::string::npos) << pane.last;
    EXPECT_GT(l, k + 10) << "a blank between the two";
    EXPECT_LT(k, letterAt[10]) << "K's value under K";
    EXPECT_GT(l + 10, letterAt[11]) << "L's value under L";

    // Smaller: the picture scrolls by the keys, and the column letters and row numbers stay.
    pane.resize(100, 30);
    ASSERT_TRUE(pane.waitFor([](const std::string& s) { return hintRow(s) == 19; })) << pane.last;
    EXPECT_NE(hintLine(pane.last).find("rows 1-18, columns A-"), std::string::npos) << pane.last;
    EXPECT_TRUE(inView(pane.last, 18)) << pane.last;
    // A page is what the picture area holds less one row: rows 1-18, then 18-35.
    pane.keys("PgDn");
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return hintLine(s).find("rows 18-35") != std::string::npos;
    })) << pane.last;
    std::vector<std::string> lines = splitLines(pane.last);
    EXPECT_EQ(columnLetters(pane.last).substr(0, 2), "AB") << "column letters in view";
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(trimmed(lines[1]), "18") << "the first row below the letters\n" << pane.last;
    EXPECT_TRUE(inView(pane.last, 35)) << pane.last;
    EXPECT_FALSE(inView(pane.last, 17)) << pane.last;
    // Right: the last columns with the row numbers still at the left.
    pane.keys("M-Right");
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return hintLine(s).find("-L") != std::string::npos && columnLetters(s).back() == 'L';
    })) << pane.last;
    std::string letters = columnLetters(pane.last);
    EXPECT_EQ(letters.find('A'), std::string::npos) << pane.last;
    // The row number at the left of L's value.
    std::string row35 = gridRow(pane.last, 35);
    EXPECT_EQ(trimmed(row35).substr(0, 3), "35 ") << pane.last;
    EXPECT_NE(row35.find("99"), std::string::npos) << pane.last;
    EXPECT_NE(hintLine(pane.last).find("rows 18-35, columns " + letters.substr(0, 1) + "-L"),
              std::string::npos)
        << pane.last;
    // Up again: row 1, with L's value, under the column letters.
    pane.keys("PgUp");
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return gridRow(s, 1).find("0123456789") != std::string::npos;
    })) << pane.last;
    EXPECT_NE(hintLine(pane.last).find("rows 1-18"), std::string::npos) << pane.last;
    pane.enter("quit");
    ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.last;
}

TEST(TerminalSession, TheConsoleGetsTheRowsThePictureLeaves) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    test_helpers::TempFolder folder;
    std::string dir = makeRunFolder(folder);
    Pane pane(runOnce(dir), 140, 60);
    ASSERT_TRUE(pane.waitFor(gridShown)) << pane.last;
    struct Case {
        int rows;
        int hint;  // the hint's screen row, from 0: the picture's rows above it
    };
    // The whole grid is 36 rows; the console gets what is left, at least 10 rows.
    const Case cases[] = {{60, 36}, {47, 36}, {46, 35}, {30, 19}, {60, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        pane.resize(140, c.rows);
        // The console is the scrolling region below the hint.
        std::string region = std::to_string(c.hint + 1) + " " + std::to_string(c.rows - 1);
        EXPECT_TRUE(pane.waitFor([&](const std::string& s) {
            return hintRow(s) == c.hint && pane.query("#{pane_height}") == std::to_string(c.rows) &&
                   pane.query("#{scroll_region_upper} #{scroll_region_lower}") == region;
        })) << pane.query("#{scroll_region_upper} #{scroll_region_lower}")
            << "\n"
            << pane.last;
    }
    pane.enter("quit");
    ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.last;
}

TEST(TerminalSession, BelowTheSmallestSizeTheConsoleIsALineConsoleUntilTheTerminalGrows) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    test_helpers::TempFolder folder;
    std::string dir = makeRunFolder(folder);
    // Started too small: line editing only.
    Pane pane(runOnce(dir), 30, 12);
    ASSERT_TRUE(pane.waitForText("Enter command:")) << pane.last;
    EXPECT_FALSE(pane.alternateScreen());
    pane.enter("set A1 = 5");
    ASSERT_TRUE(pane.waitForText("set A1 = 5\nEnter command:")) << pane.last;
    // Larger: the picture comes, with what the session has done.
    pane.resize(140, 47);
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return gridRow(s, 1).find('5') != std::string::npos && inView(s, 35);
    })) << pane.last;
    EXPECT_TRUE(pane.alternateScreen());
    EXPECT_NE(pane.last.find("Enter command: set A1 = 5"), std::string::npos) << pane.last;
    // Too small again: the main screen, with the session's lines, and typing goes on there.
    pane.resize(30, 12);
    ASSERT_TRUE(pane.waitFor([&](const std::string&) { return !pane.alternateScreen(); }));
    pane.enter("get A1");
    ASSERT_TRUE(pane.waitForText("A1 = 5")) << pane.last;
    EXPECT_EQ(pane.last.find("scroll the picture"), std::string::npos) << pane.last;
    pane.resize(140, 47);
    ASSERT_TRUE(pane.waitFor([](const std::string& s) { return gridShown(s); })) << pane.last;
    EXPECT_NE(pane.last.find("   A1 = 5"), std::string::npos) << "the console's lines";
    pane.enter("set A2 = 6");
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return gridRow(s, 2).find('6') != std::string::npos;
    })) << pane.last;
    pane.enter("quit");
    ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.last;
    // Each line once on the main screen, though the session left the picture twice.
    std::string normal = pane.last;
    EXPECT_NE(normal.find("Enter command: set A2 = 6"), std::string::npos) << normal;
    size_t first = normal.find("Enter command: get A1");
    EXPECT_NE(first, std::string::npos) << normal;
    EXPECT_EQ(normal.find("Enter command: get A1", first + 1), std::string::npos) << normal;
}

TEST(TerminalSession, EveryEndingGivesTheTerminalBackAsItWas) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    enum class Ending { KEYS, KILL_PROGRAM, KILL_BACK_END, KILL_BACK_END_KEYS_UNREAD };
    struct Case {
        const char* name;
        int columns;
        int rows;
        Ending ending;
        const char* keys;
        const char* status;
    };
    const Case cases[] = {
        {"Ctrl-D on an empty line", 130, 45, Ending::KEYS, "C-d", "exit status 0"},
        {"Ctrl-C", 130, 45, Ending::KEYS, "C-c", "exit status 0"},
        // Too small for the picture: the plain line console, with its editing.
        {"Ctrl-D, small terminal", 50, 12, Ending::KEYS, "C-d", "exit status 0"},
        // The back end gives the terminal back at once, and takes no key typed after.
        {"the program killed", 130, 45, Ending::KILL_PROGRAM, "", "exit status 137"},
        // The program puts the terminal back itself, and says why it ends.
        {"the back end killed", 130, 45, Ending::KILL_BACK_END, "", "exit status 1"},
        {"the back end killed, small terminal", 50, 12, Ending::KILL_BACK_END, "", "exit status 1"},
        // Keys typed for the session that the back end never read do not reach the shell.
        {"the back end killed, keys unread", 130, 45, Ending::KILL_BACK_END_KEYS_UNREAD, "",
         "exit status 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_helpers::TempFolder folder;
        std::string dir = makeRunFolder(folder);
        Pane pane(runOnce(dir), c.columns, c.rows);
        bool picture = c.rows > 14;
        if (picture) {
            ASSERT_TRUE(pane.waitFor(gridShown)) << pane.last;
        } else {
            ASSERT_TRUE(pane.waitForText("Enter command:")) << pane.last;
        }
        EXPECT_EQ(pane.alternateScreen(), picture);
        pid_t program = childOf(pane.shellPid());
        ASSERT_GT(program, 0);
        pid_t backEnd = childOf(program);
        ASSERT_GT(backEnd, 0);
        pane.enter("set A1 = 12");
        // The line taken in (the next prompt below it), not only typed: a key not yet read
        // when the session ends is not the session's.
        ASSERT_TRUE(pane.waitForText("Enter command: set A1 = 12\nEnter command:")) << pane.last;
        auto backEndGone = [&] {
            char state = processState(backEnd);
            return state == '?' || state == 'Z';
        };
        switch (c.ending) {
            case Ending::KEYS:
                pane.keys(c.keys);
                break;
            case Ending::KILL_PROGRAM:
                kill(program, SIGKILL);
                // Typed as soon as the program is gone: a back end still reading the terminal
                // would take it. The line's end only once the back end has given the terminal
                // back: nothing makes the shell, which goes on at once, wait for that.
                ASSERT_TRUE(waitUntil([&] {
                    char state = processState(program);
                    return state == '?' || state == 'Z';
                }));
                pane.type("after");
                ASSERT_TRUE(waitUntil(backEndGone)) << "the back end ends";
                pane.keys("C-j");
                break;
            case Ending::KILL_BACK_END:
                kill(backEnd, SIGKILL);
                break;
            case Ending::KILL_BACK_END_KEYS_UNREAD:
                kill(backEnd, SIGSTOP);
                ASSERT_TRUE(waitUntil([&] { return processState(backEnd) == 'T'; }));
                pane.type("get A1");
                pane.keys("Enter");
                kill(backEnd, SIGKILL);
                break;
        }
        if (c.ending != Ending::KILL_PROGRAM) {
            // The shell's own line; a killed program's shell may write it before the back end
            // has left its screen, so only its file is sure to have it.
            ASSERT_TRUE(pane.waitForText(c.status)) << pane.last;
            pane.type("after");
            pane.keys("C-j");
        }
        ASSERT_TRUE(waitUntil(backEndGone)) << "the back end ends";
        ASSERT_TRUE(pane.waitForText("typed [after]")) << pane.last;
        EXPECT_EQ(readFile(dir + "/status.txt"), std::string(c.status) + "\n");
        expectTerminalGivenBack(pane, dir, c.rows);
        // The session's lines stay on the main screen, and the shell's lines start on lines
        // of their own.
        bool backEndKilled =
            c.ending == Ending::KILL_BACK_END || c.ending == Ending::KILL_BACK_END_KEYS_UNREAD;
        if (!backEndKilled || !picture) {
            EXPECT_NE(pane.last.find("Enter command: set A1 = 12"), std::string::npos) << pane.last;
        }
        for (const std::string& line : splitLines(pane.last)) {
            if (line.find("exit status") != std::string::npos && c.ending != Ending::KILL_PROGRAM) {
                EXPECT_EQ(line, c.status);
            }
        }
        if (backEndKilled) {
            bool said = false;
            for (const std::string& line : splitLines(pane.last)) {
                said = said || line.rfind("The graphics back end has ended", 0) == 0;
            }
            EXPECT_TRUE(said) << "the program's message on a line of its own\n" << pane.last;
        }
    }
}

TEST(TerminalSession, TextFromASheetFileCannotDriveTheTerminal) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    test_helpers::TempFolder folder;
    std::string dir = makeRunFolder(folder);
    // A title change, red text, a C1 control as UTF-8 and as a lone byte, DEL.
    test_helpers::writeFile(dir + "/spreadsheets/trap.txt",
                            "A1 = \"\033]2;PWNED\007\033[31mRED\"\n"
                            "A2 = \"c1 \xc2\x9b"
                            "2J lone \x9b"
                            "2J del \x7f"
                            "end\"\n");
    Pane pane(runOnce(dir), 140, 47);
    ASSERT_TRUE(pane.waitFor(gridShown)) << pane.last;
    std::string title = pane.query("#{pane_title}");
    pane.enter("load trap.txt");
    pane.enter("get A1");
    ASSERT_TRUE(pane.waitForText("Cells that directly depend on A1")) << pane.last;
    EXPECT_NE(pane.last.find("\\033]2;PWNED\\007\\033[31mRED"), std::string::npos) << pane.last;
    pane.enter("get A2");
    ASSERT_TRUE(pane.waitForText("Cells that directly depend on A2")) << pane.last;
    EXPECT_NE(pane.last.find("c1 \\302\\2332J lone \\2332J del \\177end"), std::string::npos)
        << pane.last;
    EXPECT_EQ(pane.query("#{pane_title}"), title);
    std::string styled = pane.styledScreen();
    EXPECT_EQ(styled.find("[31m"), std::string::npos) << "nothing in red";
    EXPECT_EQ(styled.find(";31m"), std::string::npos) << "nothing in red";
    EXPECT_EQ(pane.query("#{alternate_on} #{scroll_region_lower}"), "1 46") << "screen kept";
    pane.enter("quit");
    ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.last;
    // Nor once the session's lines are on the main screen.
    EXPECT_NE(pane.last.find("\\033]2;PWNED\\007\\033[31mRED"), std::string::npos) << pane.last;
    EXPECT_EQ(pane.query("#{pane_title}"), title);
}

TEST(TerminalSession, ATypedLineReachesTheProgramExactlyAsTyped) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    test_helpers::TempFolder folder;
    std::string dir = makeRunFolder(folder);
    Pane pane(runOnce(dir), 140, 47);
    ASSERT_TRUE(pane.waitFor(gridShown)) << pane.last;
    struct Case {
        const char* typed;
        const char* shown;  // what the console shows in answer
        // The typed line as the console shows it once ended, when that is not as typed.
        const char* ended = nullptr;
    };
    const Case cases[] = {
        // Backslashes are kept.
        {"set B1 = \"C:\\temp\\new\"", "   B1 = C:\\temp\\new\n"},
        // No history expansion: !! is two exclamation marks, not the last line.
        {"set B2 = \"wow!!\"", "   B2 = wow!!\n"},
        {"set B3 = \"!set\"", "   B3 = !set\n"},
        // An open quote, or a backslash at the end, still ends the line: the program says
        // what is wrong with it.
        {"set B4 = \"end\\\"", "TokenScanner found unterminated string\n"},
        {"set B5 = \"open", "TokenScanner found unterminated string\n"},
        // A direction override shows in the console's form once the line is ended, as the
        // program's answer shows it.
        {"set B6 = \"a\u202Eb\"", "   B6 = a\\342\\200\\256b\n",
         "set B6 = \"a\\342\\200\\256b\""},
    };
    pane.enter("set A1 = 5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        pane.enter("clear");
        pane.enter(c.typed);
        std::string cell = std::string(c.typed).substr(4, 2);
        pane.enter("get " + cell);
        ASSERT_TRUE(pane.waitForText("Cells that directly depend on " + cell)) << pane.last;
        EXPECT_NE(pane.last.find(std::string("Enter command: ") + (c.ended ? c.ended : c.typed) +
                                 "\n"),
                  std::string::npos)
            << pane.last;
        EXPECT_NE(pane.last.find(c.shown), std::string::npos) << pane.last;
    }
    pane.enter("quit");
    ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.last;
}

TEST(TerminalSession, CtrlZAndTheStopSignalSuspendTheSessionAndFgBringsItBack) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    test_helpers::TempFolder folder;
    std::string dir = makeRunFolder(folder);
    Pane pane(interactiveShell(dir), 140, 47);
    ASSERT_TRUE(pane.waitFor(shellPrompt)) << pane.last;
    pane.enter("./cellvane");
    ASSERT_TRUE(pane.waitFor(gridShown)) << pane.last;
    pid_t program = childOf(pane.shellPid());
    ASSERT_GT(program, 0);
    pid_t backEnd = childOf(program);
    ASSERT_GT(backEnd, 0);
    pane.enter("set A1 = 1");
    // Taken in (the next prompt below it), so that the suspension finds it in the session.
    ASSERT_TRUE(pane.waitForText("Enter command: set A1 = 1\nEnter command:")) << pane.last;

    // Ctrl-Z typed into the console, then the stop signal sent to the program.
    const std::function<void()> stops[] = {[&] { pane.keys("C-z"); },
                                           [&] { kill(program, SIGTSTP); }};
    int round = 1;
    for (const std::function<void()>& stop : stops) {
        SCOPED_TRACE(round);
        stop();
        ASSERT_TRUE(pane.waitForText("Stopped")) << pane.last;
        EXPECT_TRUE(waitUntil([&] {
            return processState(program) == 'T' && processState(backEnd) == 'T';
        })) << "the program and the back end are stopped";
        EXPECT_FALSE(pane.alternateScreen());
        EXPECT_NE(pane.last.find("Enter command: set A1 = " + std::to_string(round)),
                  std::string::npos)
            << "the session's lines on the main screen\n"
            << pane.last;
        // The shell has the terminal, in its own settings, and every key typed.
        pane.enter("stty -g > stopped.txt; echo typed at the shell");
        ASSERT_TRUE(pane.waitForText("\ntyped at the shell")) << pane.last;
        EXPECT_EQ(readFile(dir + "/stopped.txt"), readFile(dir + "/before.txt"));
        pane.enter("fg");
        ASSERT_TRUE(pane.waitFor([](const std::string& s) { return gridShown(s); })) << pane.last;
        EXPECT_TRUE(pane.alternateScreen());
        EXPECT_NE(gridRow(pane.last, 1).find(std::to_string(round)), std::string::npos)
            << pane.last;
        round++;
        pane.enter("set A1 = " + std::to_string(round));
        ASSERT_TRUE(pane.waitFor([&](const std::string& s) {
            return gridRow(s, 1).find(std::to_string(round)) != std::string::npos;
        })) << "keys reach the console again\n"
            << pane.last;
    }
    pane.enter("quit");
    ASSERT_TRUE(waitUntil([&] { return processState(program) == '?'; }));
    ASSERT_TRUE(pane.waitFor(shellPrompt)) << pane.last;
    EXPECT_FALSE(pane.alternateScreen());
}

}  // namespace
