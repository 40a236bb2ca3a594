#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/backend/png_picture.h"
#include "tests/backend/screen_grab.h"
#include "tests/backend/window_close.h"
#include "tests/support/child_process.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

// The program in real windows on a virtual X server: a command typed into the console window
// shows its value in the grid window. Skipped where no X server can be started.

namespace {

using test_helpers::readFile;

// Waits until the condition holds, checking every 100 ms (each check may start a tool on the
// display); false when it does not within the time.
template <typename Condition>
bool waitFor(Condition condition, double seconds) {
    return test_helpers::waitUntil(condition, seconds, 100);
}

bool onPath(const std::string& tool) {
    std::string command = "command -v " + tool + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

// Whether the Java found on PATH can show windows (a headless-only runtime lacks the X
// toolkit library).
bool javaHasWindows() {
    return system(
               "lib=\"$(dirname \"$(dirname \"$(readlink -f \"$(command -v java)\")\")\")/lib\"; "
               "test -f \"$lib/libawt_xawt.so\"") == 0;
}

// Runs a shell command on the display and returns what it printed.
std::string onDisplay(const std::string& display, const std::string& command) {
    std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    std::string out;
    FILE* f = popen(full.c_str(), "r");
    if (f == nullptr) {
        return out;
    }
    char buf[256];
    while (fgets(buf, sizeof buf, f) != nullptr) {
        out += buf;
    }
    pclose(f);
    return out;
}

// The process id written in an X server's lock file, or -1.
pid_t lockOwner(const std::string& lock) {
    std::istringstream text(readFile(lock));
    long pid = -1;
    text >> pid;
    return static_cast<pid_t>(pid);
}

// An X server of its own, on the first free display number from 140 on, with a screen of the
// given size ("WIDTHxHEIGHT").
class VirtualScreen {
  public:
    bool start(const std::string& size = "1600x1000") {
        for (int n = 140; n < 180; n++) {
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0) {
                continue;
            }
            display = ":" + std::to_string(n);
            // Without -noreset the server starts afresh (its key map compiled again) whenever
            // its last client leaves, which each of the test's own short-lived tools (xdotool,
            // xwininfo) is until the program's back end connects: every look for the windows
            // then costs a reset, ten times the look itself, and the back end's connection
            // waits behind them.
            server = std::make_unique<ChildProcess>(std::vector<std::string>{
                "Xvfb", display, "-screen", "0", size + "x24", "-nolisten", "tcp", "-noreset"});
            // Ours once the lock names our server: another test may race for the same number.
            if (waitFor(
                    [&] {
                        return access(socket.c_str(), F_OK) == 0 &&
                               lockOwner(lock) == server->processId();
                    },
                    5)) {
                return true;
            }
            server.reset();
        }
        return false;
    }

    std::string display;

  private:
    std::unique_ptr<ChildProcess> server;
};

// The first shown window whose title is exactly the name, or the empty text.
std::string findWindow(const std::string& display, const std::string& title) {
    std::istringstream ids(
        onDisplay(display, "xdotool search --onlyvisible --name '" + title + "'"));
    std::string id;
    while (ids >> id) {
        std::string name = onDisplay(display, "xdotool getwindowname " + id);
        if (name == title + "\n") {
            return id;
        }
    }
    return "";
}

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where the window is on the screen and how large.
bool windowBox(const std::string& display, const std::string& id, Box& box) {
    std::string geometry = onDisplay(display, "xdotool getwindowgeometry --shell " + id);
    size_t px = geometry.find("X=");
    size_t py = geometry.find("Y=");
    size_t pw = geometry.find("WIDTH=");
    size_t ph = geometry.find("HEIGHT=");
    if (px == std::string::npos || py == std::string::npos || pw == std::string::npos ||
        ph == std::string::npos) {
        return false;
    }
    box.x = std::stoi(geometry.substr(px + 2));
    box.y = std::stoi(geometry.substr(py + 2));
    box.width = std::stoi(geometry.substr(pw + 6));
    box.height = std::stoi(geometry.substr(ph + 7));
    return true;
}

bool windowPosition(const std::string& display, const std::string& id, int& x, int& y) {
    Box box;
    if (!windowBox(display, id, box)) {
        return false;
    }
    x = box.x;
    y = box.y;
    return true;
}

// Whether the window has the keyboard: it or one of its children (the toolkit gives the focus
// to a child window of the frame).
bool hasFocus(const std::string& display, const std::string& id) {
    std::istringstream focusText(onDisplay(display, "xdotool getwindowfocus"));
    unsigned long focus = 0;
    if (!(focusText >> focus)) {
        return false;
    }
    if (std::to_string(focus) == id) {
        return true;
    }
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx ", focus);
    return onDisplay(display, "xwininfo -children -id " + id).find(hex) != std::string::npos;
}

// Why the desktop tests cannot run here, or the empty text when they can.
std::string desktopMissing() {
    if (!onPath("Xvfb") || !onPath("xdotool") || !onPath("xwininfo")) {
        return "Xvfb, xdotool and xwininfo are needed";
    }
    if (!javaHasWindows()) {
        return "the Java runtime on PATH has no X toolkit (headless only)";
    }
    return "";
}

// The whole screen: read directly where this build can, else written by the back end's
// screenshot tool (a Java start each time) and loaded.
PngPicture screenOf(const std::string& display, const std::string& folder) {
    PngPicture picture;
    if (grabScreen(display, picture)) {
        return picture;
    }
    std::string shot = folder + "/screen.png";
    onDisplay(display, "java -cp '" + harness::backEndJar() + "' pym.Screenshot '" + shot + "'");
    picture.load(shot);
    return picture;
}

bool isDark(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) < 330;
}

// Whether any pixel of the area [x0, x1) x [y0, y1) is dark; false where it leaves the picture.
bool anyDark(const PngPicture& p, int x0, int y0, int x1, int y1) {
    if (x0 < 0 || y0 < 0 || x1 > p.width || y1 > p.height) {
        return false;
    }
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            if (isDark(p.at(x, y))) {
                return true;
            }
        }
    }
    return false;
}

// The pixel, or white where the point lies outside the picture.
uint32_t pixelAt(const PngPicture& p, int x, int y) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
        return 0xFFFFFFu;
    }
    return p.at(x, y);
}

// How long anything on the screen may take to show before the test counts it as hung: a
// guard, not a measure (a loaded machine starts Java slowly).
const double SHOW_SECONDS = 60;

// The program started on the screen in a folder of its own, with its two windows found; the
// back end's virtual machine gets the options given.
struct ProgramOnScreen {
    explicit ProgramOnScreen(const std::string& display, const std::string& javaOptions = "")
        : display(display) {
        std::filesystem::create_directory(dir / "spreadsheets");
        harness::RunOptions options;
        options.backEnd = harness::BackEnd::REAL;
        options.headless = false;
        options.javaOptions = javaOptions;
        options.env = {{"DISPLAY", display}};
        program = std::make_unique<harness::ProgramRun>(dir.path, options);
        program->start();
        // Until both show, or the program has ended without them.
        waitFor(
            [&] {
                console = findWindow(display, "Cellvane console");
                grid = findWindow(display, "Cellvane");
                return (!console.empty() && !grid.empty()) || program->waitForExit(0);
            },
            SHOW_SECONDS);
    }

    // What is on the screen and what became of the program, for a failure's message.
    std::string state() {
        std::string windows = onDisplay(display, "xwininfo -root -tree | grep '\"'");
        bool ended = program->waitForExit(0);
        return "windows:\n" + windows + "program " +
               (ended ? "ended with status " + std::to_string(program->exitStatus())
                      : std::string("still running")) +
               "\nits standard error:\n" + program->standardError();
    }

    // Clicks into the console and waits until it has the keyboard.
    bool focusConsole() {
        Box c;
        if (!windowBox(display, console, c)) {
            return false;
        }
        onDisplay(display, "xdotool mousemove " + std::to_string(c.x + 100) + " " +
                               std::to_string(c.y + 100) + " click 1");
        return waitFor([&] { return hasFocus(display, console); }, SHOW_SECONDS);
    }

    // Types the text into the window that has the keyboard and ends the line.
    void typeLine(const std::string& text) {
        onDisplay(display, "xdotool type --delay 20 '" + text + "'");
        onDisplay(display, "xdotool key Return");
    }

    // Whether the grid cell whose box (in the window's drawing area) is given shows dark text
    // at its right end, where values are drawn, within the time.
    bool cellShowsText(int boxX, int boxY) {
        Box g;
        if (!windowBox(display, grid, g)) {
            return false;
        }
        return waitFor(
            [&] {
                PngPicture picture = screenOf(display, dir.path.string());
                return anyDark(picture, g.x + boxX + 66, g.y + boxY + 1, g.x + boxX + 94,
                               g.y + boxY + 14);
            },
            SHOW_SECONDS);
    }

    // Types quit into the console and waits for the program's end and the back end's, whose
    // transcript it gives.
    std::string quit() {
        EXPECT_TRUE(hasFocus(display, console) || focusConsole());
        typeLine("quit");
        EXPECT_TRUE(program->waitForExit(SHOW_SECONDS)) << "the program did not end";
        EXPECT_EQ(program->exitStatus(), 0);
        EXPECT_EQ(program->waitForBackEnd(SHOW_SECONDS), 0);
        return program->transcript();
    }

    std::string display;
    test_helpers::TempFolder dir;
    std::unique_ptr<harness::ProgramRun> program;
    std::string console;  // window ids
    std::string grid;
};

// Starts an X server of its own with a screen of the size given and the program on it, its
// back end with the Java options given, or says why the test cannot run.
#define START_ON_SCREEN_SIZED(screen, on, size, javaOptions)                           \
    std::string missing = desktopMissing();                                            \
    if (!missing.empty()) {                                                            \
        GTEST_SKIP() << missing;                                                       \
    }                                                                                  \
    VirtualScreen screen;                                                              \
    if (!screen.start(size)) {                                                         \
        GTEST_SKIP() << "no X server could be started";                                \
    }                                                                                  \
    ProgramOnScreen on(screen.display, javaOptions);                                   \
    ASSERT_FALSE(on.console.empty()) << "no console window titled after the program\n" \
                                     << on.state();                                    \
    ASSERT_FALSE(on.grid.empty()) << "no grid window\n" << on.state()

#define START_ON_SCREEN(screen, on) START_ON_SCREEN_SIZED(screen, on, "1600x1000", "")

TEST(Desktop, CommandTypedIntoTheConsoleShowsInTheGrid) {
    START_ON_SCREEN(screen, on);
    Box grid;
    Box console;
    ASSERT_TRUE(windowBox(screen.display, on.grid, grid));
    ASSERT_TRUE(windowBox(screen.display, on.console, console));
    // Both in view: the console does not start inside the grid window.
    EXPECT_TRUE(console.x >= grid.x + 1174 || console.y >= grid.y + 540)
        << console.x << "," << console.y;

    ASSERT_TRUE(on.focusConsole()) << "the console did not get the keyboard";
    on.typeLine("set C2 = 123");
    // C2 is the box (214, 30, 96, 15) of the drawing area.
    EXPECT_TRUE(on.cellShowsText(214, 30)) << "no value drawn in C2";
    std::string transcript = on.quit();
    EXPECT_NE(transcript.find("Enter command: set C2 = 123\n"), std::string::npos) << transcript;
}

// The program's own lines fit across the console, each on one line of it: help's longest line
// (73 characters) too.
TEST(Desktop, ConsoleShowsEachOfHelpsLinesOnOneLine) {
    if (!canGrabScreens()) {
        GTEST_SKIP() << "the X client library is needed to read the screen (Debian: libx11-dev)";
    }
    START_ON_SCREEN(screen, on);
    ASSERT_TRUE(on.focusConsole()) << "the console did not get the keyboard";
    on.typeLine("help");
    // Once A1's value shows, the lines before it are in the console.
    on.typeLine("set A1 = 1");
    ASSERT_TRUE(on.cellShowsText(22, 15)) << "no value drawn in A1";

    const std::vector<std::string> shown = {
        "Welcome to Cellvane.  Type \"help\" for list of commands.",
        "",
        "Enter command: help",
        "help                  Print this menu of commands",
        "load <filename>       Read named file into spreadsheet",
        "save <filename>       Save current spreadsheet to named file",
        "set <cell> = <value>  Set cell to value. Value can be \"string\" or formula",
        "get <cell>            Print contents of cell",
        "clear                 Clears the spreadsheet",
        "quit                  Quit the program",
        "",
        "Enter command: set A1 = 1",
        "Enter command: ",
    };
    int written = 0;
    for (const std::string& line : shown) {
        written += line.empty() ? 0 : 1;
    }
    // The console's lines of text, told apart by the blank pixel rows between them; the
    // window's edges, its text's margins and its scroll bar are left out.
    Box c;
    ASSERT_TRUE(windowBox(screen.display, on.console, c));
    PngPicture picture = screenOf(screen.display, on.dir.path.string());
    int lines = 0;
    bool inLine = false;
    for (int y = c.y + 3; y < c.y + c.height - 3; y++) {
        bool ink = anyDark(picture, c.x + 3, y, c.x + c.width - 24, y + 1);
        lines += ink && !inLine ? 1 : 0;
        inLine = ink;
    }
    EXPECT_EQ(lines, written) << "console of " << c.width << " pixels";

    std::string transcript = on.quit();
    std::string expected;
    for (const std::string& line : shown) {
        expected += line + (line == "Enter command: " ? "" : "\n");
    }
    EXPECT_EQ(transcript.substr(0, expected.size()), expected);
}

// Each typed line, edited with the keys (as xdotool names them), reaches the program as the
// terminal's line editor would have left it.
TEST(Desktop, ConsoleEditsTheTypedLineWithTheTerminalsKeys) {
    START_ON_SCREEN(screen, on);
    // Each step types a text, at a typist's pace or all at once, or presses keys, as xdotool
    // names them.
    struct Step {
        const char* action;  // "type", "burst" or "key"
        const char* what;
    };
    struct Case {
        std::vector<Step> steps;
        const char* line;  // what the program reads
    };
    const Case cases[] = {
        {{{"type", "set C1 = 50"}, {"key", "Return"}}, "set C1 = 50"},
        // The earlier line back, its last word cut, a new one typed.
        {{{"key", "Up ctrl+w"}, {"type", "7"}, {"key", "Return"}}, "set C1 = 7"},
        {{{"type", "garbage"}, {"key", "ctrl+u"}, {"type", "set A2 = 5"}, {"key", "Return"}},
         "set A2 = 5"},
        {{{"type", "A3 = 6"},
          {"key", "ctrl+a"},
          {"type", "set "},
          {"key", "ctrl+e"},
          {"type", " + 1"},
          {"key", "Return"}},
         "set A3 = 6 + 1"},
        {{{"type", "set A4 = 2 junk"}, {"key", "Left Left Left Left Left ctrl+k Return"}},
         "set A4 = 2"},
        // A word is letters, digits and the shell's word characters such as parentheses, and
        // what lies between the caret and the word goes with it.
        {{{"type", "set A5 = sum(A1:A3)"}, {"key", "ctrl+w"}, {"type", "A2)"}, {"key", "Return"}},
         "set A5 = sum(A1:A2)"},
        {{{"type", "set A6 = 1 +  "}, {"key", "ctrl+w"}, {"type", "2"}, {"key", "Return"}},
         "set A6 = 2"},
        // Back through the lines typed, and forward again.
        {{{"key", "Up Up Down Return"}}, "set A6 = 2"},
        // Two lines typed at once: what follows a line end goes to the next line.
        {{{"burst", "set B1 = 1\nset B2 = 2\n"}}, "set B1 = 1"},
        {{}, "set B2 = 2"},
    };
    ASSERT_TRUE(on.focusConsole()) << "the console did not get the keyboard";
    for (const Case& c : cases) {
        for (const Step& step : c.steps) {
            std::string action = step.action;
            std::string command = action == "key" ? std::string("key ") + step.what
                                  : action == "burst"
                                      ? std::string("type --delay 0 '") + step.what + "'"
                                      : std::string("type --delay 20 '") + step.what + "'";
            onDisplay(screen.display, "xdotool " + command);
        }
    }
    std::string transcript = on.quit();
    size_t at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        size_t found = transcript.find(std::string("Enter command: ") + c.line + "\n", at);
        EXPECT_NE(found, std::string::npos) << transcript.substr(at);
        if (found != std::string::npos) {
            at = found + 1;
        }
    }
}

// Nothing can be typed once the console is gone, so closing it ends the session as closing
// the last window does, whether the grid is still open or was closed before.
TEST(Desktop, ClosingTheConsoleEndsTheSession) {
    std::string missing = desktopMissing();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    if (!canAskWindowsToClose()) {
        GTEST_SKIP() << "the X client library is needed to close windows (Debian: libx11-dev)";
    }
    VirtualScreen screen;
    if (!screen.start()) {
        GTEST_SKIP() << "no X server could be started";
    }
    for (bool gridFirst : {false, true}) {
        SCOPED_TRACE(gridFirst ? "grid closed first" : "grid still open");
        ProgramOnScreen on(screen.display);
        ASSERT_FALSE(on.console.empty()) << "no console window\n" << on.state();
        ASSERT_FALSE(on.grid.empty()) << "no grid window\n" << on.state();
        if (gridFirst) {
            ASSERT_TRUE(askWindowToClose(screen.display, on.grid));
            ASSERT_TRUE(waitFor([&] { return findWindow(screen.display, "Cellvane").empty(); },
                                SHOW_SECONDS))
                << "the grid window did not close";
        }
        ASSERT_TRUE(askWindowToClose(screen.display, on.console));
        ASSERT_TRUE(on.program->waitForExit(SHOW_SECONDS)) << "the program did not end";
        EXPECT_EQ(on.program->exitStatus(), 0) << on.program->standardError();
    }
}

// The pixels of the area [x0, x1) x [y0, y1), row by row (white where it leaves the picture).
std::vector<uint32_t> pixelsOf(const PngPicture& p, int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> out;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            out.push_back(pixelAt(p, x, y));
        }
    }
    return out;
}

// A grid window made smaller than its picture gets scroll bars, and the whole picture can be
// brought into view: the wheel moves it up, the horizontal bar to the left. The column letters
// and the row numbers stay in view meanwhile, each band following the scroll along itself.
TEST(Desktop, GridWindowSmallerThanItsPictureScrollsUnderItsHeaders) {
    if (!canGrabScreens()) {
        GTEST_SKIP() << "the X client library is needed to read the screen (Debian: libx11-dev)";
    }
    START_ON_SCREEN(screen, on);
    Box g;
    ASSERT_TRUE(windowBox(screen.display, on.grid, g));
    // As large as its picture, with no bars.
    EXPECT_EQ(g.width, 1174);
    EXPECT_EQ(g.height, 540);
    // A value in the last row, to be found once the rows have scrolled.
    ASSERT_TRUE(on.focusConsole()) << "the console did not get the keyboard";
    on.typeLine("set A35 = 9");
    ASSERT_TRUE(on.cellShowsText(22, 525)) << "no value drawn in A35";

    onDisplay(screen.display, "xdotool windowsize " + on.grid + " 600 300");
    ASSERT_TRUE(waitFor(
        [&] { return windowBox(screen.display, on.grid, g) && g.width == 600 && g.height == 300; },
        SHOW_SECONDS));
    auto shot = [&] { return screenOf(screen.display, on.dir.path.string()); };
    // Points inside the grey header boxes: the column letters' band along the top and the row
    // numbers' band down the left (rows are 15 pixels, and so is every step of a scroll); and
    // the bands' text: the letters of columns A to E, the numbers of the rows in view.
    const uint32_t HEADER = 0xCCCCCCu;
    auto topBand = [&](const PngPicture& p) { return pixelAt(p, g.x + 25, g.y + 7); };
    auto leftBand = [&](const PngPicture& p) { return pixelAt(p, g.x + 1, g.y + 97); };
    auto letters = [&](const PngPicture& p) {
        return pixelsOf(p, g.x + 23, g.y + 1, g.x + 500, g.y + 14);
    };
    auto numbers = [&](const PngPicture& p) {
        return pixelsOf(p, g.x + 1, g.y + 16, g.x + 21, g.y + 270);
    };
    // Column A's values, below the letters.
    auto valuesInColumnA = [&](const PngPicture& p) {
        return anyDark(p, g.x + 88, g.y + 16, g.x + 116, g.y + 280);
    };
    PngPicture before = shot();
    ASSERT_EQ(topBand(before), HEADER);
    ASSERT_EQ(leftBand(before), HEADER);
    ASSERT_FALSE(valuesInColumnA(before));

    onDisplay(screen.display, "xdotool mousemove " + std::to_string(g.x + 300) + " " +
                                  std::to_string(g.y + 150) + " click --repeat 20 5");
    PngPicture down;
    EXPECT_TRUE(waitFor([&] { return valuesInColumnA(down = shot()); }, SHOW_SECONDS))
        << "the wheel did not bring the last row into view";
    EXPECT_EQ(topBand(down), HEADER) << "the column letters scrolled away";
    EXPECT_EQ(letters(down), letters(before)) << "the column letters moved";
    EXPECT_NE(numbers(down), numbers(before)) << "the row numbers did not follow the rows";
    EXPECT_EQ(leftBand(down), HEADER) << "the picture moved sideways";

    // A click on the horizontal bar's track, near its right end: a page to the right.
    onDisplay(screen.display, "xdotool mousemove " + std::to_string(g.x + 550) + " " +
                                  std::to_string(g.y + 300 - 8) + " click 1");
    PngPicture right;
    EXPECT_TRUE(waitFor([&] { return letters(right = shot()) != letters(down); }, SHOW_SECONDS))
        << "the horizontal bar did not bring the right columns into view";
    EXPECT_EQ(leftBand(right), HEADER) << "the row numbers scrolled away";
    EXPECT_EQ(numbers(right), numbers(down)) << "the row numbers moved";
    EXPECT_EQ(topBand(right), HEADER) << "the column letters scrolled away";
    on.quit();
}

// On screens smaller than the grid's picture both windows open inside the screen and apart,
// the grid window no larger than the screen allows (with scroll bars), the console usable.
TEST(Desktop, BothWindowsFitASmallScreenApart) {
    for (std::string size : {"1024x768", "800x600"}) {
        SCOPED_TRACE(size);
        START_ON_SCREEN_SIZED(screen, on, size, "");
        const int width = std::stoi(size);
        const int height = std::stoi(size.substr(size.find('x') + 1));
        Box g;
        Box c;
        ASSERT_TRUE(windowBox(screen.display, on.grid, g));
        ASSERT_TRUE(windowBox(screen.display, on.console, c));
        for (const Box& b : {g, c}) {
            EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.width <= width && b.y + b.height <= height)
                << b.x << "," << b.y << " " << b.width << "x" << b.height;
        }
        bool apart = c.x >= g.x + g.width || c.y >= g.y + g.height || g.x >= c.x + c.width ||
                     g.y >= c.y + c.height;
        EXPECT_TRUE(apart) << "grid " << g.x << "," << g.y << " " << g.width << "x" << g.height
                           << ", console " << c.x << "," << c.y << " " << c.width << "x"
                           << c.height;
        EXPECT_EQ(g.width, width) << "the grid window is not as wide as the screen allows";

        ASSERT_TRUE(on.focusConsole()) << "the console did not get the keyboard";
        on.typeLine("set B3 = 1");
        EXPECT_TRUE(on.cellShowsText(118, 45)) << "no value drawn in B3";
        on.quit();
    }
}

// A command typed while the grid window has the keyboard reaches the console's typed line,
// and the console comes to the front with the keyboard.
TEST(Desktop, KeysTypedIntoTheGridGoToTheConsolesLine) {
    START_ON_SCREEN(screen, on);
    Box g;
    ASSERT_TRUE(windowBox(screen.display, on.grid, g));
    onDisplay(screen.display, "xdotool mousemove " + std::to_string(g.x + 300) + " " +
                                  std::to_string(g.y + 200) + " click 1");
    ASSERT_TRUE(waitFor([&] { return hasFocus(screen.display, on.grid); }, SHOW_SECONDS))
        << "the grid window did not get the keyboard";
    on.typeLine("set B2 = 5");
    EXPECT_TRUE(on.cellShowsText(118, 30)) << "no value drawn in B2";
    EXPECT_TRUE(waitFor([&] { return hasFocus(screen.display, on.console); }, SHOW_SECONDS))
        << "the console did not take the keyboard";
    std::string transcript = on.quit();
    EXPECT_NE(transcript.find("Enter command: set B2 = 5\n"), std::string::npos) << transcript;
}

// Every flashed cell is on the screen when its pause begins: the back end records what the
// screen shows then, and each pause's picture has its cell in the flash colour.
TEST(Desktop, EveryFlashIsOnTheScreenForItsPause) {
    test_helpers::TempFolder shots("cellvane-pauses");
    START_ON_SCREEN_SIZED(screen, on, "1600x1000", "-Dpym.pauseshots=" + shots.path.string());
    // A1 to A10, each the one before plus one: ten sets that flash their cell, then one that
    // flashes all ten in turn.
    std::string lines = "set A1 = 1\n";
    for (int r = 2; r <= 10; r++) {
        lines += "set A" + std::to_string(r) + " = A" + std::to_string(r - 1) + " + 1\n";
    }
    lines += "set A1 = 2\n";
    ASSERT_TRUE(on.focusConsole()) << "the console did not get the keyboard";
    onDisplay(screen.display, "xdotool type --delay 0 '" + lines + "'");
    ASSERT_TRUE(on.cellShowsText(22, 15 + 9 * 15)) << "no value drawn in A10";
    on.quit();

    const uint32_t FLASH = 0x99FFFFu;
    int flashed = 0;
    std::string missed;
    for (int pause = 1; pause <= 20; pause++) {
        int row = pause <= 10 ? pause : pause - 10;
        PngPicture p;
        std::string file = (shots.path / ("pause-" + std::to_string(pause)) / "window-1.png");
        if (!p.load(file)) {
            missed += " " + std::to_string(pause) + " (no picture)";
            continue;
        }
        // The cell's inside: the flash fills it, but for the text drawn on it.
        int inFlash = 0;
        for (int y = 16 + (row - 1) * 15; y < 29 + (row - 1) * 15; y++) {
            for (int x = 23; x < 117; x++) {
                inFlash += pixelAt(p, x, y) == FLASH ? 1 : 0;
            }
        }
        if (inFlash > 94 * 13 / 2) {
            flashed++;
        } else {
            missed += " " + std::to_string(pause) + " (A" + std::to_string(row) + ")";
        }
    }
    EXPECT_EQ(flashed, 20) << "pauses without their flash on the screen:" << missed;
}

// Lines pasted into the console, the keys coming from another window: each line end ends a
// line, and a line is handed on no longer than a pipe hands it on (64 KiB), a paste of two
// million characters included. The checks are a Java program's, run on the virtual screen.
TEST(Desktop, PastedLinesAreHandedOnAsFromAPipe) {
    std::string missing = desktopMissing();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    VirtualScreen screen;
    if (!screen.start()) {
        GTEST_SKIP() << "no X server could be started";
    }
    ChildProcess::Options options;
    options.env = {{"DISPLAY", screen.display}};
    ChildProcess p({"java", "-ea", "-cp",
                    std::string(CELLVANE_CONSOLE_PASTE_TEST_JAR) + ":" + harness::backEndJar(),
                    "pym.console.ConsolePasteTest"},
                   options);
    int status = p.waitExit(static_cast<int>(SHOW_SECONDS * 1000));
    EXPECT_EQ(status, 0) << p.output();
}

TEST(Desktop, MouseKeyAndButtonEventsAreHeldUntilAsked) {
    if (!onPath("Xvfb") || !onPath("xdotool") || !onPath("xwininfo")) {
        GTEST_SKIP() << "Xvfb, xdotool and xwininfo are needed";
    }
    if (!javaHasWindows()) {
        GTEST_SKIP() << "the Java runtime on PATH has no X toolkit (headless only)";
    }
    VirtualScreen screen;
    if (!screen.start()) {
        GTEST_SKIP() << "no X server could be started";
    }
    ChildProcess::Options options;
    options.env = {{"DISPLAY", screen.display}};
    ChildProcess p({"java", "-jar", harness::backEndJar(), "events"}, options);
    p.send("GCompound.create(\"top\")");
    p.send("GWindow.create(\"w\", 200, 100, \"top\")");
    p.send("GWindow.setTitle(\"w\", \"Events\")");
    p.send("GButton.create(\"b\", \"Go\")");
    p.send("GInteractor.setActionCommand(\"b\", \"go!\")");
    p.send("GWindow.addToRegion(\"w\", \"b\", \"SOUTH\")");
    p.send("GWindow.getScreenWidth()");
    ASSERT_EQ(p.awaitResult(20000), "1600");

    // Found once it is shown: a click before that would land on nothing.
    std::string id;
    waitFor([&] { return !(id = findWindow(screen.display, "Events")).empty(); }, 10);
    ASSERT_FALSE(id.empty());
    int x = 0;
    int y = 0;
    ASSERT_TRUE(windowPosition(screen.display, id, x, y));
    onDisplay(screen.display, "xdotool mousemove " + std::to_string(x + 50) + " " +
                                  std::to_string(y + 40) + " click 1");
    EXPECT_TRUE(waitFor([&] { return hasFocus(screen.display, id); }, 10))
        << "the window did not get the keyboard";
    onDisplay(screen.display, "xdotool type a");
    // The button lies below the 100 pixels of the drawing area.
    onDisplay(screen.display, "xdotool mousemove " + std::to_string(x + 100) + " " +
                                  std::to_string(y + 112) + " click 1");
    // The back end waits a moment itself: no event may be written before it is asked for.
    std::vector<std::string> unasked;
    p.send("GTimer.pause(500)");
    EXPECT_EQ(p.awaitResult(20000, &unasked), "ok");
    EXPECT_EQ(unasked, std::vector<std::string>{}) << "sent before they were asked for";

    std::vector<std::string> events;
    p.send("GEvent.getNextEvent()");
    p.awaitResult(20000, &events);
    auto has = [&](const std::string& prefix) {
        for (const std::string& e : events) {
            if (e.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    };
    std::string all;
    for (const std::string& e : events) {
        all += e + "\n";
    }
    EXPECT_TRUE(has("mousePressed(\"w\", ")) << all;
    EXPECT_TRUE(has("mouseClicked(\"w\", ")) << all;
    EXPECT_NE(all.find(", 50, 40)"), std::string::npos) << all;  // drawing-area coordinates
    EXPECT_TRUE(has("keyTyped(\"w\", ")) << all;
    EXPECT_NE(all.find(", 97, "), std::string::npos) << all;  // the character a
    EXPECT_TRUE(has("actionPerformed(\"b\", \"go!\", ")) << all;
    p.send("GWindow.exitGraphics()");
    EXPECT_EQ(p.waitExit(20000), 0);
}

}  // namespace
