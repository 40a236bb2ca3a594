#include "platform/transport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lib/error.h"
#include "lib/string_utils.h"
#include "lib/token_scanner.h"
#include "os/os_process.h"
#include "platform/platform.h"
#include "tests/support/in_process_back_end.h"
#include "tests/support/test_helpers.h"

namespace {

using test_helpers::failureOf;

// A write to a pipe without reader names the system's cause between these two parts. Its text
// is the system's own ("Broken pipe" on POSIX, a sentence that differs between versions of
// Windows), so only its presence is checked.
void expectWriteFailure(const std::string& message, const std::string& lastWords) {
    const std::string head = "Writing to the graphics back end failed: ";
    const std::string tail = "; its last message was: " + lastWords;
    ASSERT_GT(message.size(), head.size() + tail.size()) << message;
    EXPECT_EQ(message.substr(0, head.size()), head) << message;
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << message;
}

// The message of the BackEndFailure the action throws, or "(no failure)".
template <typename Action>
std::string backEndFailureOf(Action action) {
    try {
        action();
    } catch (const BackEndFailure& failure) {
        return failure.what();
    }
    return "(no failure)";
}

// The transport over a back end that answers nothing: a test writes the reply bytes up front
// (injectReply) and reads the request bytes afterwards. Event lines go to a handler that
// records them.
class Transport : public ::testing::Test {
  protected:
    void SetUp() override {
        setEventLineHandler(recordEvent);
        events().clear();
    }

    void TearDown() override { setEventLineHandler(nullptr); }

    static std::vector<std::string>& events() {
        static std::vector<std::string> seen;
        return seen;
    }

    static void recordEvent(const std::string& payload) { events().push_back(payload); }

    // Kills the back end and sends a request: the message the fatal handler gets for the
    // failed write.
    std::string failedWriteMessage() {
        backEnd.kill();
        try {
            sendRequest("GWindow.clear(\"0x1\")");
            flushRequests();
        } catch (const BackEndFailure& failure) {
            return failure.what();
        }
        ADD_FAILURE() << "no failure";
        return "";
    }

    SilentBackEnd backEnd;
};

TEST_F(Transport, RequestIsSentByteForByteWithOneLineFeed) {
    sendRequest("GWindow.draw(\"0x1\", \"0x2\")");
    sendRequest("");
    sendRequest("raw \"quote\" \\ stays\ttab");
    EXPECT_EQ(backEnd.sentBytes(),
              "GWindow.draw(\"0x1\", \"0x2\")\n\nraw \"quote\" \\ stays\ttab\n");
}

TEST_F(Transport, ReadReplyLineEndsAtLineFeedOrCarriageReturn) {
    backEnd.injectReply("one\ntwo\r\nthree\rfour\n");
    EXPECT_EQ(readReplyLine(), "one");
    EXPECT_EQ(readReplyLine(), "two");
    EXPECT_EQ(readReplyLine(), "");
    EXPECT_EQ(readReplyLine(), "three");
    EXPECT_EQ(readReplyLine(), "four");
}

TEST_F(Transport, AwaitResultSkipsOtherLinesAndPassesEventsInOrder) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string result;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"plain", "result:42\n", "42", {}},
        {"empty result", "result:\n", "", {}},
        {"events first", "event:a(1)\nevent:b(2)\nresult:x\n", "x", {"a(1)", "b(2)"}},
        {"crlf", "event:a(1)\r\nresult:x y\r\n", "x y", {"a(1)"}},
        {"noise dropped", "\nhello\nResult:no\n event:no\nresult:yes\n", "yes", {}},
        {"result text keeps colons", "result:result:event:\n", "result:event:", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events().clear();
        backEnd.injectReply(c.bytes);
        EXPECT_EQ(awaitResult(), c.result);
        EXPECT_EQ(events(), c.events);
    }
}

// The pipe is read in blocks, so one read may bring several lines: each wait still takes
// exactly its own result, and the events before, between and after the results reach the
// handler in arrival order, the later ones only when their own wait reads them.
TEST_F(Transport, LinesReadTogetherAreHandedOutOneByOneInOrder) {
    backEnd.injectReply("event:a\nresult:1\nevent:b\r\nevent:c\nresult:2\nevent:d\nnoise");
    EXPECT_EQ(awaitResult(), "1");
    EXPECT_EQ(events(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(awaitResult(), "2");
    EXPECT_EQ(events(), (std::vector<std::string>{"a", "b", "c"}));
    // The rest of the last line comes with a later write and joins the part already read.
    backEnd.injectReply(" more\nevent:e\nresult:3\n");
    EXPECT_EQ(awaitResult(), "3");
    EXPECT_EQ(events(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    backEnd.kill();
    EXPECT_THROW(readReplyLine(), BackEndFailure);
}

TEST_F(Transport, LineLongerThanOneReadIsWhole) {
    std::string text(10000, 'x');
    for (size_t i = 0; i < text.size(); i += 7)
        text[i] = static_cast<char>('a' + i % 26);
    backEnd.injectReply("result:" + text + "\nresult:after\n");
    EXPECT_EQ(awaitResult(), text);
    EXPECT_EQ(awaitResult(), "after");
}

TEST_F(Transport, CrlfReplyLeavesNothingBehindForTheNextWait) {
    backEnd.injectReply("result:first\r\nresult:second\r\n");
    EXPECT_EQ(awaitResult(), "first");
    EXPECT_EQ(awaitResult(), "second");
}

TEST_F(Transport, EventLinesWithoutHandlerAreDropped) {
    setEventLineHandler(nullptr);
    backEnd.injectReply("event:mouseClicked(\"0x1\", 1, 0, 2, 3)\nresult:done\n");
    EXPECT_EQ(awaitResult(), "done");
    EXPECT_TRUE(events().empty());
}

// What an event line means is for the layer above: connecting hands event lines to the handler
// set before, not to a decoder of its own.
TEST(TransportConnection, KeepsTheEventHandlerItWasGiven) {
    static std::vector<std::string> seen;
    seen.clear();
    int replies[2], requests[2];
    ASSERT_TRUE(test_helpers::openPipe(replies));
    ASSERT_TRUE(test_helpers::openPipe(requests));
    setEventLineHandler([](const std::string& payload) { seen.push_back(payload); });
    connectBackEnd(replies[0], requests[1]);
    test_helpers::writeAll(replies[1], "event:mouseClicked(\"0x1\", 1, 0, 2, 3)\nresult:done\n");
    EXPECT_EQ(awaitResult(), "done");
    EXPECT_EQ(seen, std::vector<std::string>{"mouseClicked(\"0x1\", 1, 0, 2, 3)"});
    connectBackEnd(-1, -1);
    setEventLineHandler(nullptr);
    for (int fd : {replies[0], replies[1], requests[0], requests[1]})
        close(fd);
}

TEST_F(Transport, HandlerFailureLeavesTheWaitOnceItsResultIsRead) {
    setEventLineHandler([](const std::string& payload) {
        if (payload.compare(0, 3, "bad") == 0)
            error("bad event " + payload);
        recordEvent(payload);
    });
    backEnd.injectReply("event:bad1\nevent:good\nevent:bad2\nresult:late\nresult:next\n");
    ASSERT_EQ(failureOf([&] { awaitResult(); }), "bad event bad1");
    // The failed wait took its own result with it: the next wait gets the next one.
    EXPECT_EQ(events(), std::vector<std::string>{"good"});
    EXPECT_EQ(awaitResult(), "next");
}

TEST_F(Transport, AwaitOkAcceptsExactlyOk) {
    backEnd.injectReply("result:ok\n");
    EXPECT_NO_THROW(awaitOk());
    for (const std::string text : {"OK", "ok ", "", "Can't find sound file x.wav"}) {
        SCOPED_TRACE(text);
        backEnd.injectReply("result:" + text + "\n");
        EXPECT_EQ(failureOf([&] { awaitOk(); }), text);
    }
}

TEST_F(Transport, EndOfPipeIsFatalAndNamesTheLastOtherLine) {
    backEnd.injectReply("event:x\nError: Unable to access jarfile pym.jar\n\nresult:1\nlast words");
    backEnd.kill();
    EXPECT_EQ(awaitResult(), "1");
    try {
        awaitResult();
        FAIL() << "no failure";
    } catch (const BackEndFailure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "The graphics back end has ended (its reply pipe is closed); its last message "
                  "was: last words");
    }
}

TEST(ReplyPipeEnd, TheLastOtherLineIsCutToAReadableLength) {
    struct Case {
        std::string line;
        std::string shown;
    };
    const std::string a199(199, 'a');
    const Case cases[] = {
        {std::string(200, 'a'), std::string(200, 'a')},
        {std::string(201, 'b'), std::string(200, 'b') + "... (201 bytes in all)"},
        // A two-byte character across the cut is left out whole.
        {a199 + "\xC3\xA9xyz", a199 + "... (204 bytes in all)"},
        {std::string(60000, 'c'), std::string(200, 'c') + "... (60000 bytes in all)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.size());
        SilentBackEnd backEnd;
        backEnd.injectReply(c.line);
        backEnd.kill();
        try {
            readReplyLine();
            ADD_FAILURE() << "no failure";
        } catch (const BackEndFailure& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      "The graphics back end has ended (its reply pipe is closed); its last "
                      "message was: " +
                          c.shown);
        }
    }
}

TEST_F(Transport, EndOfPipeWithoutMessageSaysOnlyWhatHappened) {
    backEnd.kill();
    try {
        readReplyLine();
        FAIL() << "no failure";
    } catch (const BackEndFailure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "The graphics back end has ended (its reply pipe is closed)");
    }
}

TEST_F(Transport, FailedWriteIsFatalAndNamesWhatTheBackEndSaid) {
    backEnd.injectReply("java: something went wrong\n");
    expectWriteFailure(failedWriteMessage(), "java: something went wrong");
}

TEST_F(Transport, FailedWriteNamesLastWordsAlreadyRead) {
    // The back end's last words came in the same read as the result before them.
    backEnd.injectReply("result:1\njava: out of memory\n");
    EXPECT_EQ(awaitResult(), "1");
    expectWriteFailure(failedWriteMessage(), "java: out of memory");
}

// Every use of a dead back end fails again (nothing is silently dropped while the process
// lives on), and a new connection works as before.
TEST(DeadBackEnd, EveryLaterRequestFailsUntilReconnected) {
    {
        InProcessBackEnd backEnd;
        getPlatform()->pause(1);
        backEnd.kill();
        for (int round = 0; round < 2; round++) {
            SCOPED_TRACE(round);
            // Held until the program waits; writing it then fails, and so does the read after.
            EXPECT_NO_THROW(getPlatform()->clearConsole());
            EXPECT_EQ(backEndFailureOf([] { awaitResult(); }).rfind("Writing to the graphics", 0),
                      0u);
            EXPECT_EQ(backEndFailureOf([] { awaitResult(); }),
                      "The graphics back end has ended (its reply pipe is closed)");
        }
    }
    InProcessBackEnd backEnd;
    EXPECT_NO_THROW(getPlatform()->pause(1));
    EXPECT_EQ(backEnd.requests(), std::vector<std::string>{"GTimer.pause(1)"});
}

TEST(DeadBackEnd, NoConnectionIsReportedAsSuch) {
    connectBackEnd(-1, -1);
    setFatalHandler([](const std::string& message) { throw BackEndFailure(message); });
    try {
        sendRequest("GWindow.exitGraphics()");
        ADD_FAILURE() << "sent";
    } catch (const BackEndFailure& failure) {
        EXPECT_STREQ(failure.what(),
                     "The graphics back end is not started (no request can be sent)");
    }
    EXPECT_THROW(readReplyLine(), BackEndFailure);
    setFatalHandler(nullptr);
}

// A wait for a reply looks for it before it sleeps only where the program has three processors
// or more to run on: on one the back end cannot answer meanwhile, and on two it needs the
// processor the program would look on.
TEST(ReplyPolling, OnlyAProgramOnThreeProcessorsOrMoreLooksBeforeItSleeps) {
    for (int processors : {1, 2})
        EXPECT_EQ(replyPollMicroseconds(processors), 0) << processors;
    for (int processors : {3, 4, 15, 1024})
        EXPECT_GT(replyPollMicroseconds(processors), 0) << processors;
}

// The decision a program really makes, narrowed to one processor and to three.
TEST(ReplyPolling, TheDecisionFollowsTheProcessorsTheProgramMayRunOn) {
    auto looks = [] { return replyPollMicroseconds(osProcessorsAvailable()) > 0 ? 1 : 0; };
    EXPECT_EQ(test_helpers::onProcessors(1, looks), 0);
    int onThree = test_helpers::onProcessors(3, looks);
    if (onThree < 0)
        GTEST_SKIP() << "fewer than three processors to try";
    EXPECT_EQ(onThree, 1);
}

TEST(ProgramName, IsKept) {
    setProgramName("cellvane");
    EXPECT_EQ(getProgramName(), "cellvane");
    setProgramName("");
    EXPECT_EQ(getProgramName(), "");
}

}  // namespace
