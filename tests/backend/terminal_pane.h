#pragma once

// The whole program on a real terminal: a headless tmux server runs it in a pane, keys are
// typed with send-keys and the screen is read with capture-pane. Shared by the tests that run
// the program on a terminal.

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

namespace terminal_pane {

using test_helpers::readFile;
using test_helpers::splitLines;

inline const double WAIT_SECONDS = 60;  // a guard against a hang, not a measure of speed

inline bool tmuxAvailable() {
    return system("command -v tmux >/dev/null 2>&1") == 0;
}

inline std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

inline std::string output(const std::string& command) {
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
inline std::string runOnce(const std::string& dir) {
    return "cd " + shellQuoted(dir) +
           " && unset DISPLAY JDK_JAVA_OPTIONS && stty -g > before.txt;"
           " ./cellvane; s=$?; echo \"exit status $s\"; echo \"exit status $s\" > status.txt;"
           " read -r typed; echo \"typed [$typed]\";"
           " stty -g > after.txt; exec sleep 600";
}

// An interactive shell with job control, in which the test types the commands.
inline std::string interactiveShell(const std::string& dir) {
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
    static inline int count = 0;
    std::string socket;
};

inline bool waitUntil(const std::function<bool()>& test) {
    return test_helpers::waitUntil(test, WAIT_SECONDS, 50);
}

// The only child of a process, or -1.
inline pid_t childOf(pid_t parent) {
    std::vector<pid_t> kids = harness::childrenOf(parent);
    return kids.size() == 1 ? kids[0] : -1;
}

// The process's line in /proc, or "" when it is gone (reading it fails once the process has
// ended after it was opened, which the stream reports by throwing).
inline std::string processStat(pid_t pid) {
    try {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return "";
    }
}

// The process's state letter (R, S, T for stopped, Z), or '?' when it is gone.
inline char processState(pid_t pid) {
    std::string stat = processStat(pid);
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// The screen line that starts with the row number, as the grid shows it (the number
// right-aligned in the row header); "" when no line does.
inline std::string gridRow(const std::string& screen, int row) {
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
inline bool inView(const std::string& screen, int row) {
    return !gridRow(screen, row).empty();
}

// The text without blanks at its ends.
inline std::string trimmed(const std::string& s) {
    size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? "" : s.substr(start, s.find_last_not_of(' ') + 1 - start);
}

// What the hint line starts with at every width: the picture's keys.
inline const std::string HINT_START = " PgUp PgDn ";

// The line that holds the hint, or "" when the screen shows none.
inline std::string hintLine(const std::string& screen) {
    for (const std::string& line : splitLines(screen)) {
        if (line.rfind(HINT_START, 0) == 0) {
            return line;
        }
    }
    return "";
}

inline int hintRow(const std::string& screen) {
    std::vector<std::string> lines = splitLines(screen);
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].rfind(HINT_START, 0) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The column letters the top line shows, in order ("ABC"), and each one's position.
inline std::string columnLetters(const std::string& screen,
                                 std::vector<size_t>* positions = nullptr) {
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
inline std::string makeRunFolder(const test_helpers::TempFolder& folder) {
    std::string dir = folder.path.string();
    mkdir((dir + "/spreadsheets").c_str(), 0755);
    if (symlink(harness::programPath().c_str(), (dir + "/cellvane").c_str()) != 0 ||
        symlink(harness::backEndJar().c_str(), (dir + "/pym.jar").c_str()) != 0) {
        ADD_FAILURE() << "cannot link the program into " << dir;
    }
    return dir;
}

// The empty grid is on the screen, with the console's prompt.
inline bool gridShown(const std::string& s) {
    return s.find("Enter command:") != std::string::npos && inView(s, 29);
}

// The interactive shell waits for a command: its prompt is the screen's last line.
inline bool shellPrompt(const std::string& s) {
    std::vector<std::string> lines = splitLines(s);
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return !lines.empty() && lines.back() == "$";
}

// The terminal is as a shell expects it: the main screen, no scroll region, the cursor shown,
// the cursor keys in their normal mode, and the settings from before (once after.txt is there).
inline void expectTerminalGivenBack(Pane& pane, const std::string& dir, int rows) {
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

}  // namespace terminal_pane
