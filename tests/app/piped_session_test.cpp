#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

// The built program with the real back end, its standard input a file or a pipe and its
// standard output a file: the session as a user would keep it with "< commands > session".

namespace {

namespace fs = std::filesystem;
using harness::PROMPT;
using harness::WELCOME;
using test_helpers::readFile;
using test_helpers::TempFolder;

enum class Feed { FILE, PIPE };

// Runs the program in the folder, with the real back end beside it, typing the input.
harness::Outcome runPiped(const fs::path& dir, const std::string& input, Feed feed) {
    fs::create_directories(dir / "spreadsheets");
    harness::RunOptions options;
    options.backEnd = harness::BackEnd::REAL;
    options.headless = false;
    options.standardInput = feed == Feed::FILE ? harness::Stdin::FILE : harness::Stdin::PIPE;
    options.input = input;
    return harness::runProgram(dir, options);
}

TEST(PipedSession, CommandsFromStandardInputGiveTheSessionOnStandardOutput) {
    if (!harness::fileExists(harness::backEndJar()))
        GTEST_SKIP() << "the back end is not built (no Java development kit)";
    struct Case {
        const char* name;
        Feed feed;
        std::string input;
        std::string output;
    };
    const std::string body = std::string(PROMPT) + "set A1 = 2\n" + PROMPT + "set A2 = A1 * 3\n" +
                             PROMPT +
                             "get A2\n"
                             "\n"
                             "   A2 = (A1 * 3)\n"
                             "   Cells that A2 directly depends on: A1 \n"
                             "   Cells that directly depend on A2: [none]\n"
                             "\n" +
                             PROMPT + "save t.txt\nSaved file \"spreadsheets/t.txt\".\n" + PROMPT;
    const std::string commands = "set A1 = 2\nset A2 = A1 * 3\nget A2\nsave t.txt\n";
    const Case cases[] = {
        // The end of the input without quit ends the session as closing the window does.
        {"file, no quit", Feed::FILE, commands, WELCOME + body},
        {"pipe, quit", Feed::PIPE, commands + "quit\n",
         WELCOME + body + "quit\nThanks for using Cellvane.  Closing window in 3 seconds....\n"},
        // Carriage returns and a last line without its line end are typed lines too.
        {"file, CRLF and no last line end", Feed::FILE,
         "set A1 = 2\r\nset A2 = A1 * 3\r\nget A2\r\nsave t.txt", WELCOME + body},
        {"empty file", Feed::FILE, "", WELCOME + std::string(PROMPT)},
        {"empty pipe", Feed::PIPE, "", WELCOME + std::string(PROMPT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir("cellvane-piped");
        harness::Outcome run = runPiped(dir.path, c.input, c.feed);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.standardOutput, c.output);
        EXPECT_EQ(run.standardError, "");
        bool saves = c.input.find("save") != std::string::npos;
        EXPECT_EQ(readFile(dir.path / "spreadsheets/t.txt"),
                  saves ? "A1 = 2\nA2 = (A1 * 3)\n" : "");
    }
}

}  // namespace
