#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// In a child just forked, before it starts its program: a session of its own without a
// controlling terminal, so that nothing started from it finds the terminal the tests run on
// (/dev/tty) to write to; and, since the terminal's Ctrl-C no longer reaches it, ended with the
// test (SIGTERM once the forking thread has gone; Linux). Every process a test starts begins so.
void leaveTheTestsTerminal();

// A child process that a test talks to the way the program talks to the graphics back end:
// its standard input is a pipe the test writes, and its standard output and standard error are
// one pipe whose bytes a thread of the test collects as they come (so that a child that writes
// a lot never blocks while the test is still writing to it).
//
//     ChildProcess backEnd({"java", "-jar", backEndJar(), "Probe"}, {.javaOptions = "..."});
//     backEnd.send("GWindow.getScreenWidth()");
//     EXPECT_EQ(backEnd.awaitResult(TIMEOUT_MS), "1920");
class ChildProcess {
  public:
    struct Options {
        // The folder it runs in; empty: the current one.
        std::string folder;
        // JDK_JAVA_OPTIONS for it; empty: that variable is removed.
        std::string javaOptions;
        // Variables set (name, value) in its environment on top of the test's.
        std::vector<std::pair<std::string, std::string>> env;
    };

    // Starts argv[0], searched on PATH. Throws std::runtime_error when it cannot be started.
    explicit ChildProcess(const std::vector<std::string>& argv, Options options = Options());
    // Closes its input, asks it to end (SIGTERM), and kills it if it has not ended soon after.
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes the line and a line feed; false when the child no longer reads.
    bool send(const std::string& line);
    // Writes the bytes as they are; false when the child no longer reads.
    bool sendBytes(const std::string& bytes);
    void closeInput();

    // The next output line not yet read, without its line end (a "\r" before it is dropped);
    // false when none comes within the time or the output has ended.
    bool readLine(std::string& line, int timeoutMs);

    // Reads lines until one begins "result:" and returns the text after it; event lines met on
    // the way go to events (without "event:"), other lines are dropped. "<no result>" when no
    // result comes within the time.
    std::string awaitResult(int timeoutMs, std::vector<std::string>* events = nullptr);

    // Everything it has written so far, whether read or not.
    std::string output();

    // Waits until the child has read every byte written to it so far; false when it has not
    // within the time.
    bool waitUntilInputRead(int timeoutMs);

    bool running();
    // Waits for it to end: its exit status (128 + the signal when a signal ended it), or -1
    // when it did not end within the time (it is then killed).
    int waitExit(int timeoutMs);

    pid_t processId() const { return pid; }

  private:
    void collect();
    bool reap(bool block);

    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    bool ended = false;
    int status = -1;

    std::mutex lock;
    std::condition_variable grown;
    std::string received;
    size_t readUpTo = 0;
    bool outputEnded = false;
    std::thread reader;
};
