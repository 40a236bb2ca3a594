#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/event_decoding.h"
#include "platform/platform.h"
#include "platform/transport.h"
#include "tests/support/test_helpers.h"

// The real start of the back end, with the scripted back end standing in for java (first on
// PATH) or with no java at all. Failures end the process, so they run as death tests.

namespace {

using test_helpers::readFile;

class BackEndProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        const char* path = getenv("PATH");
        oldPath = path == nullptr ? "" : path;
    }

    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        for (const char* name : {"CELLVANE_SCRIPT", "CELLVANE_REQUEST_LOG", "CELLVANE_TRANSCRIPT",
                                 "CELLVANE_COMMAND_LINE"}) {
            unsetenv(name);
        }
    }

    // Puts the scripted back end first on PATH with the given script.
    void useScriptedJava(const std::string& script) {
        std::string scriptFile = dir + "/script.txt";
        test_helpers::writeFile(scriptFile, script);
        setenv("CELLVANE_SCRIPT", scriptFile.c_str(), 1);
        setenv("PATH", (std::string(CELLVANE_FAKE_JAVA_DIR) + ":" + oldPath).c_str(), 1);
    }

    // Waits for the back end to end (bounded, so that a back end that never sees the end of
    // its input fails the test instead of hanging it). Returns the wait status, -1 on timeout.
    static int waitForExit(int pid) {
        int status = 0;
        if (test_helpers::waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10, 10))
            return status;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }

    test_helpers::TempFolder temp{"cellvane-process"};
    std::string dir = temp.path.string();
    std::string oldPath;
};

TEST_F(BackEndProcess, ScriptedJavaServesTheRealTransport) {
    useScriptedJava("set A1 = 2\n");
    setenv("CELLVANE_REQUEST_LOG", (dir + "/requests.txt").c_str(), 1);
    setenv("CELLVANE_TRANSCRIPT", (dir + "/transcript.txt").c_str(), 1);
    setenv("CELLVANE_COMMAND_LINE", (dir + "/command.txt").c_str(), 1);
    setProgramName("cellvane");
    startBackEnd();
    int pid = backEndProcessId();
    ASSERT_GT(pid, 0);

    printToConsole("Enter command: ");
    EXPECT_EQ(getConsoleLine(), "set A1 = 2");
    getPlatform()->pause(10);
    EXPECT_EQ(getPlatform()->getFontAscent(nullptr), 11);

    // Closing the program's ends is the back end's end of input: it must exit, which it can
    // only see if it holds no copy of the program's own ends.
    connectBackEnd(-1, -1);
    int status = waitForExit(pid);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(readFile(dir + "/command.txt"), "java -jar pym.jar cellvane\n");
    EXPECT_EQ(readFile(dir + "/requests.txt"),
              "PYMConsole.print(\"Enter command: \")\nPYMConsole.getLine()\nGTimer.pause(10)\n"
              "GLabel.getFontAscent(\"0\")\n");
    EXPECT_EQ(readFile(dir + "/transcript.txt"), "Enter command: set A1 = 2\n");
    setProgramName("");
}

// The start hands event lines to the handler set above the transport, from the first reply on;
// it installs no decoder of its own (the program's start-up installs it right after).
TEST_F(BackEndProcess, EventLinesGoToTheHandlerSetBeforeTheStart) {
    static std::vector<std::string> seen;
    seen.clear();
    useScriptedJava("@event keyTyped(\"0x1\", 5, 0, 120, 0)\nset A1 = 2\n");
    setEventLineHandler([](const std::string& payload) { seen.push_back(payload); });
    eventQueue.clear();
    startBackEnd();
    int pid = backEndProcessId();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(getConsoleLine(), "set A1 = 2");
    EXPECT_EQ(seen, std::vector<std::string>{"keyTyped(\"0x1\", 5, 0, 120, 0)"});
    EXPECT_TRUE(eventQueue.isEmpty());
    connectBackEnd(-1, -1);
    setEventLineHandler(nullptr);
    EXPECT_NE(waitForExit(pid), -1);
}

TEST_F(BackEndProcess, MissingFromPathEndsWithOneLineAndStatusOne) {
    setenv("PATH", dir.c_str(), 1);  // an empty folder: no java anywhere
    setProgramName("cellvane");
    EXPECT_EXIT(
        {
            alarm(30);
            startBackEnd();
        },
        ::testing::ExitedWithCode(1),
        "^Can't start the graphics back end \"java -jar pym.jar cellvane\": \"java\" was not "
        "found on the search path \\(PATH\\)\\. The graphics back end needs Java 17 or later, "
        "with its \"java\" command on the search path \\(PATH\\)\\.\n$");
    setProgramName("");
}

TEST_F(BackEndProcess, BackEndThatExitsAtOnceIsReportedWithItsMessage) {
    useScriptedJava("@on start @line Error: Unable to access jarfile pym.jar\n@on start @die\n");
    EXPECT_EXIT(
        {
            alarm(30);  // a lost end of pipe shows as a failed test, not a hung one
            startBackEnd();
            getPlatform()->pause(10);
            getPlatform()->pause(10);
        },
        ::testing::ExitedWithCode(1),
        "^(Writing to the graphics back end failed: Broken pipe|The graphics back end has ended "
        "\\(its reply pipe is closed\\)); its last message was: Error: Unable to access jarfile "
        "pym.jar\n$");
}

TEST_F(BackEndProcess, BackEndDyingMidWaitEndsWithStatusOne) {
    useScriptedJava("@on PYMConsole.getLine @die\nnever typed\n");
    EXPECT_EXIT(
        {
            alarm(30);  // a lost end of pipe shows as a failed test, not a hung one
            startBackEnd();
            getConsoleLine();
        },
        ::testing::ExitedWithCode(1),
        "^The graphics back end has ended \\(its reply pipe is closed\\)\n$");
}

TEST_F(BackEndProcess, KilledBackEndMakesTheNextWriteFail) {
    useScriptedJava("");
    EXPECT_EXIT(
        {
            alarm(30);  // a lost end of pipe shows as a failed test, not a hung one
            startBackEnd();
            kill(backEndProcessId(), SIGKILL);
            waitpid(backEndProcessId(), nullptr, 0);
            getPlatform()->clearConsole();  // held until the wait that follows
            getPlatform()->pause(1);
        },
        ::testing::ExitedWithCode(1), "^Writing to the graphics back end failed: Broken pipe\n$");
}

TEST_F(BackEndProcess, KilledBackEndEndsAWaitWithStatusOne) {
    // The back end holds the typed line, so it is killed while the program waits for it
    // (answering it would say that the last window closed, which ends the program with 0).
    useScriptedJava("@on GTimer.pause @line still alive\n@hold\n");
    EXPECT_EXIT(
        {
            alarm(30);  // a lost end of pipe shows as a failed test, not a hung one
            startBackEnd();
            int pid = backEndProcessId();
            getPlatform()->pause(1);
            sendRequest("PYMConsole.getLine()");
            flushRequests();  // as the wait for the line begins
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            awaitResult();
        },
        ::testing::ExitedWithCode(1),
        "^The graphics back end has ended \\(its reply pipe is closed\\); its last message was: "
        "still alive\n$");
}

}  // namespace
