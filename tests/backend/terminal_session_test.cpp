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

#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

// The whole program on a real terminal: a headless tmux server runs it in a pane, keys are
// typed with send-keys and the screen is read with capture-pane.

namespace {

using test_helpers::readFile;
using test_helpers::splitLines;

const double WAIT_SECONDS = 60;  // a guard against a hang, not a measure of speed

bool tmuxAvailable() {
    return system("command -v tmux >/dev/null 2>&1") == 0;
}

std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::string output(const std::string& command) {
    std::string text;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return text;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) {
        text.append(buffer, n);
    }
    pclose(p);
    return text;
}

// The program's run in a pane: once it ends, the pane shows its exit status, waits for one
// typed line and shows it (so that a key the back end took would be missing), and keeps the
// terminal's settings from before and after.
std::string runOnce(const std::string& dir) {
    return "cd " + shellQuoted(dir) +
           " && unset DISPLAY JDK_JAVA_OPTIONS && stty -g > before.txt;"
           " ./cellvane; s=$?; echo \"exit status $s\"; echo \"exit status $s\" > status.txt;"
           " read -r typed; echo \"typed [$typed]\";"
           " stty -g > after.txt; exec sleep 600";
}

// An interactive shell with job control, in which the test types the commands.
std::string interactiveShell(const std::string& dir) {
    return "cd " + shellQuoted(dir) +
           " && unset DISPLAY JDK_JAVA_OPTIONS && stty -g > before.txt &&"
           " exec env PS1='$ ' bash --norc --noprofile -i";
}

// One tmux server of its own with one pane of the given size running the command.
class Pane {
  public:
    Pane(const std::string& command, int columns, int rows)
        : socket("cellvane-test-" + std::to_string(getpid()) + "-" + std::to_string(count++)) {
        run("new-session -d -s main -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
            " " + shellQuoted(command));
    }
    ~Pane() { run("kill-server"); }

    int run(const std::string& args) {
        return system(("tmux -L " + socket + " " + args + " >/dev/null 2>&1").c_str());
    }

    void keys(const std::string& keys) { run("send-keys -t main " + keys); }

    void type(const std::string& text) { run("send-keys -t main -l " + shellQuoted(text)); }

    // Types the line and Enter.
    void enter(const std::string& line) {
        type(line);
        keys("Enter");
    }

    void resize(int columns, int rows) {
        run("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }

    std::string screen() {
        return output("tmux -L " + socket + " capture-pane -p -t main 2>/dev/null");
    }

    // The screen with its colours and attributes as escape sequences.
    std::string styledScreen() {
        return output("tmux -L " + socket + " capture-pane -e -p -t main 2>/dev/null");
    }

    std::string query(const std::string& format) {
        std::string text =
            output("tmux -L " + socket + " display -p -t main " + shellQuoted(format));
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text;
    }

    bool alternateScreen() { return query("#{alternate_on}") == "1"; }

    // The shell that tmux started in the pane.
    pid_t shellPid() { return static_cast<pid_t>(std::stol("0" + query("#{pane_pid}"))); }

    // Waits until the screen satisfies the test; false (with the screen in last) on time-out.
    bool waitFor(const std::function<bool(const std::string&)>& test) {
        return test_helpers::waitUntil(
            [&] {
                last = screen();
                return test(last);
            },
            WAIT_SECONDS, 100);
    }

    bool waitForText(const std::string& text) {
        return waitFor([&](const std::string& s) { return s.find(text) != std::string::npos; });
    }

    std::string last;

  private:
    static int count;
    std::string socket;
};

int Pane::count = 0;

bool waitUntil(const std::function<bool()>& test) {
    return test_helpers::waitUntil(test, WAIT_SECONDS, 50);
}

// The only child of a process, or -1.
pid_t childOf(pid_t parent) {
    std::vector<pid_t> kids = harness::childrenOf(parent);
    return kids.size() == 1 ? kids[0] : -1;
}

// The process's state letter (R, S, T for stopped, Z), or '?' when it is gone.
char processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// The screen line that starts with the row number, as the grid shows it (the number
// right-aligned in the row header); "" when no line does.
std::string gridRow(const std::string& screen, int row) {
    std::string number = std::to_string(row);
    for (const std::string& line : splitLines(screen)) {
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || start > 2) {
            continue;
        }
        size_t end = start + number.size();
        // The screen's lines come without their trailing blanks.
        if (line.compare(start, number.size(), number) == 0 &&
            (line.size() == end || line[end] == ' ')) {
            return line;
        }
    }
    return "";
}

// Whether the row's number is on the screen, at the start of a line.
bool inView(const std::string& screen, int row) {
    return !gridRow(screen, row).empty();
}

// The text without blanks at its ends.
std::string trimmed(const std::string& s) {
    size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? "" : s.substr(start, s.find_last_not_of(' ') + 1 - start);
}

// The line that holds the hint, or "" when the screen shows none.
std::string hintLine(const std::string& screen) {
    for (const std::string& line : splitLines(screen)) {
        if (line.find("scroll the picture") != std::string::npos) {
            return line;
        }
    }
    return "";
}

int hintRow(const std::string& screen) {
    std::vector<std::string> lines = splitLines(screen);
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].find("scroll the picture") != std::string::npos) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The column letters the top line shows, in order ("ABC"), and each one's position.
std::string columnLetters(const std::string& screen, std::vector<size_t>* positions = nullptr) {
    std::vector<std::string> lines = splitLines(screen);
    std::string letters;
    if (lines.empty()) {
        return letters;
    }
    for (size_t i = 0; i < lines[0].size(); i++) {
        char c = lines[0][i];
        if (c != ' ') {
            letters += c;
            if (positions != nullptr) {
                positions->push_back(i);
            }
        }
    }
    return letters;
}

// The folder made a run folder as `make run` makes it: the program and the archive side by side.
std::string makeRunFolder(const test_helpers::TempFolder& folder) {
    std::string dir = folder.path.string();
    mkdir((dir + "/spreadsheets").c_str(), 0755);
    if (symlink(harness::programPath().c_str(), (dir + "/cellvane").c_str()) != 0 ||
        symlink(harness::backEndJar().c_str(), (dir + "/pym.jar").c_str()) != 0) {
        ADD_FAILURE() << "cannot link the program into " << dir;
    }
    return dir;
}

// The empty grid is on the screen, with the console's prompt.
bool gridShown(const std::string& s) {
    return s.find("Enter command:") != std::string::npos && inView(s, 29);
}

// The interactive shell waits for a command: its prompt is the screen's last line.
bool shellPrompt(const std::string& s) {
    std::vector<std::string> lines = splitLines(s);
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return !lines.empty() && lines.back() == "$";
}

// The terminal is as a shell expects it: the main screen, no scroll region, the cursor shown,
// the cursor keys in their normal mode, and the settings from before (once after.txt is there).
void expectTerminalGivenBack(Pane& pane, const std::string& dir, int rows) {
    EXPECT_FALSE(pane.alternateScreen());
    EXPECT_EQ(pane.query("#{scroll_region_upper} #{scroll_region_lower}"),
              "0 " + std::to_string(rows - 1));
    EXPECT_EQ(pane.query("#{cursor_flag}"), "1");
    EXPECT_EQ(pane.query("#{keypad_cursor_flag}"), "0");
    std::string after;
    waitUntil([&] { return !(after = readFile(dir + "/after.txt")).empty(); });
    EXPECT_EQ(after, readFile(dir + "/before.txt")) << "terminal settings";
}

#define SKIP_WITHOUT_TERMINAL_TOOLS()                                                \
    if (!tmuxAvailable()) {                                                          \
        GTEST_SKIP() << "tmux is not installed (Debian: tmux), so no real terminal"; \
    }                                                                                \
    if (access(harness::programPath().c_str(), X_OK) != 0) {                         \
        GTEST_SKIP() << "the program is not built: " << harness::programPath();      \
    }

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
        })) << pane.query("#{scroll_region_upper} #{scroll_region_lower}") << "\n"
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
    enum class Ending { KEYS, KILL_PROGRAM, KILL_BACK_END };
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
        {"the back end killed, small terminal", 50, 12, Ending::KILL_BACK_END, "",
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
        ASSERT_TRUE(pane.waitForText("Enter command: set A1 = 12")) << pane.last;
        switch (c.ending) {
            case Ending::KEYS:
                pane.keys(c.keys);
                break;
            case Ending::KILL_PROGRAM:
                kill(program, SIGKILL);
                // Typed as soon as the program is gone: a back end still reading the terminal
                // would take it.
                ASSERT_TRUE(waitUntil([&] {
                    char state = processState(program);
                    return state == '?' || state == 'Z';
                }));
                pane.type("after");
                pane.keys("C-j");
                break;
            case Ending::KILL_BACK_END:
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
        ASSERT_TRUE(waitUntil([&] {
            char state = processState(backEnd);
            return state == '?' || state == 'Z';
        })) << "the back end ends";
        ASSERT_TRUE(pane.waitForText("typed [after]")) << pane.last;
        EXPECT_EQ(readFile(dir + "/status.txt"), std::string(c.status) + "\n");
        expectTerminalGivenBack(pane, dir, c.rows);
        // The session's lines stay on the main screen, and the shell's lines start on lines
        // of their own.
        if (c.ending != Ending::KILL_BACK_END || !picture) {
            EXPECT_NE(pane.last.find("Enter command: set A1 = 12"), std::string::npos)
                << pane.last;
        }
        for (const std::string& line : splitLines(pane.last)) {
            if (line.find("exit status") != std::string::npos && c.ending != Ending::KILL_PROGRAM) {
                EXPECT_EQ(line, c.status);
            }
        }
        if (c.ending == Ending::KILL_BACK_END) {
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
                            "A2 = \"c1 \xc2\x9b" "2J lone \x9b" "2J del \x7f" "end\"\n");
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
    };
    pane.enter("set A1 = 5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        pane.enter("clear");
        pane.enter(c.typed);
        std::string cell = std::string(c.typed).substr(4, 2);
        pane.enter("get " + cell);
        ASSERT_TRUE(pane.waitForText("Cells that directly depend on " + cell)) << pane.last;
        EXPECT_NE(pane.last.find(std::string("Enter command: ") + c.typed + "\n"),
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
    ASSERT_TRUE(pane.waitForText("Enter command: set A1 = 1")) << pane.last;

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
        ASSERT_TRUE(pane.waitFor([](const std::string& s) { return gridShown(s); }))
            << pane.last;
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
