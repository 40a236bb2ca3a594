#include <gtest/gtest.h>

#include <string>

#include "tests/backend/terminal_pane.h"
#include "tests/support/test_helpers.h"

// A flashed cell reaches the terminal before its pause waits (the pane and its helpers:
// terminal_pane.h).

namespace {

using namespace terminal_pane;
using test_helpers::readFile;

// The back end records, as each pause begins, the bytes it has written to the terminal since
// the pause before: each of a run of sets must have its cell's flash among them.
TEST(TerminalFlash, EveryFlashReachesTheTerminalBeforeItsPause) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    test_helpers::TempFolder folder;
    test_helpers::TempFolder shots("cellvane-pauses");
    std::string dir = makeRunFolder(folder);
    // Colours as their red, green and blue values, so that the flash colour is found by them.
    std::string command = "cd " + shellQuoted(dir) +
                          " && unset DISPLAY && export COLORTERM=truecolor"
                          " JDK_JAVA_OPTIONS=" +
                          shellQuoted("-Dpym.pauseshots=" + shots.path.string()) +
                          " && ./cellvane; echo \"exit status $?\" > status.txt; exec sleep 600";
    // Large enough for the whole grid: every flashed cell is in view.
    Pane pane(command, 140, 50);
    ASSERT_TRUE(pane.waitFor(gridShown)) << pane.last;
    // A1 to A10, each the one before plus one: ten sets that flash their cell, then one that
    // flashes all ten in turn.
    pane.enter("set A1 = 1");
    for (int r = 2; r <= 10; r++) {
        pane.enter("set A" + std::to_string(r) + " = A" + std::to_string(r - 1) + " + 1");
    }
    pane.enter("set A1 = 2");
    ASSERT_TRUE(pane.waitFor([](const std::string& s) {
        return gridRow(s, 10).find("11") != std::string::npos;
    })) << pane.last;
    pane.enter("quit");
    ASSERT_TRUE(waitUntil([&] { return !readFile(dir + "/status.txt").empty(); })) << pane.screen();
    EXPECT_EQ(readFile(dir + "/status.txt"), "exit status 0\n");

    const std::string FLASH = "48;2;153;255;255";
    int flashed = 0;
    std::string missed;
    for (int pause = 1; pause <= 20; pause++) {
        std::string written =
            readFile((shots.path / ("pause-" + std::to_string(pause)) / "terminal.txt").string());
        if (written.find(FLASH) != std::string::npos) {
            flashed++;
        } else {
            missed += " " + std::to_string(pause);
        }
    }
    EXPECT_EQ(flashed, 20) << "pauses whose flash had not reached the terminal:" << missed;
}

}  // namespace
