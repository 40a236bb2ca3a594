// What the harness starts never reaches the terminal the tests run on: a test run on a terminal
// of its own (a pseudo-terminal that is its controlling terminal) starts processes through the
// child-process launcher and the program runner, and none of them can open /dev/tty, so that
// the real back end's line console writes nothing there.

#include "tests/support/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

namespace {

using test_helpers::TempFolder;

// A shell line that says whether the process it runs in has a controlling terminal.
const char* const PROBE = "if (: < /dev/tty) 2>/dev/null; then echo terminal; else echo none; fi";

// What the probe says when the launcher starts it.
std::string probedByChildProcess() {
    ChildProcess probe({"sh", "-c", PROBE});
    std::string line;
    return probe.readLine(line, 30000) ? line : "<no answer>";
}

// What the probe says when the runner starts it in the program's place.
std::string probedByTheRunner() {
    TempFolder folder;
    harness::RunOptions options;
    options.wrapper = {"sh", "-c", PROBE};
    std::string said = harness::runProgram(folder.path, options).standardOutput;
    if (said.empty() || said.back() != '\n')
        return "<no answer>";
    said.pop_back();
    return said;
}

// The real back end's line console, as the protocol tests start it, prints and ends.
std::string realBackEndPrints() {
    if (!harness::fileExists(harness::backEndJar()))
        return "not built";
    ChildProcess::Options options;
    options.javaOptions = "-Dpym.headless=true";
    ChildProcess backEnd({"java", "-jar", harness::backEndJar(), "Probe"}, options);
    backEnd.send("PYMConsole.print(\"printed\")");
    backEnd.send("PYMConsole.println()");
    backEnd.send("GWindow.exitGraphics()");
    return backEnd.waitExit(60000) == 0 ? "ended" : "did not end well";
}

// Everything the terminal has been given so far.
std::string shownOn(int terminal) {
    std::string shown;
    char buffer[4096];
    pollfd ready{terminal, POLLIN, 0};
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
        ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            break;
        shown.append(buffer, static_cast<size_t>(n));
    }
    return shown;
}

TEST(Harness, NothingTheTestsStartFindsTheirTerminal) {
    int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)
        GTEST_SKIP() << "no pseudo-terminal can be made here";
    std::string device = ptsname(terminal);
    // Held open here too, so that what reached the terminal stays readable after the test.
    int held = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    int answers[2];
    ASSERT_TRUE(test_helpers::openPipe(answers));

    // The test on the terminal: a session of its own whose controlling terminal it is.
    pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        std::string said;
        if (setsid() < 0 || ioctl(held, TIOCSCTTY, 0) < 0 || open("/dev/tty", O_RDWR) < 0) {
            said = "<the test could not be given the terminal>";
        } else {
            said = "launcher: " + probedByChildProcess() + "\nrunner: " + probedByTheRunner() +
                   "\nreal back end: " + realBackEndPrints() + "\n";
        }
        test_helpers::writeAll(answers[1], said);
        _exit(0);
    }
    close(answers[1]);
    std::string said = test_helpers::readAll(answers[0]);
    close(answers[0]);
    int status = 0;
    waitpid(test, &status, 0);
    std::string backEnd = harness::fileExists(harness::backEndJar()) ? "ended" : "not built";
    EXPECT_EQ(said, "launcher: none\nrunner: none\nreal back end: " + backEnd + "\n");
    EXPECT_EQ(shownOn(terminal), "");
    close(held);
    close(terminal);
}

}  // namespace
