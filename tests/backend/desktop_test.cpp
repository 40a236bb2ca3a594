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
#include "tests/support/child_process.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"
#include "tests/backend/window_close.h"

// The program in real windows on a virtual X server: a command typed into the console window
// shows its value in the grid window. Skipped where no X server can be started.

namespace {

using test_helpers::readFile;

// Waits until the condition holds, checking every 100 ms; false when it does not within the time.
template <typename Condition>
bool waitFor(Condition condition, double seconds) {
    double deadline = harness::now() + seconds;
    while (!condition()) {
        if (harness::now() > deadline)
            return false;
        usleep(100000);
    }
    return true;
}

bool onPath(const std::string& tool) {
    std::string command = "command -v " + tool + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

// Whether the Java found on PATH can show windows (a headless-only runtime lacks the X
// toolkit library).
bool javaHasWindows() {
    return system("lib=\"$(dirname \"$(dirname \"$(readlink -f \"$(command -v java)\")\")\")/lib\"; "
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

// An X server of its own, on the first free display number from 140 on.
class VirtualScreen {
  public:
    bool start() {
        for (int n = 140; n < 180; n++) {
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0) {
                continue;
            }
            display = ":" + std::to_string(n);
            server = std::make_unique<ChildProcess>(std::vector<std::string>{
                "Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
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

bool windowPosition(const std::string& display, const std::string& id, int& x, int& y) {
    std::string geometry = onDisplay(display, "xdotool getwindowgeometry --shell " + id);
    size_t px = geometry.find("X=");
    size_t py = geometry.find("Y=");
    if (px == std::string::npos || py == std::string::npos) {
        return false;
    }
    x = std::stoi(geometry.substr(px + 2));
    y = std::stoi(geometry.substr(py + 2));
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

// The program started on the screen in a folder of its own, with its two windows found.
struct ProgramOnScreen {
    explicit ProgramOnScreen(const std::string& display) {
        std::filesystem::create_directory(dir / "spreadsheets");
        harness::RunOptions options;
        options.backEnd = harness::BackEnd::REAL;
        options.headless = false;
        options.env = {{"DISPLAY", display}};
        program = std::make_unique<harness::ProgramRun>(dir.path, options);
        program->start();
        waitFor(
            [&] {
                console = findWindow(display, "cellvane");
                grid = findWindow(display, "Cellvane");
                return !console.empty() && !grid.empty();
            },
            30);
    }

    test_helpers::TempFolder dir;
    std::unique_ptr<harness::ProgramRun> program;
    std::string console;  // window ids
    std::string grid;
};

TEST(Desktop, CommandTypedIntoTheConsoleShowsInTheGrid) {
    std::string missing = desktopMissing();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    VirtualScreen screen;
    if (!screen.start()) {
        GTEST_SKIP() << "no X server could be started";
    }
    ProgramOnScreen on(screen.display);
    ASSERT_TRUE(on.program != nullptr);
    ASSERT_FALSE(on.console.empty()) << "no console window titled with the program name";
    ASSERT_FALSE(on.grid.empty()) << "no grid window";
    const std::string& console = on.console;
    const std::string& grid = on.grid;
    harness::ProgramRun& program = *on.program;

    int gx = 0;
    int gy = 0;
    int cx = 0;
    int cy = 0;
    ASSERT_TRUE(windowPosition(screen.display, grid, gx, gy));
    ASSERT_TRUE(windowPosition(screen.display, console, cx, cy));
    // Both in view: the console does not start inside the grid window.
    EXPECT_TRUE(cx >= gx + 1174 || cy >= gy + 540) << cx << "," << cy;

    // Click into the console to give it the keyboard, then type a command.
    onDisplay(screen.display, "xdotool mousemove " + std::to_string(cx + 100) + " " +
                                  std::to_string(cy + 100) + " click 1");
    EXPECT_TRUE(waitFor([&] { return hasFocus(screen.display, console); }, 10))
        << "the console did not get the keyboard";
    onDisplay(screen.display, "xdotool type --delay 20 'set C2 = 123'");
    onDisplay(screen.display, "xdotool key Return");

    // C2 is the box (214, 30, 96, 15) of the drawing area; its text ends at its right end.
    std::string shot = (on.dir / "screen.png").string();
    bool shown = waitFor(
        [&] {
            onDisplay(screen.display, "java -jar '" + harness::backEndJar() + "' --screenshot '" +
                                          shot + "'");
            PngPicture picture;
            if (!picture.load(shot)) {
                return false;
            }
            for (int y = gy + 31; y < gy + 44; y++) {
                for (int x = gx + 280; x < gx + 308; x++) {
                    uint32_t p = picture.at(x, y);
                    if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 330) {
                        return true;
                    }
                }
            }
            return false;
        },
        30);
    EXPECT_TRUE(shown) << "no value drawn in C2";

    onDisplay(screen.display, "xdotool type --delay 20 'quit'");
    onDisplay(screen.display, "xdotool key Return");
    ASSERT_TRUE(program.waitForExit(30));
    EXPECT_EQ(program.exitStatus(), 0);
    // The back end writes the transcript as it ends.
    EXPECT_EQ(program.waitForBackEnd(30), 0);
    std::string transcript = program.transcript();
    EXPECT_NE(transcript.find("Enter command: set C2 = 123\n"), std::string::npos) << transcript;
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
        ASSERT_TRUE(on.program != nullptr);
        ASSERT_FALSE(on.console.empty()) << "no console window";
        ASSERT_FALSE(on.grid.empty()) << "no grid window";
        if (gridFirst) {
            ASSERT_TRUE(askWindowToClose(screen.display, on.grid));
            ASSERT_TRUE(waitFor([&] { return findWindow(screen.display, "Cellvane").empty(); }, 10))
                << "the grid window did not close";
        }
        ASSERT_TRUE(askWindowToClose(screen.display, on.console));
        ASSERT_TRUE(on.program->waitForExit(30)) << "the program did not end";
        EXPECT_EQ(on.program->exitStatus(), 0);
    }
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
    EXPECT_NE(all.find(", 97, "), std::string::npos) << all;     // the character a
    EXPECT_TRUE(has("actionPerformed(\"b\", \"go!\", ")) << all;
    p.send("GWindow.exitGraphics()");
    EXPECT_EQ(p.waitExit(20000), 0);
}

}  // namespace
