#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/backend/png_picture.h"
#include "tests/backend/pym_process.h"

// The whole program with the real back end, headless, typed lines taken from a script.

namespace {

const int TIMEOUT_MS = 60000;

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

// A run folder like the one `make run` makes: the program and the archive side by side.
std::string makeRunFolder() {
    std::string dir = makeTempFolder();
    if (dir.empty()) {
        return dir;
    }
    mkdir((dir + "/spreadsheets").c_str(), 0755);
    if (symlink(CELLVANE_EXE, (dir + "/cellvane").c_str()) != 0 ||
        symlink(PYM_JAR, (dir + "/pym.jar").c_str()) != 0) {
        ADD_FAILURE() << "cannot link the program into " << dir;
    }
    return dir;
}

TEST(WholeProgram, HeadlessScriptedSessionShowsTranscriptAndGrid) {
    if (access(CELLVANE_EXE, X_OK) != 0) {
        GTEST_SKIP() << "the program is not built: " << CELLVANE_EXE;
    }
    std::string dir = makeRunFolder();
    ASSERT_FALSE(dir.empty());
    writeFile(dir + "/script.txt",
              "set A1 = 5\n"
              "set A2 = A1 * 2\n"
              "set B3 = \"label\"\n"
              "get A2\n");
    std::string options = "-Dpym.headless=true -Dpym.script=script.txt"
                          " -Dpym.transcript=transcript.txt -Dpym.snapshot=shots";
    PymProcess program({"./cellvane"}, options, dir);
    // The script used up counts as the user closing the last window: the program ends, 0.
    EXPECT_EQ(program.waitExit(TIMEOUT_MS), 0);

    EXPECT_EQ(readFile(dir + "/transcript.txt"),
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
    ASSERT_TRUE(grid.load(dir + "/shots/window-1.png"));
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
    removeFolder(dir);
}

TEST(WholeProgram, QuitEndsProgramAndBackEnd) {
    if (access(CELLVANE_EXE, X_OK) != 0) {
        GTEST_SKIP() << "the program is not built: " << CELLVANE_EXE;
    }
    std::string dir = makeRunFolder();
    ASSERT_FALSE(dir.empty());
    writeFile(dir + "/script.txt", "quit\n");
    PymProcess program({"./cellvane"}, "-Dpym.headless=true -Dpym.script=script.txt"
                                       " -Dpym.transcript=transcript.txt", dir);
    EXPECT_EQ(program.waitExit(TIMEOUT_MS), 0);
    // The back end ends on "GWindow.exitGraphics()", writing the transcript as it ends.
    std::string transcript;
    for (int i = 0; i < 200 && transcript.empty(); i++) {
        usleep(50000);
        transcript = readFile(dir + "/transcript.txt");
    }
    EXPECT_EQ(transcript.rfind("Welcome to Cellvane.", 0), 0u) << transcript;
    EXPECT_NE(transcript.find("Enter command: quit\n"), std::string::npos) << transcript;
    removeFolder(dir);
}

}  // namespace
