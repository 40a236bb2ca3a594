#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "os/os_process.h"
#include "tests/support/test_helpers.h"

// The processors the process may run on, and the reads that look for an answer before they
// sleep.

namespace {

// A process narrowed to some of the processors (as taskset narrows a program) counts those, not
// the machine's.
TEST(OsProcessors, TheCountFollowsTheAffinity) {
    EXPECT_EQ(test_helpers::onProcessors(1, osProcessorsAvailable), 1);
    int two = test_helpers::onProcessors(2, osProcessorsAvailable);
    if (two < 0)
        GTEST_SKIP() << "one processor only: no wider set to try";
    EXPECT_EQ(two, 2);
}

void pauseMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A read that looks before it sleeps gets the same bytes as one that does not, whether they
// were there before it, came while it looked or came only once it slept; and it sees the end of
// the pipe that comes while it looks. (The bytes are written without the flush of osWriteAll,
// which on Windows waits for the reader.)
TEST(OsProcessors, AReadThatLooksFirstGetsWhatComesBeforeDuringAndAfterTheLook) {
    OsPipe pipe = osCreatePipe("no pipe");
    char buffer[16];

    test_helpers::writeAll(pipe.writeEnd, "before");
    size_t got = osReadSome(pipe.readEnd, buffer, sizeof buffer, 1000);
    EXPECT_EQ(std::string(buffer, got), "before");

    // Reads with a look of lookMicros while another thread, after delayMs, does what comes.
    auto readWhile = [&](int delayMs, int lookMicros, const std::function<void()>& comes) {
        std::thread other([&] {
            pauseMs(delayMs);
            comes();
        });
        size_t n = osReadSome(pipe.readEnd, buffer, sizeof buffer, lookMicros);
        other.join();
        return std::string(buffer, n);
    };
    // A look of up to ten seconds, the bytes after a few milliseconds.
    EXPECT_EQ(readWhile(20, 10000000, [&] { test_helpers::writeAll(pipe.writeEnd, "during"); }),
              "during");
    // A look of a microsecond, the bytes long after it.
    EXPECT_EQ(readWhile(100, 1, [&] { test_helpers::writeAll(pipe.writeEnd, "after"); }), "after");
    // The end of the pipe while it looks.
    got = readWhile(20, 10000000, [&] { osClose(pipe.writeEnd); }).size();
    EXPECT_EQ(got, 0u);
    osClose(pipe.readEnd);
}

}  // namespace
