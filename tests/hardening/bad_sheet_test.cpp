// Loading files that are not sheets: each load ends in its "Loaded file" line or one clear
// error, the program goes on with the next command, and a failed load leaves the sheet
// exactly as it was before.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace harness;
using test_helpers::TempFolder;
using test_helpers::waitUntil;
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

// The blank-separated words of the report's line that starts with start, after start.
std::vector<std::string> namesAfter(const std::string& report, const std::string& start) {
    size_t from = report.find("\n" + start);
    if (from == std::string::npos)
        return {"<no line " + start + ">"};
    from += 1 + start.size();
    std::istringstream line(report.substr(from, report.find('\n', from) - from));
    std::vector<std::string> names;
    for (std::string name; line >> name;)
        names.push_back(name);
    return names;
}

// The 420 cells of the sheet in row order, each given the formula of its number.
std::string everyCell(const std::function<std::string(int)>& formula) {
    std::string file;
    for (int k = 0; k < 420; k++) {
        file += std::string(1, static_cast<char>('A' + k % 12)) + std::to_string(1 + k / 12) +
                " = " + formula(k) + "\n";
    }
    return file;
}

// Formulas over blocks of up to 10,000 cells outside the sheet, one for every cell, each within
// a formula's limit: 420 times the same block, and 420 blocks of 9,984 cells apart. They cost
// memory for the sheet's own cells only, so all of it runs within 200 MB of address space (each
// of those files took a gigabyte or more), and a failed load after them, a clear and another
// load do too.
TEST(BadSheetFile, FormulasOverHugeBlocksOutsideTheSheetLoadInLittleMemory) {
#ifdef CELLVANE_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitizer build reserves far more address space than the limit";
#endif
    TempFolder dir;
    ASSERT_EQ(mkdir((dir / "spreadsheets").c_str(), 0777), 0);
    auto apart = [](int k) {
        int first = 1 + 832 * k;
        return "sum(M" + std::to_string(first) + ":X" + std::to_string(first + 831) + ")";
    };
    writeFile(dir / "spreadsheets/same", everyCell([](int) { return "sum(M1:V1000)"; }));
    writeFile(dir / "spreadsheets/apart", everyCell(apart));
    writeFile(dir / "spreadsheets/bad", everyCell(apart) + "A1 = 1 +\n");

    RunOptions options;
    options.wrapper = {"prlimit", "--as=" + std::to_string(200 << 20)};
    options.script = "load same\nget L35\nload apart\nload bad\nget A1\nclear\nload same\nget B1\n";
    Outcome run = runProgram(dir.path, options, 120);
    ASSERT_TRUE(run.ended) << "the program did not finish within 120 s";
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(replyTo(run.transcript, "load same"), "Loaded file \"spreadsheets/same\".\n");
    EXPECT_EQ(replyTo(run.transcript, "load apart"), "Loaded file \"spreadsheets/apart\".\n");
    EXPECT_EQ(replyTo(run.transcript, "load bad"),
              "Error in load command: Unexpected token \"\".\n");
    // Put back: the cells of the load before, A1 listing the 9,984 names of its formula.
    EXPECT_EQ(namesAfter(replyTo(run.transcript, "get A1"), "   A1 = "),
              std::vector<std::string>{"sum(M1:X832)"});
    std::vector<std::string> a1 =
        namesAfter(replyTo(run.transcript, "get A1"), "   Cells that A1 directly depends on: ");
    ASSERT_EQ(a1.size(), 9984u);
    EXPECT_EQ(a1.front(), "M1");
    EXPECT_EQ(a1.back(), "X99");
    std::vector<std::string> b1 =
        namesAfter(replyTo(run.transcript, "get B1"), "   Cells that B1 directly depends on: ");
    ASSERT_EQ(b1.size(), 10000u);
    EXPECT_EQ(b1.back(), "V999");
    EXPECT_EQ(
        namesAfter(replyTo(run.transcript, "get L35"), "   Cells that directly depend on L35: "),
        std::vector<std::string>{"[none]"});
}

// The file is locked against a save that rewrites it in place only while it is read: once its
// cells are being shown, another program may take the exclusive lock (a program that loaded
// again and again made such saves fail with "Cannot open").
TEST(SheetFileLock, HeldOnlyWhileTheFileIsRead) {
    TempFolder dir;
    ASSERT_EQ(mkdir((dir / "spreadsheets").c_str(), 0777), 0);
    const std::string sheet = (dir / "spreadsheets/sheet").string();
    writeFile(sheet, "A1 = 1\nA2 = A1 + 1\n");
    RunOptions options;
    // The back end stops answering at the first flash's pause: the program waits there, while
    // it shows the loaded cells.
    options.script = "@on GTimer.pause @hold\nload sheet\n";
    ProgramRun run(dir.path, options);
    run.start();
    auto pausing = [&] {
        for (const std::string& line : run.requests()) {
            if (line.compare(0, 12, "GTimer.pause") == 0)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(pausing, RUN_TIMEOUT_SECONDS)) << "the load's cells were never shown";
    int fd = open(sheet.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0)
        << "the file is still locked while its cells are shown";
    close(fd);
    run.kill();
}

}  // namespace
