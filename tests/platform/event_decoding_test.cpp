/*
 * Checks how event payloads become events, by two routes. In the first, a scripted back end mixes
 * event lines with typed lines, and getConsoleLine, while waiting for its result, passes the
 * events through the installed handler into eventQueue. In the second, parseEvent is called
 * directly on a payload. The queue and the handler are shared by the whole process, so tests that
 * use the queue empty it before they connect.
 */
#include "platform/event_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/transport.h"
#include "tests/support/in_process_back_end.h"
#include "tests/support/test_helpers.h"

namespace {

using test_helpers::failureOf;

// Empties the queue as it reads, so a second call lists only the events that arrived since the
// first.
std::vector<std::string> queuedTexts() {
    std::vector<std::string> texts;
    while (!eventQueue.isEmpty())
        texts.push_back(eventQueue.dequeue().toString());
    return texts;
}

// The in-process back end installs the decoder as the program's start does; no window or timer
// was ever set up here.
TEST(EventDecoding, EventsDuringAWaitAreQueuedInArrivalOrderOnceConnected) {
    eventQueue.clear();
    InProcessBackEnd backEnd(BackEndScript()
                                 .event("mouseClicked(\"0x1\", 1, 0, 2, 3)")
                                 .event("mouseClicked(\"0x1\" 2, 0, 4, 5)")
                                 .event("keyTyped(\"0x1\", 3, 0, 97, 0)")
                                 .typed("lost with the failure")
                                 .event("timerTicked(\"0x2\", 4)")
                                 .typed("next"));
    // The malformed event fails the wait that read it, once its result line has been read,
    // and the events around it are still queued.
    EXPECT_EQ(failureOf([] { getConsoleLine(); }), "Found \"2\" when expecting \",\"");
    EXPECT_EQ(queuedTexts(), (std::vector<std::string>{"GMouseEvent:MOUSE_CLICKED(2, 3)",
                                                       "GKeyEvent:KEY_TYPED('a')"}));
    // The failed wait used up its own typed line, so this wait starts at the timer event and
    // returns the line after it.
    EXPECT_EQ(getConsoleLine(), "next");
    EXPECT_EQ(queuedTexts(), std::vector<std::string>{"GTimerEvent:TIMER_TICKED()"});
}

TEST(EventDecoding, InstallingAgainAfterTheHandlerWasTakenAway) {
    eventQueue.clear();
    InProcessBackEnd backEnd(BackEndScript()
                                 .event("mouseMoved(\"0x1\", 1, 0, 1, 1)")
                                 .typed("a")
                                 .event("mouseMoved(\"0x1\", 2, 0, 2, 2)")
                                 .typed("b"));
    // With no handler the first event is dropped, not kept for later: after the decoder returns,
    // only the move to (2, 2) is queued.
    setEventLineHandler(nullptr);
    EXPECT_EQ(getConsoleLine(), "a");
    EXPECT_TRUE(eventQueue.isEmpty());
    installEventDecoder();
    EXPECT_EQ(getConsoleLine(), "b");
    EXPECT_EQ(queuedTexts(), std::vector<std::string>{"GMouseEvent:MOUSE_MOVED(2, 2)"});
}

TEST(EventDecoding, UnknownNameGivesInvalidEvent) {
    // Names match by exact case, and an empty payload gives an invalid event instead of a failure.
    for (std::string payload : {"somethingElse(\"x\", 1)", "MouseClicked(\"x\", 1, 0, 1, 2)", ""}) {
        SCOPED_TRACE(payload);
        GEvent event = parseEvent(payload);
        EXPECT_FALSE(event.isValid());
        EXPECT_EQ(event.eventCategory(), EV_NONE);
    }
}

TEST(EventDecoding, MalformedPayloadsFail) {
    struct Case {
        std::string payload;
        std::string message;
    };
    // The messages quote the token that stopped the parse: the end of the text shows as an empty
    // one, and in "-65" the minus is a token of its own, so the number conversion sees only "-".
    const Case cases[] = {
        {"mouseClicked(\"w\" 1, 0, 1, 2)", "Found \"1\" when expecting \",\""},
        {"mouseClicked \"w\", 1, 0, 1, 2)", "Found \"\"w\"\" when expecting \"(\""},
        {"timerTicked(\"t\", 1", "Found \"\" when expecting \")\""},
        {"keyTyped(\"w\", 1, 0, -65, 65)", "stringToInteger: Illegal integer format (-)"},
        {"mouseMoved(\"w\", 1, 0, x, 2)", "stringToReal: Illegal floating-point format (x)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(failureOf([&] { parseEvent(c.payload); }), c.message);
    }
}

}  // namespace
