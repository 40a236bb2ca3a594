// The back end failing under the program, and the program failing under the back end.
//
// When the back end cannot be started or dies, the program ends with status 1 and one line on
// standard error instead of waiting for ever. When the program is killed, its back end sees
// the end of its input and ends by itself; nothing is left running.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace harness;
using test_helpers::readFile;
using test_helpers::splitLines;
using test_helpers::TempFolder;

// Generous bounds: the program must not hang, but the machine may be busy.
const double END_WITHIN = 10;

void expectOneErrorLine(const std::string& stderrText) {
    std::vector<std::string> lines = splitLines(stderrText);
    ASSERT_EQ(lines.size(), 1u) << stderrText;
    EXPECT_FALSE(lines[0].empty());
    EXPECT_EQ(stderrText.back(), '\n');
}

// The bytes the process has written so far (to its pipes and files), -1 when it is gone.
long long bytesWritten(pid_t pid) {
    std::string io = readFile("/proc/" + std::to_string(pid) + "/io");
    size_t at = io.find("wchar:");
    return at == std::string::npos ? -1 : std::atoll(io.c_str() + at + 6);
}

// The state letter of the process ("T" when stopped), "" when it is gone.
std::string stateOf(pid_t pid) {
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? "" : stat.substr(close + 2, 1);
}

// Waits for a process that is not a child of this process to end.
bool waitForOrphan(pid_t pid, double seconds) {
    return test_helpers::waitUntil([&] { return !processAlive(pid); }, seconds);
}

std::string manyCommands(int n) {
    std::string script;
    for (int i = 0; i < n; i++)
        script += "set A1 = " + std::to_string(i) + "\nget A1\n";
    return script;
}

TEST(BackEndFailure, NoBackEndArchive) {
    if (!onPath("java"))
        GTEST_SKIP() << "no java on PATH";
    TempFolder dir;
    RunOptions options;
    options.path = std::getenv("PATH");  // the real java, and no pym.jar in the folder
    Outcome run = runProgram(dir.path, options, 60);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.leftBehind, 0) << "processes left behind";
    EXPECT_EQ(run.exitStatus, 1);
    std::printf("ended after %.3f s: %s", run.seconds, run.standardError.c_str());
    EXPECT_LT(run.seconds, END_WITHIN);
    expectOneErrorLine(run.standardError);
    // The line passes on what java said about the archive.
    EXPECT_NE(run.standardError.find("pym.jar"), std::string::npos) << run.standardError;
}

// Replies that do not say what they should: each gives a clear message, inside the command
// that was waiting (the program goes on) or, during start-up, from the top-level handler.
TEST(BackEndFailure, BadRepliesGiveAClearMessage) {
    struct Case {
        std::string scriptLine;
        int status;
        std::string transcriptHas;  // "" : nothing to look for
        std::string stderrText;
    };
    const std::vector<Case> cases = {
        {"@answer GTimer.pause not ok", 0,
         "Enter command: set A1 = 1\nError in set command: not ok\n", ""},
        {"@on GTimer.pause @event mouseClicked(\"0x1\", 1, 0, -, 4)", 0,
         "Enter command: set A1 = 1\nError in set command: stringToReal: Illegal floating-point "
         "format (-,)\n",
         ""},
        {"@on GTimer.pause @event keyTyped(\"0x1\", 1, 0, 65)", 0,
         "Enter command: set A1 = 1\nError in set command: ", ""},
        // The grid is measured before the first prompt.
        {"@answer GLabel.getGLabelSize GDimension(1e999, x)", 1, "",
         "Error: stringToReal: Illegal floating-point format (1e999)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scriptLine);
        TempFolder dir;
        RunOptions options;
        options.script = c.scriptLine + "\nset A1 = 1\nget A1\n";
        Outcome run = runProgram(dir.path, options, 60);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.leftBehind, 0) << "processes left behind";
        EXPECT_EQ(run.exitStatus, c.status);
        EXPECT_EQ(run.standardError, c.stderrText);
        EXPECT_NE(run.transcript.find(c.transcriptHas), std::string::npos) << run.transcript;
        if (c.status == 0) {
            EXPECT_NE(run.transcript.find("Enter command: get A1\n\n   A1 = 1\n"),
                      std::string::npos)
                << run.transcript;
        }
    }
}

// A session of thousands of commands, long enough to be interrupted in the middle.
RunOptions busySession(bool realBackEnd) {
    RunOptions options;
    options.backEnd = realBackEnd ? BackEnd::REAL : BackEnd::SCRIPTED;
    options.script = manyCommands(5000);
    return options;
}

// Waits until the session is well under way: twenty prompts in the transcript of the scripted
// back end; the real one writes its transcript only at its end, so there the program must have
// written as many requests as twenty commands take.
void waitUntilBusy(ProgramRun& run, bool realBackEnd) {
    if (realBackEnd) {
        ASSERT_TRUE(test_helpers::waitUntil([&] { return bytesWritten(run.pid()) > 20 * 1000; }, 60))
            << "the program did not get going";
    } else {
        ASSERT_TRUE(test_helpers::waitUntil([&] { return countLinesWith(run.transcript(), PROMPT) >= 20; }, 30))
            << run.transcript();
    }
}

// The back end process is killed by a signal in the middle of a busy session.
void expectProgramEndsWhenBackEndIsKilled(bool realBackEnd) {
    TempFolder dir;
    ProgramRun run(dir.path, busySession(realBackEnd));
    run.start();
    ASSERT_NO_FATAL_FAILURE(waitUntilBusy(run, realBackEnd));
    pid_t backEnd = run.backEndPid();
    ASSERT_GT(backEnd, 0);
    // Stopped first, so that it dies with requests unanswered rather than between commands.
    kill(backEnd, SIGSTOP);
    ASSERT_TRUE(test_helpers::waitUntil([&] { return stateOf(backEnd) == "T"; }, 30));
    double killedAt = now();
    kill(backEnd, SIGKILL);
    ASSERT_TRUE(run.waitForExit(60)) << "the program did not end after its back end died";
    std::printf("the program ended %.3f s after its back end was killed\n", now() - killedAt);
    EXPECT_LT(now() - killedAt, END_WITHIN);
    EXPECT_EQ(run.exitStatus(), 1);
    expectOneErrorLine(run.standardError());
}

TEST(BackEndFailure, BackEndKilledInTheMiddleOfACommand) {
    expectProgramEndsWhenBackEndIsKilled(false);
}

TEST(BackEndFailure, RealBackEndKilledInTheMiddleOfACommand) {
    if (!fileExists(backEndJar()))
        GTEST_SKIP() << "the back end is not built";
    if (!onPath("java"))
        GTEST_SKIP() << "no java on PATH";
    expectProgramEndsWhenBackEndIsKilled(true);
}

// The program killed outright: the back end reads the end of its input and ends by itself.
void expectBackEndEndsWithProgram(bool realBackEnd) {
    TempFolder dir;
    ProgramRun run(dir.path, busySession(realBackEnd));
    run.start();
    ASSERT_NO_FATAL_FAILURE(waitUntilBusy(run, realBackEnd));
    pid_t backEnd = run.backEndPid();
    ASSERT_GT(backEnd, 0) << "no back end running";
    ASSERT_TRUE(processAlive(backEnd));
    double killedAt = now();
    run.signal(SIGKILL);
    ASSERT_TRUE(run.waitForExit(10));
    EXPECT_EQ(run.termSignal(), SIGKILL);
    EXPECT_TRUE(waitForOrphan(backEnd, END_WITHIN)) << "the back end outlived its program";
    std::printf("the back end ended %.3f s after its program was killed\n", now() - killedAt);
    EXPECT_LT(now() - killedAt, END_WITHIN);
    EXPECT_EQ(run.waitForBackEnd(END_WITHIN), 0) << "processes left behind";
}

TEST(ProgramKilled, ScriptedBackEndEndsByItself) {
    expectBackEndEndsWithProgram(false);
}

TEST(ProgramKilled, RealBackEndEndsByItself) {
    if (!fileExists(backEndJar()))
        GTEST_SKIP() << "the back end is not built";
    if (!onPath("java"))
        GTEST_SKIP() << "no java on PATH";
    expectBackEndEndsWithProgram(true);
}

}  // namespace
