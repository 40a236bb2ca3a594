#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

// What the consoles show of control characters, with the real back end: a piped session's
// standard output and the transcript of a scripted one.

namespace {

using test_helpers::TempFolder;

// The first byte of a control character in UTF-8 text (the line end and the tab aside), or -1.
int firstControlByte(const std::string& text) {
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool lineEndOrTab = c == '\n' || c == '\t';
        bool c1 = c == 0xC2 && i + 1 < text.size() &&
                  static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                  static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if ((c < 32 && !lineEndOrTab) || c == 127 || c1) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST(ConsoleText, ControlCharactersShowAsOctalInPipedAndScriptedSessions) {
    if (!harness::fileExists(harness::backEndJar()))
        GTEST_SKIP() << "the back end is not built (no Java development kit)";
    // A sheet file that would retitle a terminal and print in red, and a typed line with an
    // escape character, quoted back by the program's message and echoed as typed.
    const std::string sheet =
        "A1 = \"\033]2;PWNED\007\033[31mRED\"\n"
        "A2 = \"c1 \xc2\x9b" "2J lone \x9b" "2J del \x7f" "end\"\n";
    const std::string typed = "load trap.txt\nget A1\nget A2\nset B1 = \033[2J\n";
    const char* shown[] = {
        "   A1 = \\033]2;PWNED\\007\\033[31mRED\n",
        "   A2 = c1 \\302\\2332J lone \\2332J del \\177end\n",
        "Enter command: set B1 = \\033[2J\n",
        "Unexpected token \"\\033\"",
    };
    enum class Session { PIPED, SCRIPTED };
    for (Session session : {Session::PIPED, Session::SCRIPTED}) {
        SCOPED_TRACE(session == Session::PIPED ? "piped" : "scripted");
        TempFolder dir("cellvane-console");
        std::filesystem::create_directories(dir.path / "spreadsheets");
        test_helpers::writeFile(dir.path / "spreadsheets/trap.txt", sheet);
        harness::RunOptions options;
        options.backEnd = harness::BackEnd::REAL;
        if (session == Session::PIPED) {
            options.headless = false;
            options.standardInput = harness::Stdin::FILE;
            options.input = typed;
        } else {
            options.script = typed;
        }
        harness::Outcome run = harness::runProgram(dir.path, options);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitStatus, 0);
        std::string text = session == Session::PIPED ? run.standardOutput : run.transcript;
        ASSERT_NE(text.find("Loaded file"), std::string::npos) << text;
        for (const char* line : shown) {
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        }
        EXPECT_EQ(firstControlByte(text), -1) << text;
    }
}

}  // namespace
