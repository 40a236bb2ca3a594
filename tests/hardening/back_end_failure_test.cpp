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

#include "tests/hardening/program_session.h"

namespace hardening {
namespace {

// Generous bounds: the program must not hang, but the machine may be busy.
const double END_WITHIN = 10;

bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find(':', start);
        if (end == std::string::npos)
            end = rest.size();
        std::string dir = rest.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void expectOneErrorLine(const std::string& stderrText) {
    std::vector<std::string> lines = splitLines(stderrText);
    ASSERT_EQ(lines.size(), 1u) << stderrText;
    EXPECT_FALSE(lines[0].empty());
    EXPECT_EQ(stderrText.back(), '\n');
}

// Waits until the transcript shows at least n prompts.
bool waitForPrompts(const ProgramSession& session, int n, double seconds) {
    double deadline = now() + seconds;
    while (now() < deadline) {
        std::string text = session.transcript();
        int prompts = 0;
        for (size_t at = text.find("Enter command: "); at != std::string::npos;
             at = text.find("Enter command: ", at + 1))
            prompts++;
        if (prompts >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Waits for a process that is (or is about to become) a child of this process to end.
bool waitForOrphan(pid_t pid, double seconds) {
    double deadline = now() + seconds;
    while (now() < deadline) {
        int status = 0;
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid)
            return true;
        if (got < 0 && !processAlive(pid) && !fileExists("/proc/" + std::to_string(pid)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::vector<std::string> manyCommands(int n) {
    std::vector<std::string> script;
    for (int i = 0; i < n; i++) {
        script.push_back("set A1 = " + std::to_string(i));
        script.push_back("get A1");
    }
    return script;
}

TEST(BackEndFailure, NoJavaOnPath) {
    TempFolder dir;
    ASSERT_EQ(mkdir((dir / "bin").c_str(), 0777), 0);
    SessionOptions options;
    options.path = dir / "bin";
    options.script = {"set A1 = 1"};
    RunResult run = runSession(dir.path(), options, 60);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.leftBehind, 0) << "processes left behind";
    EXPECT_EQ(run.status, 1);
    std::printf("ended after %.3f s: %s", run.seconds, run.stderrText.c_str());
    EXPECT_LT(run.seconds, END_WITHIN);
    expectOneErrorLine(run.stderrText);
}

TEST(BackEndFailure, NoBackEndArchive) {
    if (!onPath("java"))
        GTEST_SKIP() << "no java on PATH";
    TempFolder dir;
    SessionOptions options;
    options.path = std::getenv("PATH");  // the real java, and no pym.jar in the folder
    RunResult run = runSession(dir.path(), options, 60);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.leftBehind, 0) << "processes left behind";
    EXPECT_EQ(run.status, 1);
    std::printf("ended after %.3f s: %s", run.seconds, run.stderrText.c_str());
    EXPECT_LT(run.seconds, END_WITHIN);
    expectOneErrorLine(run.stderrText);
    // The line passes on what java said about the archive.
    EXPECT_NE(run.stderrText.find("pym.jar"), std::string::npos) << run.stderrText;
}

// The back end closes its pipes while the program waits for its answer to a pause.
TEST(BackEndFailure, BackEndDiesWhileAnswerIsAwaited) {
    TempFolder dir;
    SessionOptions options;
    options.script = {"@on GTimer.pause:2 @die", "set A1 = 1", "set A2 = A1 + 1", "get A2"};
    RunResult run = runSession(dir.path(), options, 60);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.leftBehind, 0) << "processes left behind";
    EXPECT_EQ(run.status, 1);
    expectOneErrorLine(run.stderrText);
    EXPECT_NE(run.transcript.find("set A2 = A1 + 1\n"), std::string::npos);
    EXPECT_EQ(run.transcript.find("get A2"), std::string::npos);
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
        SessionOptions options;
        options.script = {c.scriptLine, "set A1 = 1", "get A1"};
        RunResult run = runSession(dir.path(), options, 60);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.leftBehind, 0) << "processes left behind";
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.stderrText, c.stderrText);
        EXPECT_NE(run.transcript.find(c.transcriptHas), std::string::npos) << run.transcript;
        if (c.status == 0) {
            EXPECT_NE(run.transcript.find("Enter command: get A1\n\n   A1 = 1\n"),
                      std::string::npos)
                << run.transcript;
        }
    }
}

// A session of thousands of commands, long enough to be interrupted in the middle.
SessionOptions busySession(bool realBackEnd) {
    SessionOptions options;
    options.realBackEnd = realBackEnd;
    options.script = manyCommands(5000);
    return options;
}

// Waits until the session is well under way. The real back end writes its transcript only at
// its end, so it is given time to start and take commands instead.
void waitUntilBusy(ProgramSession& session, bool realBackEnd) {
    if (realBackEnd) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    } else {
        ASSERT_TRUE(waitForPrompts(session, 20, 30)) << session.transcript();
    }
}

// The back end process is killed by a signal in the middle of a busy session.
void expectProgramEndsWhenBackEndIsKilled(bool realBackEnd) {
    TempFolder dir;
    ProgramSession session(dir.path(), busySession(realBackEnd));
    session.start();
    ASSERT_NO_FATAL_FAILURE(waitUntilBusy(session, realBackEnd));
    pid_t backEnd = session.backEndPid();
    ASSERT_GT(backEnd, 0);
    // Stopped first, so that it dies with requests unanswered rather than between commands.
    kill(backEnd, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    double killedAt = now();
    kill(backEnd, SIGKILL);
    ASSERT_TRUE(session.waitForExit(60)) << "the program did not end after its back end died";
    std::printf("the program ended %.3f s after its back end was killed\n", now() - killedAt);
    EXPECT_LT(now() - killedAt, END_WITHIN);
    EXPECT_EQ(session.exitStatus(), 1);
    expectOneErrorLine(session.stderrText());
}

TEST(BackEndFailure, BackEndKilledInTheMiddleOfACommand) {
    expectProgramEndsWhenBackEndIsKilled(false);
}

TEST(BackEndFailure, RealBackEndKilledInTheMiddleOfACommand) {
    if (!fileExists(realBackEndJar()))
        GTEST_SKIP() << "the back end is not built";
    if (!onPath("java"))
        GTEST_SKIP() << "no java on PATH";
    expectProgramEndsWhenBackEndIsKilled(true);
}

// The program killed outright: the back end reads the end of its input and ends by itself.
void expectBackEndEndsWithProgram(bool realBackEnd) {
    TempFolder dir;
    ProgramSession session(dir.path(), busySession(realBackEnd));
    session.start();
    ASSERT_NO_FATAL_FAILURE(waitUntilBusy(session, realBackEnd));
    pid_t backEnd = session.backEndPid();
    ASSERT_GT(backEnd, 0) << "no back end running";
    ASSERT_TRUE(processAlive(backEnd));
    double killedAt = now();
    session.signal(SIGKILL);
    ASSERT_TRUE(session.waitForExit(10));
    EXPECT_EQ(session.termSignal(), SIGKILL);
    EXPECT_TRUE(waitForOrphan(backEnd, END_WITHIN)) << "the back end outlived its program";
    std::printf("the back end ended %.3f s after its program was killed\n", now() - killedAt);
    EXPECT_LT(now() - killedAt, END_WITHIN);
    EXPECT_EQ(childrenOf(getpid()), std::vector<pid_t>{}) << "processes left behind";
}

TEST(ProgramKilled, ScriptedBackEndEndsByItself) {
    expectBackEndEndsWithProgram(false);
}

TEST(ProgramKilled, RealBackEndEndsByItself) {
    if (!fileExists(realBackEndJar()))
        GTEST_SKIP() << "the back end is not built";
    if (!onPath("java"))
        GTEST_SKIP() << "no java on PATH";
    expectBackEndEndsWithProgram(true);
}

}  // namespace
}  // namespace hardening
