#pragma once

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scripted_back_end.h"

// What the fatal path of the transport raises while an InProcessBackEnd is alive (instead of
// ending the test process): the one line the program would have written to standard error.
class BackEndFailure : public std::runtime_error {
  public:
    explicit BackEndFailure(const std::string& message) : std::runtime_error(message) {}
};

// A scripted back end on a thread of the test process, connected to the transport
// (connectBackEnd) for its whole life. While it lives, a transport failure (end of the reply
// pipe, failed write) throws BackEndFailure instead of ending the process.
//
//     InProcessBackEnd backEnd(BackEndScript().typed("set A1 = 1"));
//     ... code that sends requests ...
//     EXPECT_EQ(backEnd.requests(), (std::vector<std::string>{"GWindow.create(...)", ...}));
//
// Only one may exist at a time (the transport has one connection).
class InProcessBackEnd {
  public:
    explicit InProcessBackEnd(BackEndScript script = BackEndScript());

    // Disconnects the transport, stops the thread, closes every pipe end and restores the
    // default fatal handler.
    ~InProcessBackEnd();

    InProcessBackEnd(const InProcessBackEnd&) = delete;
    InProcessBackEnd& operator=(const InProcessBackEnd&) = delete;

    // Every request line received since the last takeRequests (since the start at first),
    // after every line already sent has been handled.
    std::vector<std::string> requests();

    // The same, and later calls return only lines that arrive after this one.
    std::vector<std::string> takeRequests();

    // The console transcript (printed text, line ends, typed lines with "\n").
    std::string transcript();

    // Kills the back end now: both of its pipe ends are closed, as when the process dies.
    void kill();

    // Descriptors of the program's side, for tests that write or read raw bytes.
    int replyReadFd() const { return fromBackEndRead; }
    int requestWriteFd() const { return toBackEndWrite; }

    // Writes raw bytes to the program as if the back end had written them.
    void injectReply(const std::string& bytes);

  private:
    void run();
    void stopWorker();
    void waitUntilDrained();
    void closeBackEndEnds();

    ScriptedBackEnd engine;
    std::mutex lock;
    std::thread worker;
    size_t taken = 0;

    int fromBackEndRead = -1;   // program reads replies here
    int fromBackEndWrite = -1;  // back end writes replies here
    int toBackEndRead = -1;     // back end reads requests here
    int toBackEndWrite = -1;    // program writes requests here
    int wakeRead = -1;   // POSIX: a byte here stops the thread's poll
    int wakeWrite = -1;
    std::atomic<bool> stopping{false};  // Windows: the thread polls the pipe and this flag
    bool backEndClosed = false;
};
