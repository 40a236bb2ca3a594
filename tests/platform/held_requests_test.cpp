// Requests that wait for no reply are held and written together when the program is about to
// wait: the back end must have every one of them, in order, before the program waits for
// anything. First the buffer on its own, then the transport's use of it. The ways the program
// ends are in held_requests_at_the_end_test.cpp.

#include "platform/held_requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "lib/error.h"
#include "platform/console_streambuf.h"
#include "platform/platform.h"
#include "platform/transport.h"
#include "tests/support/in_process_back_end.h"
#include "tests/support/stand_in_objects.h"
#include "tests/support/test_helpers.h"

namespace {

using Lines = std::vector<std::string>;
using stand_in::WINDOW;
using test_helpers::failureOf;

// Two requests that wait for nothing, one of them a quoted text.
const Lines HELD = {"PYMConsole.clear()",
                    "GWindow.setTitle(\"" + idText(WINDOW) + "\", \"a \\042b\\042\")"};

void sendHeld() {
    getPlatform()->clearConsole();
    getPlatform()->setWindowTitle(WINDOW, "a \"b\"");
}

Lines& writes() {
    static Lines all;
    return all;
}

void recordWrite(const char* data, size_t size) {
    writes().push_back(std::string(data, size));
}

void failingWrite(const char*, size_t) {
    error("the write failed");
}

// No connection is made here: the buffer alone, as the transport uses it.
TEST(HeldRequestBuffer, HandsAllItHoldsToOneWriteAndThenHoldsNothing) {
    writes().clear();
    EXPECT_FALSE(requestsHeld());
    holdRequestLine("GWindow.clear(\"0x1\")");
    holdRequestLine("");
    EXPECT_TRUE(requestsHeld());
    writeHeldRequests(recordWrite);
    EXPECT_EQ(writes(), Lines{"GWindow.clear(\"0x1\")\n\n"});
    EXPECT_FALSE(requestsHeld());

    holdRequestLine("PYMConsole.clear()");
    EXPECT_EQ(failureOf([] { writeHeldRequests(failingWrite); }), "the write failed");
    EXPECT_FALSE(requestsHeld()) << "what a failed write took is not written again";
}

// A signal that ends the program while the held bytes are being written finds them on their way
// already (so they are not written twice); otherwise the last words write what is held, once.
TEST(HeldRequestBuffer, LastWordsWriteWhatIsHeldOnceAndNothingWhileItIsWritten) {
    int fds[2];
    ASSERT_TRUE(test_helpers::openPipe(fds));
    // Read as the back end does, while the words are written: on Windows a flush of a pipe
    // waits for its reader.
    std::string arrived;
    std::thread reader([&] { arrived = test_helpers::readAll(fds[0]); });
    holdRequestsFor(fds[1]);
    holdRequestLine("GWindow.clear(\"0x1\")");
    writeHeldRequests([](const char*, size_t) { sayLastWords(); });
    holdRequestLine("PYMConsole.print(\"last\")");
    sayLastWords();
    EXPECT_FALSE(requestsHeld());
    sayLastWords();
    holdRequestsFor(-1);
    holdRequestLine("GWindow.exitGraphics()");
    sayLastWords();  // no request pipe: nothing is written
    dropHeldRequests();
    close(fds[1]);
    reader.join();
    EXPECT_EQ(arrived, "PYMConsole.print(\"last\")\n");
    close(fds[0]);
}

// The scripted back end answers a waiting request only once it has read it, after the lines
// before it: a wait that began with requests still held would never end (hence the guard).
TEST(HeldRequests, GoOutBeforeEveryWaitForTheBackEnd) {
    struct Case {
        const char* wait;
        BackEndScript script;
        std::function<void()> call;
        std::string request;
    };
    const Case cases[] = {
        {"a reply", BackEndScript(), [] { getPlatform()->getScreenWidth(); },
         "GWindow.getScreenWidth()"},
        {"a pause", BackEndScript(), [] { getPlatform()->pause(10); }, "GTimer.pause(10)"},
        {"a typed line", BackEndScript().typed("set A1 = 2"),
         [] { EXPECT_EQ(getConsoleLine(), "set A1 = 2"); }, "PYMConsole.getLine()"},
        {"the next event", BackEndScript(), [] { getPlatform()->requestNextEvent(); },
         "GEvent.getNextEvent()"},
        {"an event", BackEndScript().event("timerTicked(\"0x1\", 5)"),
         [] { getPlatform()->requestWaitForEvent(); }, "GEvent.waitForEvent()"},
        {"a click", BackEndScript().event("mouseClicked(\"0x1\", 5, 0, 1, 2)"),
         [] { getPlatform()->requestWaitForClick(); }, "GEvent.waitForClick()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        test_helpers::HangGuard guard(60, std::string("held requests before ") + c.wait);
        InProcessBackEnd backEnd(c.script);
        setEventLineHandler(nullptr);
        sendHeld();
        c.call();
        Lines expected = HELD;
        expected.push_back(c.request);
        EXPECT_EQ(backEnd.arrivedRequests(), expected);
    }
}

// Until the program waits, nothing is written; then everything held goes out at once, in the
// order sent, also when there is more than the buffer holds.
TEST(HeldRequests, AreWrittenInOrderWhenTheProgramWaits) {
    InProcessBackEnd backEnd;
    Lines expected;
    for (int i = 0; i < 2000; i++) {
        getPlatform()->setLabel(stand_in::OBJ, "label " + std::to_string(i));
        expected.push_back("GLabel.setLabel(\"" + idText(stand_in::OBJ) + "\", \"label " +
                           std::to_string(i) + "\")");
    }
    Lines arrived = backEnd.arrivedRequests();
    EXPECT_LT(arrived.size(), expected.size()) << "held back until the program waits";
    EXPECT_EQ(arrived, Lines(expected.begin(), expected.begin() + arrived.size()));
    getPlatform()->pause(1);
    expected.push_back("GTimer.pause(1)");
    EXPECT_EQ(backEnd.arrivedRequests(), expected);
}

// A line longer than the whole buffer goes out on its own, after what was held before it.
TEST(HeldRequests, ALongLineKeepsItsPlace) {
    InProcessBackEnd backEnd;
    const std::string longText(100000, 'x');
    sendHeld();
    getPlatform()->setLabel(stand_in::OBJ, longText);
    getPlatform()->clearConsole();
    Lines expected = HELD;
    expected.push_back("GLabel.setLabel(\"" + idText(stand_in::OBJ) + "\", \"" + longText + "\")");
    expected.push_back("PYMConsole.clear()");
    EXPECT_EQ(backEnd.requests(), expected);
}

// Flushing the console stream flushes the connection: standard error is tied to it, so what was
// sent before a failure is shown (on standard error, in a message box that waits for the user)
// reaches the back end first.
TEST(HeldRequests, GoOutWithAFlushOfTheConsole) {
    InProcessBackEnd backEnd;
    ConsoleStreambuf buffer;
    std::ostream console(&buffer);
    sendHeld();
    console << "text" << std::flush;
    Lines expected = HELD;
    expected.push_back("PYMConsole.print(\"text\")");
    EXPECT_EQ(backEnd.arrivedRequests(), expected);
}

}  // namespace
