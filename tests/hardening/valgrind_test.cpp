// One whole session under valgrind's memcheck: every command, their failures, a save and a
// load, text cells, ranges, and quit. No invalid access, no use of uninitialised memory and no
// definitely lost block.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace harness;
using test_helpers::readFile;
using test_helpers::TempFolder;
using test_helpers::writeFile;

// Passed to valgrind as its error exit code, so memory errors give 99 and a run without them keeps
// the program's own status.
const int VALGRIND_ERROR_STATUS = 99;

// The shell returns 0 only if valgrind was found and ran; its output is discarded to keep the test
// log readable.
bool haveValgrind() {
    return system("valgrind --version >/dev/null 2>&1") == 0;
}

TEST(Valgrind, WholeSessionHasNoMemoryErrors) {
#ifdef CELLVANE_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitizer build cannot run under valgrind";
#endif
    if (!haveValgrind())
        GTEST_SKIP() << "valgrind is not installed";
    TempFolder dir;
    // The folder has to exist before start.txt is written into it, and the session's load and save
    // commands use the same folder.
    ASSERT_EQ(mkdir((dir / "spreadsheets").c_str(), 0777), 0);
    writeFile(dir / "spreadsheets/start.txt",
              "A1 = 2\nA2 = A1 * 3\nB1 = \"label text that is far too long for its cell\"\n"
              "B2 = median(A1:A2) + stdev(A1:A2)\n");

    RunOptions options;
    // The log file keeps valgrind's messages out of the session transcript, and limiting error
    // leaks to the definite kind means other kinds of leak do not change the exit status.
    options.wrapper = {"valgrind",
                       "--quiet",
                       "--error-exitcode=" + std::to_string(VALGRIND_ERROR_STATUS),
                       "--leak-check=full",
                       "--errors-for-leak-kinds=definite",
                       "--track-origins=yes",
                       "--log-file=" + (dir / "valgrind.log").string()};
    // Order matters here. C1 depends on A1 through its ranges, so "set A1 = C1" must be refused as
    // a cycle, and out.txt has to be saved before clear so that the next load has something to
    // restore.
    const std::vector<std::string> typed = {
        "help",
        "load start.txt",
        "set A3 = sum(A1:A2) / 0",
        "set C1 = A3 + max(A1:B2) - min(A1:A2) * product(A1:A2)",
        "set C2 = mean(A1:A2) + average(B2:B2)",
        "set C3 = min(B2:A1)",
        "set C3 = 1",
        "set A1 = C1",
        "set A1 = (1 + 2",
        "set A1 = 1 2",
        "set D1 = 'single' ",

        "set M1 = 3",
        "set A1",
        "get C1",
        "get D1",
        "get Z9",
        "save out.txt",
        "clear",
        "load out.txt",
        "load missing.txt",
        "set D2 = \"\\\"quoted\\\"\" + 1",
        "set A1 = 10",
        "get A1",
        "bogus command",
        "",
        "quit"};
    for (const std::string& line : typed)
        options.script += line + "\n";
    Outcome run = runProgram(dir.path, options, 300);
    // Read before the first check so that a session that timed out still reports what valgrind had
    // logged.
    std::string log = readFile(dir / "valgrind.log");
    ASSERT_TRUE(run.ended) << "the session did not finish within 300 s\n" << log;
    EXPECT_EQ(run.leftBehind, 0) << "processes left behind";
    EXPECT_EQ(run.exitStatus, 0) << log;
    EXPECT_EQ(log.find("Invalid"), std::string::npos) << log;
    EXPECT_EQ(log.find("uninitialised"), std::string::npos) << log;
    EXPECT_EQ(log.find("definitely lost"), std::string::npos) << log;
    // The session really ran to its end.
    EXPECT_NE(run.transcript.find("Thanks for using Cellvane."), std::string::npos)
        << run.transcript;
    // This reply needs both the save and the later load of the same file to have worked.
    EXPECT_NE(run.transcript.find("Loaded file \"spreadsheets/out.txt\"."), std::string::npos);
}

}  // namespace
