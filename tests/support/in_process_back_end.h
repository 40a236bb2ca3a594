#pragma once

#include <initializer_list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/scripted_back_end.h"

// What the fatal path of the transport raises while a stand-in is alive (instead of ending the
// test process): the one line the program would have written to standard error.
class BackEndFailure : public std::runtime_error {
  public:
    explicit BackEndFailure(const std::string& message) : std::runtime_error(message) {}
};

// The stand-ins for the back end inside the test process: anonymous pipes, as the program's own
// are, connected to the transport (connectBackEnd) for the object's whole life, and a thread
// that reads every request line the program writes. While one lives, a transport failure (end of
// the reply pipe, failed write) throws BackEndFailure instead of ending the process. Only one
// may exist at a time (the transport has one connection).
//
// InProcessBackEnd: the scripted back end answers on that thread, as the real one would.
//
//     InProcessBackEnd backEnd(BackEndScript().typed("set A1 = 1"));
//     ... code that sends requests ...
//     EXPECT_EQ(backEnd.requests(), (std::vector<std::string>{"GWindow.create(...)", ...}));
//
// SilentBackEnd (below): nothing answers on its own; the test writes each reply up front.
class InProcessBackEnd {
  public:
    explicit InProcessBackEnd(BackEndScript script = BackEndScript());

    // Disconnects the transport, stops the thread, closes every pipe end and restores the
    // default fatal handler.
    ~InProcessBackEnd();

    InProcessBackEnd(const InProcessBackEnd&) = delete;
    InProcessBackEnd& operator=(const InProcessBackEnd&) = delete;

    // Every request line received since the last takeRequests (since the start at first),
    // after every line already sent has been handled. Like every look at what the back end
    // got, it first writes what the program holds (flushRequests), as a wait of the program
    // would.
    std::vector<std::string> requests();

    // The same, and later calls return only lines that arrive after this one.
    std::vector<std::string> takeRequests();

    // Every request line that has reached the back end so far (since the start), once what is
    // in the pipe has been handled, without making the program write what it still holds: for
    // tests of when held requests go out.
    std::vector<std::string> arrivedRequests();

    // Every byte received on the request pipe so far, line ends included, once every byte
    // already sent has been read.
    std::string sentBytes();

    // The console transcript (printed text, line ends, typed lines with "\n").
    std::string transcript();

    // Kills the back end now: both of its pipe ends are closed, as when the process dies.
    // Bytes already written to the program stay readable.
    void kill();

    // Writes raw bytes to the program as if the back end had written them.
    void injectReply(const std::string& bytes);
    // Writes one line (a line feed is added) for the program to read.
    void reply(const std::string& line) { injectReply(line + "\n"); }

  private:
    void run();
    void waitUntilDrained();
    void waitUntilPipeDrained();
    void closeBackEndEnds();

    // The system's part, in in_process_back_end_posix.cpp and in_process_back_end_win32.cpp.
    static void makePipe(int& readEnd, int& writeEnd);
    static void closeFd(int& fd);
    void prepareWorker();
    void stopWorker();
    // Waits until request bytes (or the end of the pipe) are there; false once told to stop.
    bool awaitRequestBytes();
    // Under the lock: bytes read now (> 0), 0 when none are waiting, -1 at the end of the pipe.
    long readRequestBytes(char* buffer, size_t size);
    // Bytes waiting in the request pipe; -1 when it cannot tell (the writer has gone).
    long unreadRequestBytes();

    ScriptedBackEnd engine;
    std::mutex lock;
    std::thread worker;
    size_t taken = 0;
    std::string received;

    int fromBackEndRead = -1;   // program reads replies here
    int fromBackEndWrite = -1;  // back end writes replies here
    int toBackEndRead = -1;     // back end reads requests here
    int toBackEndWrite = -1;    // program writes requests here
    int wakeRead = -1;          // POSIX: a byte here stops the thread's wait
    int wakeWrite = -1;
    bool stopping = false;  // Windows: the thread polls the pipe and this flag (under the lock)
    bool backEndClosed = false;
};

// A stand-in that answers nothing on its own: every reply and event line a test expects the
// program to read is written up front (reply, replyLabelMetrics), before the request that reads
// it, and the request lines the program wrote are read back afterwards (takeRequests,
// sentBytes). A waiting request without a scripted reply waits for ever, so every one must have
// its reply.
class SilentBackEnd : public InProcessBackEnd {
  public:
    SilentBackEnd();

    // The replies of one label measurement: size, then ascent, then descent.
    void replyLabelMetrics(double width, double height, double ascent, double descent);
    // The replies a new label needs (it is measured twice).
    void replyNewLabel(double width, double height, double ascent, double descent);

    // The id argument of an object as the requests write it.
    static std::string id(const void* object);

    // The lines with every placeholder (such as "@R") replaced by the id argument of its object.
    static std::vector<std::string> withIds(
        std::vector<std::string> lines,
        std::initializer_list<std::pair<std::string, const void*>> ids);

    // The first quoted argument of a request line, quotes included ("" when there is none):
    // the id of an object the test cannot reach.
    static std::string firstId(const std::string& line);
};
