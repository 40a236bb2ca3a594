#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/backend/png_picture.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

// The whole program with the real back end, headless, typed lines taken from a script.

namespace {

using harness::RunOptions;
using test_helpers::TempFolder;

const double TIMEOUT_S = 60;

bool isDark(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) < 3 * 110;
}

// Whether any pixel of the rectangle [x0, x1) x [y0, y1) is dark.
bool anyDark(const PngPicture& p, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            if (isDark(p.at(x, y))) {
                return true;
            }
        }
    }
    return false;
}

// Runs the program in a folder like the one `make run` makes, the archive beside it.
harness::Outcome runWithRealBackEnd(const TempFolder& dir, const std::string& script,
                                    const std::string& javaOptions = "") {
    std::filesystem::create_directory(dir / "spreadsheets");
    RunOptions options;
    options.backEnd = harness::BackEnd::REAL;
    options.script = script;
    options.javaOptions = javaOptions;
    return harness::runProgram(dir.path, options, TIMEOUT_S);
}

TEST(WholeProgram, HeadlessScriptedSessionShowsTranscriptAndGrid) {
    TempFolder dir;
    harness::Outcome run = runWithRealBackEnd(dir,
                                              "set A1 = 5\n"
                                              "set A2 = A1 * 2\n"
                                              "set B3 = \"label\"\n"
                                              "get A2\n",
                                              "-Dpym.snapshot=shots");
    // The script used up counts as the user closing the last window: the program ends, 0.
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, 0);

    EXPECT_EQ(run.transcript,
              "Welcome to Cellvane.  Type \"help\" for list of commands.\n"
              "\n"
              "Enter command: set A1 = 5\n"
              "Enter command: set A2 = A1 * 2\n"
              "Enter command: set B3 = \"label\"\n"
              "Enter command: get A2\n"
              "\n"
              "   A2 = (A1 * 2)\n"
              "   Cells that A2 directly depends on: A1 \n"
              "   Cells that directly depend on A2: [none]\n"
              "\n"
              "Enter command: ");

    PngPicture grid;
    ASSERT_TRUE(grid.load((dir / "shots/window-1.png").string()));
    ASSERT_EQ(grid.width, 1174);
    ASSERT_EQ(grid.height, 540);
    // Header boxes: grey fill, left of the row number and of the column letter.
    EXPECT_EQ(grid.at(1, 307), 0xCCCCCCu);
    EXPECT_EQ(grid.at(25, 7), 0xCCCCCCu);
    EXPECT_TRUE(anyDark(grid, 0, 300, 22, 315));  // the row number 20
    // Light grey grid lines between A and B, and below row 10; white inside the cells.
    EXPECT_EQ(grid.at(118, 400), 0xBFBFBFu);
    EXPECT_EQ(grid.at(300, 165), 0xBFBFBFu);
    EXPECT_EQ(grid.at(200, 400), 0xFFFFFFu);
    // A1 (box 22, 15, 96, 15): dark text at its right end only; no flash colour left over.
    EXPECT_TRUE(anyDark(grid, 100, 16, 116, 29));
    EXPECT_FALSE(anyDark(grid, 23, 16, 100, 29));
    EXPECT_NE(grid.at(30, 20), 0x99FFFFu);
    // B3 (box 118, 45, 96, 15): the text "label" ends 3 pixels inside the right edge.
    EXPECT_TRUE(anyDark(grid, 180, 46, 212, 59));
    EXPECT_FALSE(anyDark(grid, 212, 46, 214, 59));
    EXPECT_FALSE(anyDark(grid, 119, 46, 170, 59));
    // An empty cell has no text.
    EXPECT_FALSE(anyDark(grid, 215, 16, 309, 29));
}

// The back end ends on "GWindow.exitGraphics()", writing the transcript as it ends.
TEST(WholeProgram, QuitEndsProgramAndBackEnd) {
    TempFolder dir;
    harness::Outcome run = runWithRealBackEnd(dir, "quit\n");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.leftBehind, 0) << "the back end did not end";
    EXPECT_EQ(run.transcript.rfind("Welcome to Cellvane.", 0), 0u) << run.transcript;
    EXPECT_NE(run.transcript.find("Enter command: quit\n"), std::string::npos) << run.transcript;
}

}  // namespace
