// Loading files that are not sheets: each load ends in its "Loaded file" line or one clear
// error, the program goes on with the next command, and a failed load leaves the sheet
// exactly as it was before.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace harness;
using test_helpers::TempFolder;
using test_helpers::writeFile;

const std::string A1_SEVEN =
    "\n   A1 = 7\n   Cells that A1 directly depends on: [none]\n"
    "   Cells that directly depend on A1: [none]\n\n";
const std::string B2_FOUR =
    "\n   B2 = 4\n   Cells that B2 directly depends on: [none]\n"
    "   Cells that directly depend on B2: [none]\n\n";

struct BadSheet {
    const char* name;
    std::function<std::string()> contents;  // nullptr: the test prepares the file
    std::string replyStart;                 // the load's reply begins with this
    std::string replyEnd;                   // ... and ends with this
    std::string a1Report;                   // what "get A1" shows afterwards
};

std::string allBytes() {
    std::string bytes;
    for (int round = 0; round < 16; round++)
        for (int b = 0; b < 256; b++)
            bytes += static_cast<char>(b);
    return bytes;
}

// Runs: set A1 = 7, load the file, get A1, then a command that proves the program goes on.
void expectLoad(const BadSheet& sheet, const std::function<void(TempFolder&)>& prepare = {},
                bool dropPrivileges = false) {
    SCOPED_TRACE(sheet.name);
    TempFolder dir;
    ASSERT_EQ(mkdir((dir / "spreadsheets").c_str(), 0777), 0);
    if (sheet.contents)
        writeFile(dir / ("spreadsheets/" + std::string(sheet.name)), sheet.contents());
    if (prepare)
        prepare(dir);

    RunOptions options;
    options.dropPrivileges = dropPrivileges;
    std::string load = "load " + std::string(sheet.name);
    options.script = "set A1 = 7\n" + load + "\nget A1\nset B2 = 4\nget B2\n";
    Outcome run = runProgram(dir.path, options, 60);

    ASSERT_TRUE(run.ended) << "the program did not finish within 60 s";
    EXPECT_EQ(run.leftBehind, 0) << "processes left behind";
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardError, "");
    std::string reply = replyTo(run.transcript, load);
    EXPECT_EQ(reply.substr(0, sheet.replyStart.size()), sheet.replyStart) << reply.substr(0, 200);
    ASSERT_GE(reply.size(), sheet.replyEnd.size());
    EXPECT_EQ(reply.substr(reply.size() - sheet.replyEnd.size()), sheet.replyEnd);
    // One line: either the load message or one error.
    EXPECT_EQ(reply.find('\n'), reply.size() - 1) << reply.substr(0, 200);
    EXPECT_EQ(replyTo(run.transcript, "get A1"), sheet.a1Report);
    EXPECT_EQ(replyTo(run.transcript, "get B2"), B2_FOUR);
}

TEST(BadSheetFile, NotSheetsEndInOneMessageAndTheProgramGoesOn) {
    const std::string error = "Error in load command: ";
    const std::string longName(500 * 1000, 'x');
    const std::vector<BadSheet> cases = {
        // The first line is the bytes 0 to 9: its first token is the byte 0.
        {"binary", allBytes, error + "Bogus cell name of ", " on line 1 of file.\n", A1_SEVEN},
        {"nul", [] { return std::string("A1 = 1\nA2 = 2\0\0 + 3\nA3 = 4\n", 24); },
         error + "Unexpected token of ", ".\n", A1_SEVEN},
        {"longname", [&] { return longName + " = 1\n"; }, error + "Bogus cell name of XXXXXXXX",
         "XXXX on line 1 of file.\n", A1_SEVEN},
        // Five megabytes without a line break: the reader gives up after the first megabyte.
        {"overlong", [] { return "A1 = 1\n" + std::string(5 * 1000 * 1000, 'x'); },
         error + "Line 2 of file is longer than 1048576 characters.\n", "\n", A1_SEVEN},
        {"controls", [] { return std::string("\x1b[2J\x7f\x01\r\n"); },
         error + "Bogus cell name of ", " on line 1 of file.\n", A1_SEVEN},
        // A hundred thousand lines behind a bad first one: the reader stops at once. (The
        // same number of valid lines loads too, but costs minutes: each cell is drawn and
        // flashed through dozens of requests.)
        {"hundredthousand",
         [] {
             std::string file = "1 = 1\n";
             for (int i = 2; i <= 100000; i++)
                 file += "A" + std::to_string(i % 35 + 1) + " = 1\n";
             return file;
         },
         error + "Bogus cell name of 1 on line 1 of file.\n", "\n", A1_SEVEN},
        {"latin1", [] { return std::string("A1 = \"caf\xe9\xc9\xff\"\nB1 = 2 \xa0\n"); },
         error + "Unexpected token of ", ".\n", A1_SEVEN},
    };
    for (const BadSheet& sheet : cases)
        expectLoad(sheet);
}

// A valid line of a megabyte, about the longest a file may hold: a text cell. The cell shows a
// shortened text, so the load must not cost time in proportion to the square of the text's
// length.
TEST(BadSheetFile, LineOfAMegabyteLoads) {
    std::string text(1000 * 1000, 'y');
    expectLoad({"hugetext", [&] { return "A1 = \"" + text + "\"\n"; }, "Loaded file", "\".\n",
                "\n   A1 = " + text +
                    "\n   Cells that A1 directly depends on: [none]\n"
                    "   Cells that directly depend on A1: [none]\n\n"});
}

// Thousands of valid lines followed by a bad one: every line is counted, and the sheet is put
// back as it was.
TEST(BadSheetFile, ManyLinesStopAtTheBadOneWithItsNumber) {
    const int lines = 3000;
    std::string file;
    for (int i = 0; i < lines; i++) {
        std::string name =
            std::string(1, static_cast<char>('A' + i % 12)) + std::to_string(i / 12 % 35 + 1);
        file += name + " = " + std::to_string(i) + "\n";
    }
    file += "A1 = 1 2\n";
    expectLoad({"many", [&] { return file; }, "Error in load command: Unexpected token of 2.", "\n",
                A1_SEVEN});
}

// A file the user may not read changes nothing: the sheet keeps its cells.
TEST(BadSheetFile, UnreadableFileChangesNothing) {
    std::string obstacle = permissionTestObstacle();
    if (!obstacle.empty())
        GTEST_SKIP() << obstacle;
    expectLoad(
        {"locked", [] { return std::string("A1 = 1\n"); },
         "Error in load command: Cannot open the file named \"spreadsheets/locked\".\n", "\n",
         A1_SEVEN},
        [](TempFolder& dir) { ASSERT_EQ(chmod((dir / "spreadsheets/locked").c_str(), 0), 0); },
        true);
}

}  // namespace
