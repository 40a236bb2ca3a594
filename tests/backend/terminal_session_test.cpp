#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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

const int WAIT_MS = 60000;  // a guard against a hang, not a measure of speed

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

// One tmux server of its own with one pane of the given size running the program in dir;
// when the program ends, the pane shows its exit status and the terminal settings are kept.
class Pane {
  public:
    Pane(const std::string& dir, int columns, int rows)
        : socket("cellvane-test-" + std::to_string(getpid()) + "-" + std::to_string(count++)) {
        std::string inner = "cd " + shellQuoted(dir) +
                            " && unset DISPLAY JDK_JAVA_OPTIONS && stty -g > before.txt;"
                            " ./cellvane; echo \"exit status $?\"; stty -g > after.txt;"
                            " exec sleep 600";
        run("new-session -d -s main -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
            " " + shellQuoted(inner));
    }
    ~Pane() { run("kill-server"); }

    int run(const std::string& args) {
        return system(("tmux -L " + socket + " " + args + " >/dev/null 2>&1").c_str());
    }

    void keys(const std::string& keys) { run("send-keys -t main " + keys); }

    void type(const std::string& text) { run("send-keys -t main -l " + shellQuoted(text)); }

    std::string screen() {
        return output("tmux -L " + socket + " capture-pane -p -t main 2>/dev/null");
    }

    std::string query(const std::string& format) {
        return output("tmux -L " + socket + " display -p -t main " + shellQuoted(format));
    }

    // Waits until the screen satisfies the test; false (with the screen in last) on time-out.
    bool waitFor(const std::function<bool(const std::string&)>& test) {
        for (int waited = 0; waited < WAIT_MS; waited += 100) {
            last = screen();
            if (test(last)) {
                return true;
            }
            usleep(100000);
        }
        return false;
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

// The screen line that starts with the row number, as the grid shows it.
std::string gridRow(const std::string& screen, int row) {
    std::string head = " " + std::to_string(row);
    for (const std::string& line : splitLines(screen)) {
        // The screen's lines come without their trailing blanks.
        if (line.compare(0, head.size(), head) == 0 &&
            (line.size() == head.size() || line[head.size()] == ' ')) {
            return line;
        }
    }
    return "";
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
    Pane pane(dir, 130, 45);
    // The empty grid is shown within a moment of the welcome text.
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return s.find("Enter command:") != std::string::npos && gridRow(s, 29) == " 29";
    })) << pane.last;
    EXPECT_EQ(pane.query("#{alternate_on}"), "1\n");
    std::vector<std::string> first = splitLines(pane.last);
    ASSERT_FALSE(first.empty());
    // Column letters at the middle of their 96-pixel columns, 7 pixels to a character.
    EXPECT_EQ(first[0].substr(0, 24), "          A            B") << pane.last;
    EXPECT_EQ(gridRow(pane.last, 1), " 1");
    EXPECT_EQ(gridRow(pane.last, 29), " 29");

    pane.type("set B2 = 42");
    pane.keys("Enter");
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return gridRow(s, 2).find("42") != std::string::npos;
    })) << pane.last;
    // Right-aligned: the value ends in the last column of B, before C's first.
    EXPECT_EQ(gridRow(pane.last, 2).find("42"), 28u) << pane.last;

    pane.type("set A3 = \"a long text here\"");
    pane.keys("Enter");
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return gridRow(s, 3).find("a long text \u2026") != std::string::npos;
    })) << pane.last;
    EXPECT_EQ(gridRow(pane.last, 3), " 3 a long text \u2026") << "shortened within A";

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
    pane.type("get D5");
    pane.keys("Enter");
    ASSERT_TRUE(pane.waitForText("Cells that directly depend on D5: [none]")) << pane.last;
    for (const char* shown : {"Enter command: set D5 = 83", "Enter command: set D5 = 99",
                              "   D5 = 99", "Cells that D5 directly depends on: [none]"}) {
        EXPECT_NE(pane.last.find(shown), std::string::npos) << shown << "\n" << pane.last;
    }

    pane.type("quit");
    pane.keys("Enter");
    ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.last;
    EXPECT_EQ(pane.query("#{alternate_on}"), "0\n");
    EXPECT_EQ(pane.last.find("Enter command"), std::string::npos) << "main screen back";
}

TEST(TerminalSession, EveryEndingGivesTheTerminalBackAsItWas) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    struct Case {
        const char* name;
        int columns;
        int rows;
        const char* keys;
    };
    const Case cases[] = {
        {"Ctrl-D on an empty line", 130, 45, "C-d"},
        {"Ctrl-C", 130, 45, "C-c"},
        // Too small for the picture: the plain line console, with its editing.
        {"Ctrl-D, small terminal", 50, 12, "C-d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_helpers::TempFolder folder;
        std::string dir = makeRunFolder(folder);
        Pane pane(dir, c.columns, c.rows);
        ASSERT_TRUE(pane.waitForText("Enter command:")) << pane.last;
        bool picture = c.rows > 14;
        EXPECT_EQ(pane.query("#{alternate_on}"), picture ? "1\n" : "0\n");
        pane.keys(c.keys);
        ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.last;
        EXPECT_EQ(pane.query("#{alternate_on}"), "0\n");
        std::string after;
        for (int i = 0; i < 100 && after.empty(); i++) {
            usleep(100000);
            after = readFile(dir + "/after.txt");
        }
        EXPECT_EQ(after, readFile(dir + "/before.txt")) << "terminal settings";
        // The shell's next line starts on a line of its own.
        for (const std::string& line : splitLines(pane.last)) {
            if (line.find("exit status") != std::string::npos) {
                EXPECT_EQ(line, "exit status 0");
            }
        }
    }
}

}  // namespace
