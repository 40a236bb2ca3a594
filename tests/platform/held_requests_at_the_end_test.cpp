// Requests held back until the program waits reach the back end however the program ends:
// each ending runs in a child process (POSIX only: it needs fork) connected to pipes, and the
// test reads what arrived.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "platform/console_streambuf.h"
#include "platform/event_decoding.h"
#include "os/file_save.h"
#include "platform/transport.h"
#include "tests/support/test_helpers.h"

namespace {

const std::string HELD = "GWindow.clear(\"0x1\")\nPYMConsole.print(\"last \\042words\\042\")\n";

void sendHeld() {
    sendRequest("GWindow.clear(\"0x1\")");
    sendRequest("PYMConsole.print(\"last \\042words\\042\")");
}

// How a child ended, as the parent saw it.
struct Ended {
    std::string requests;  // every byte that reached the back end's side
    int exitStatus = -1;   // -1 when a signal ended it
    int signal = 0;
};

// Runs body in a child whose transport is connected to fresh pipes: the reply pipe gets the
// replies given (and is closed at once when closeReplies is set), the request pipe is read by
// the parent until the child's end. duringRun, when given, runs in the parent once the child
// has written a byte to the ready descriptor that body gets, with the child's id and the
// parent's end of the request pipe.
Ended runChild(const std::string& replies, bool closeReplies,
               const std::function<void(int ready)>& body,
               const std::function<void(pid_t child, int requests)>& duringRun = nullptr) {
    int toChild[2], fromChild[2], ready[2];
    if (!test_helpers::openPipe(toChild) || !test_helpers::openPipe(fromChild) ||
        !test_helpers::openPipe(ready)) {
        ADD_FAILURE() << "no pipes";
        return Ended();
    }
    test_helpers::writeAll(toChild[1], replies);
    pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        close(fromChild[0]);
        if (closeReplies)
            close(toChild[1]);
        connectBackEnd(toChild[0], fromChild[1]);
        setEventLineHandler(nullptr);
        body(ready[1]);
        _exit(99);  // the ending did not end it
    }
    close(ready[1]);
    close(fromChild[1]);
    close(toChild[0]);
    if (closeReplies)
        close(toChild[1]);
    if (duringRun) {
        char byte;
        if (read(ready[0], &byte, 1) == 1)
            duringRun(child, fromChild[0]);
    }
    Ended ended;
    ended.requests = test_helpers::readAll(fromChild[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ended.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    for (int fd : {fromChild[0], ready[0]})
        close(fd);
    if (!closeReplies)
        close(toChild[1]);
    return ended;
}

void signalReady(int ready) {
    test_helpers::writeAll(ready, "x");
}

// The child keeps computing, its requests held, until a signal ends it.
[[noreturn]] void computeForEver() {
    volatile unsigned long n = 0;
    while (true)
        n = n + 1;
}

TEST(HeldRequestsAtTheEnd, ReachTheBackEndWhateverEndsTheProgram) {
    struct Case {
        const char* ending;
        std::string replies;
        bool closeReplies;
        std::function<void(int)> body;
        std::function<void(pid_t, int)> duringRun;
        int exitStatus;
        int signal;
    };
    auto killWith = [](int sig) { return [sig](pid_t child, int) { kill(child, sig); }; };
    const Case cases[] = {
        {"exit", "", false,
         [](int) {
             sendHeld();
             std::exit(3);
         },
         nullptr, 3, 0},
        {"the graphics library's end (quit, the last window closed)", "", false,
         [](int) {
             sendHeld();
             endGraphicsProgram(0);
         },
         nullptr, 0, 0},
        {"abort", "", false,
         [](int) {
             sendHeld();
             std::abort();
         },
         nullptr, -1, SIGABRT},
        {"SIGTERM while computing", "", false,
         [](int ready) {
             sendHeld();
             signalReady(ready);
             computeForEver();
         },
         killWith(SIGTERM), -1, SIGTERM},
        {"SIGINT", "", false,
         [](int ready) {
             sendHeld();
             signalReady(ready);
             computeForEver();
         },
         killWith(SIGINT), -1, SIGINT},
        {"SIGHUP", "", false,
         [](int ready) {
             sendHeld();
             signalReady(ready);
             computeForEver();
         },
         killWith(SIGHUP), -1, SIGHUP},
        {"SIGQUIT", "", false,
         [](int ready) {
             sendHeld();
             signalReady(ready);
             computeForEver();
         },
         killWith(SIGQUIT), -1, SIGQUIT},
        // The read that meets the end of the reply pipe comes after the held lines went out.
        {"the back end gone (a fatal failure of the connection)", "", true,
         [](int) {
             sendHeld();
             awaitResult();
         },
         nullptr, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        Ended ended = runChild(c.replies, c.closeReplies, c.body, c.duringRun);
        EXPECT_EQ(ended.requests, HELD);
        EXPECT_EQ(ended.exitStatus, c.exitStatus);
        EXPECT_EQ(ended.signal, c.signal);
    }
}

// A failure that ends the program is written to standard error (and shown in a message box,
// which waits for the user) only after what was sent before it reached the back end.
TEST(HeldRequestsAtTheEnd, ReachTheBackEndBeforeAFailureIsShown) {
    std::string arrivedBeforeTheEnd;
    Ended ended = runChild(
        "", false,
        [](int ready) {
            redirectConsole();
            sendHeld();
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 2);
            std::cerr << "Error: shown" << std::endl;
            signalReady(ready);
            pause();  // the box waits for the user
        },
        [&](pid_t child, int requests) {
            // What is there while the child still waits.
            fcntl(requests, F_SETFL, O_NONBLOCK);
            test_helpers::waitUntil(
                [&] {
                    arrivedBeforeTheEnd += test_helpers::readAll(requests);
                    return arrivedBeforeTheEnd.size() >= HELD.size();
                },
                10);
            fcntl(requests, F_SETFL, 0);
            kill(child, SIGKILL);
        });
    // SIGKILL runs nothing on its way: what arrived was written before the wait.
    EXPECT_EQ(ended.signal, SIGKILL);
    EXPECT_EQ(arrivedBeforeTheEnd + ended.requests, HELD);
    EXPECT_EQ(arrivedBeforeTheEnd, HELD);
}

// A signal during a save removes the save's temporary file and still writes what was held.
TEST(HeldRequestsAtTheEnd, ASignalDuringASaveWritesThemAndLeavesNoFileBehind) {
    test_helpers::TempFolder temp("cellvane-held");
    const std::string target = (temp / "sheet.txt").string();
    test_helpers::writeFile(target, "A1 = 1\n");
    int blocker[2];
    ASSERT_TRUE(test_helpers::openPipe(blocker));
    Ended ended = runChild(
        "", false,
        [&](int ready) {
            close(blocker[1]);
            sendHeld();
            saveFile(target, [&](std::ostream& out) {
                out << "A1 = 2\n";
                signalReady(ready);
                char byte;
                while (read(blocker[0], &byte, 1) != 0) {
                }
                computeForEver();
            });
        },
        [](pid_t child, int) { kill(child, SIGTERM); });
    close(blocker[0]);
    close(blocker[1]);
    EXPECT_EQ(ended.signal, SIGTERM);
    EXPECT_EQ(ended.requests, HELD);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"sheet.txt"});
    EXPECT_EQ(test_helpers::readFile(target), "A1 = 1\n");
}

}  // namespace
