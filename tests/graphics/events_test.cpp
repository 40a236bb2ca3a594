/*
 * Checks how event lines from the back end become GEvent values and how those are handed out by
 * the getNextEvent, waitForEvent and waitForClick calls. A test queues reply lines or fills the
 * global eventQueue, makes the call, and then compares both the event received and the exact
 * requests sent, because a call must not ask the back end while the queue can still serve it. The
 * fixture tests use a back end that only gives prepared answers; the later ones use a scripted
 * back end that produces event lines itself. Since eventQueue is shared by the whole process, each
 * test that uses it has to start with it empty.
 */
#include "graphics/events.h"

#include <gtest/gtest.h>

#include "graphics/objects.h"
#include "graphics/window.h"
#include "lib/error.h"
#include "platform/object_tables.h"
#include "platform/platform.h"
#include "tests/support/in_process_back_end.h"
#include "tests/support/test_helpers.h"

namespace {

// No objects live at these addresses. The events built from them may carry and compare the
// pointers, but code that dereferenced one would crash.
GWindow* const SOME_WINDOW = reinterpret_cast<GWindow*>(0x1000);
GTimer* const SOME_TIMER = reinterpret_cast<GTimer*>(0x2000);
GObject* const SOME_SOURCE = reinterpret_cast<GObject*>(0x3000);

// Decoding and handing out, against a pipe back end

class EventQueueTest : public ::testing::Test {
  protected:
    // The queue outlives a test, so it is emptied on both sides: a leftover event could satisfy
    // the next test's wait without the request that test expects.
    void SetUp() override { eventQueue.clear(); }
    void TearDown() override { eventQueue.clear(); }

    // Answers are queued with reply() before the call that reads them. takeRequests() returns what
    // was sent since the last time it was called, so tests also call it just to discard the
    // requests of their setup.
    SilentBackEnd backEnd;
};

// Runs one payload per row through parseEvent and checks text, time, modifiers and the object
// found for the id. Ids are looked up in the object tables, and an id that is not there, such as
// 0xdead, still gives a valid event, with a null object.
TEST_F(EventQueueTest, DecodesEachEventName) {
    GWindow window;
    GTimer timer(100);
    GRect button(10, 10);
    std::string w = idText(&window);
    std::string t = idText(&timer);
    std::string s = idText(&button);
    // The rectangle is entered by hand so that actionPerformed finds a source under its id.
    sourceTable().put(s, &button);
    backEnd.takeRequests();

    struct Case {
        std::string payload;
        std::string text;
        double time;
        int modifiers;
        // An untyped pointer, so that windows, timers and sources fit in one column; only the
        // address is compared.
        const void* object;
    };
    // Key payloads carry the character before the key code. Pressed and released events print the
    // code, so 97, 65 gives 'A' and code 10 prints as octal \12; typed events print the character.
    // Spaces between tokens and text after the closing parenthesis are ignored, and payloads
    // without a modifiers field report 0.
    const Case cases[] = {
        {"mousePressed(\"" + w + "\", 1.5, 2, 10, 20)", "GMouseEvent:MOUSE_PRESSED(10, 20)", 1.5, 2,
         &window},
        {"mouseReleased(\"" + w + "\", 2, 0, 0, 0)", "GMouseEvent:MOUSE_RELEASED(0, 0)", 2, 0,
         &window},
        {"mouseClicked(\"" + w + "\", -3, -1, -10, -20.5)", "GMouseEvent:MOUSE_CLICKED(-10, -20.5)",
         -3, -1, &window},
        {"mouseMoved(\"" + w + "\", 4, 0, 1, 2)", "GMouseEvent:MOUSE_MOVED(1, 2)", 4, 0, &window},
        {"  mouseDragged ( \"" + w + "\" ,5 ,  16 , 7,8 )  trailing",
         "GMouseEvent:MOUSE_DRAGGED(7, 8)", 5, 16, &window},
        {"keyPressed(\"" + w + "\", 6, 1, 0, 10)", "GKeyEvent:KEY_PRESSED('\\12')", 6, 1, &window},
        {"keyReleased(\"" + w + "\", 7, 0, 97, 65)", "GKeyEvent:KEY_RELEASED('A')", 7, 0, &window},
        {"keyTyped(\"" + w + "\", 8, 0, 65, 65)", "GKeyEvent:KEY_TYPED('A')", 8, 0, &window},
        {"keyTyped(\"" + w + "\", 8, 0, 321, 0)", "GKeyEvent:KEY_TYPED('A')", 8, 0, &window},
        {"actionPerformed(\"" + s + "\", \"say \\\"hi\\\"\", 9)",
         "GActionEvent:ACTION_PERFORMED(say \"hi\")", 9, 0, &button},
        {"timerTicked(\"" + t + "\", 10)", "GTimerEvent:TIMER_TICKED()", 10, 0, &timer},
        {"windowResized(\"" + w + "\", 11)", "GWindowEvent:WINDOW_RESIZED()", 11, 0, &window},
        {"mouseClicked(\"0xdead\", 12, 0, 1, 2)", "GMouseEvent:MOUSE_CLICKED(1, 2)", 12, 0,
         nullptr},
        {"timerTicked(\"0xdead\", 13)", "GTimerEvent:TIMER_TICKED()", 13, 0, nullptr},
        {"actionPerformed(\"0xdead\", \"x\", 14)", "GActionEvent:ACTION_PERFORMED(x)", 14, 0,
         nullptr},
        {"windowResized(\"0xdead\", 15)", "GWindowEvent:WINDOW_RESIZED()", 15, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        GEvent event = parseEvent(c.payload);
        EXPECT_TRUE(event.isValid());
        EXPECT_EQ(event.toString(), c.text);
        EXPECT_EQ(event.getTime(), c.time);
        EXPECT_EQ(event.getModifiers(), c.modifiers);
        const void* object = nullptr;
        // The object is read through the class that matches the category, so the general event is
        // converted to that class first.
        switch (event.eventCategory()) {
            case EV_MOUSE:
                object = GMouseEvent(event).eventWindow();
                break;
            case EV_KEY:
                object = GKeyEvent(event).eventWindow();
                break;
            case EV_WINDOW:
                object = GWindowEvent(event).eventWindow();
                break;
            case EV_ACTION:
                object = GActionEvent(event).eventSource();
                break;
            case EV_TIMER:
                object = GTimerEvent(event).eventTimer();
                break;
        }
        EXPECT_EQ(object, c.object);
    }
    // The character is cut to one byte: 321 - 256 = 65, which is 'A'. The key code beside it stays
    // 0.
    EXPECT_EQ(GKeyEvent(parseEvent("keyTyped(\"" + w + "\", 8, 0, 321, 0)")).keyChar(), 'A');
    EXPECT_EQ(GKeyEvent(parseEvent("keyTyped(\"" + w + "\", 8, 0, 321, 0)")).keyCode(), 0);
    // Decoding only reads the tables; nothing is sent for these events.
    EXPECT_TRUE(backEnd.takeRequests().empty());
    // The table would otherwise keep a pointer to the rectangle after it is destroyed at the end
    // of this test.
    sourceTable().remove(s);
}

// Decoding windowClosed has a side effect: the close request goes out from within parseEvent,
// before the event is returned. For an id that belongs to no window there is nothing to close, so
// nothing is sent.
TEST_F(EventQueueTest, WindowClosedClosesKnownWindowOnly) {
    GWindow window;
    backEnd.takeRequests();
    GEvent event = parseEvent("windowClosed(\"" + idText(&window) + "\", 3)");
    EXPECT_EQ(event.toString(), "GWindowEvent:WINDOW_CLOSED()");
    EXPECT_EQ(GWindowEvent(event).eventWindow(), &window);
    EXPECT_EQ(backEnd.takeRequests(),
              std::vector<std::string>{"GWindow.close(" + SilentBackEnd::id(&window) + ")"});

    GEvent unknown = parseEvent("windowClosed(\"0xdead\", 4)");
    EXPECT_EQ(GWindowEvent(unknown).eventWindow(), nullptr);
    EXPECT_TRUE(backEnd.takeRequests().empty());
}

// The close request follows the wait request directly, which shows that it is sent while the reply
// lines are being read and not when the caller looks at the event.
TEST_F(EventQueueTest, WindowClosedDuringWaitSendsCloseBeforeEventIsHandedOut) {
    GWindow window;
    backEnd.takeRequests();
    backEnd.reply("event:windowClosed(\"" + idText(&window) + "\", 3)");
    backEnd.reply("result:");
    GWindowEvent event;
    waitForEvent(event);
    EXPECT_EQ(event.eventWindow(), &window);
    EXPECT_EQ(backEnd.takeRequests(),
              (std::vector<std::string>{"GEvent.waitForEvent()",
                                        "GWindow.close(" + SilentBackEnd::id(&window) + ")"}));
}

TEST_F(EventQueueTest, LastWindowClosedEndsTheProgram) {
    // EXPECT_EXIT runs the statement in a child process, so the exit ends only that child and its
    // code can be checked here. The name is recognised with or without parentheses.
    EXPECT_EXIT(parseEvent("lastWindowClosed"), ::testing::ExitedWithCode(0), "");
    // Even while a typed line is awaited.
    backEnd.reply("event:lastWindowClosed()");
    EXPECT_EXIT(getConsoleLine(), ::testing::ExitedWithCode(0), "");
}

// One request can bring several events: lines read before the result line are queued, and the text
// of the result line is ignored. The second call is therefore served from the queue.
TEST_F(EventQueueTest, GetNextEventAsksOnlyWhenQueueIsEmpty) {
    backEnd.reply("event:mouseMoved(\"0xdead\", 1, 0, 5, 6)");
    backEnd.reply("event:bogus()");
    backEnd.reply("result:ignored text");
    GEvent first;
    ASSERT_TRUE(getNextEvent(first));
    EXPECT_EQ(first.toString(), "GMouseEvent:MOUSE_MOVED(5, 6)");
    EXPECT_EQ(backEnd.takeRequests(), std::vector<std::string>{"GEvent.getNextEvent()"});

    // The unknown name was queued as an invalid event and is handed out without a request.
    GEvent second;
    // The return value says that an event was taken from the queue, not that it is valid, so
    // callers have to check isValid() as well.
    ASSERT_TRUE(getNextEvent(second));
    EXPECT_FALSE(second.isValid());
    EXPECT_TRUE(backEnd.takeRequests().empty());

    backEnd.reply("result:");
    // Filled in beforehand to show that a call which finds no event leaves the caller's variable
    // untouched.
    GEvent none = GTimerEvent(TIMER_TICKED, SOME_TIMER);
    EXPECT_FALSE(getNextEvent(none));
    EXPECT_EQ(none.toString(), "GTimerEvent:TIMER_TICKED()");  // left as it was
    EXPECT_EQ(backEnd.takeRequests(), std::vector<std::string>{"GEvent.getNextEvent()"});
}

// Asking for one kind of event removes those of other kinds on the way; they are lost, not put
// back. Here the click in front of the timer event is gone after the first call.
TEST_F(EventQueueTest, GetNextEventOfOneKindDropsOthers) {
    eventQueue.enqueue(GMouseEvent(MOUSE_CLICKED, SOME_WINDOW, 1, 2));
    eventQueue.enqueue(GTimerEvent(TIMER_TICKED, SOME_TIMER));
    GTimerEvent tick;
    ASSERT_TRUE(getNextEvent(tick));
    EXPECT_EQ(tick.eventTimer(), SOME_TIMER);
    EXPECT_TRUE(eventQueue.isEmpty());
    EXPECT_TRUE(backEnd.takeRequests().empty());

    // The queued click is dropped, the first request brings a timer event that is dropped too, and
    // the second brings nothing. Only that empty answer ends the search with false, hence two
    // requests.
    eventQueue.enqueue(GMouseEvent(MOUSE_CLICKED, SOME_WINDOW, 1, 2));
    backEnd.reply("event:timerTicked(\"0xdead\", 1)");
    backEnd.reply("result:");
    backEnd.reply("result:");
    GKeyEvent key;
    EXPECT_FALSE(getNextEvent(key));
    EXPECT_FALSE(key.isValid());
    EXPECT_TRUE(eventQueue.isEmpty());
    EXPECT_EQ(backEnd.takeRequests(),
              (std::vector<std::string>{"GEvent.getNextEvent()", "GEvent.getNextEvent()"}));
}

TEST_F(EventQueueTest, WaitForEventBlocksUntilAnEventComes) {
    // An answer without any event must not end the wait, so the request is sent a second time.
    backEnd.reply("result:");
    backEnd.reply("event:keyTyped(\"0xdead\", 1, 0, 120, 0)");
    backEnd.reply("result:");
    GEvent event;
    waitForEvent(event);
    EXPECT_EQ(event.toString(), "GKeyEvent:KEY_TYPED('x')");
    EXPECT_EQ(backEnd.takeRequests(),
              (std::vector<std::string>{"GEvent.waitForEvent()", "GEvent.waitForEvent()"}));

    // The wait for a key discards the mouse move and the invalid event in front of it but leaves
    // what stands behind. The mouse wait then gets the press at x = 3, not the move at x = 1.
    eventQueue.enqueue(GMouseEvent(MOUSE_MOVED, SOME_WINDOW, 1, 2));
    eventQueue.enqueue(GEvent());
    eventQueue.enqueue(GKeyEvent(KEY_PRESSED, SOME_WINDOW, 0, 65));
    eventQueue.enqueue(GMouseEvent(MOUSE_PRESSED, SOME_WINDOW, 3, 4));
    GKeyEvent key;
    waitForEvent(key);
    EXPECT_EQ(key.keyCode(), 65);
    GMouseEvent mouse;
    waitForEvent(mouse);
    EXPECT_EQ(mouse.getX(), 3);
    EXPECT_TRUE(eventQueue.isEmpty());
    EXPECT_TRUE(backEnd.takeRequests().empty());
}

// A press is not a click, so the first five events are dropped. The general form stops at
// whichever comes first, a click or an action, and leaves the rest for the next call.
TEST_F(EventQueueTest, WaitForClickDropsEverythingButClicksAndActions) {
    eventQueue.enqueue(GKeyEvent(KEY_TYPED, SOME_WINDOW, 97, 0));
    eventQueue.enqueue(GTimerEvent(TIMER_TICKED, SOME_TIMER));
    eventQueue.enqueue(GWindowEvent(WINDOW_RESIZED, SOME_WINDOW));
    eventQueue.enqueue(GMouseEvent(MOUSE_PRESSED, SOME_WINDOW, 1, 1));
    eventQueue.enqueue(GEvent());
    eventQueue.enqueue(GMouseEvent(MOUSE_CLICKED, SOME_WINDOW, 5, 6));
    eventQueue.enqueue(GActionEvent(ACTION_PERFORMED, SOME_SOURCE, "go"));
    GEvent click;
    waitForClick(click);
    EXPECT_EQ(click.toString(), "GMouseEvent:MOUSE_CLICKED(5, 6)");
    GEvent action;
    waitForClick(action);
    EXPECT_EQ(action.toString(), "GActionEvent:ACTION_PERFORMED(go)");
    EXPECT_TRUE(backEnd.takeRequests().empty());

    // The mouse form drops actions; it waits on the back end once the queue runs dry.
    eventQueue.enqueue(GActionEvent(ACTION_PERFORMED, SOME_SOURCE, "skip"));
    backEnd.reply("event:mouseClicked(\"0xdead\", 1, 0, 7, 8)");
    backEnd.reply("result:");
    GMouseEvent mouse;
    waitForClick(mouse);
    EXPECT_EQ(mouse.getX(), 7);
    EXPECT_EQ(backEnd.takeRequests(), std::vector<std::string>{"GEvent.waitForClick()"});

    // The action form is the mirror image: it drops the click in front of the action.
    eventQueue.enqueue(GMouseEvent(MOUSE_CLICKED, SOME_WINDOW, 1, 1));
    eventQueue.enqueue(GActionEvent(ACTION_PERFORMED, SOME_SOURCE, "take"));
    GActionEvent taken;
    waitForClick(taken);
    EXPECT_EQ(taken.actionCommand(), "take");

    // Without an argument the click itself is consumed and not reported. The key typed after it
    // must still be in the queue.
    eventQueue.enqueue(GKeyEvent(KEY_TYPED, SOME_WINDOW, 97, 0));
    eventQueue.enqueue(GMouseEvent(MOUSE_CLICKED, SOME_WINDOW, 1, 1));
    eventQueue.enqueue(GKeyEvent(KEY_TYPED, SOME_WINDOW, 98, 0));
    waitForClick();
    ASSERT_FALSE(eventQueue.isEmpty());
    EXPECT_EQ(eventQueue.dequeue().toString(), "GKeyEvent:KEY_TYPED('b')");
}

TEST_F(EventQueueTest, TimerRequests) {
    // The id is kept as text because the requests are compared after the timer is gone; the inner
    // scope makes its destructor send deleteTimer before that.
    std::string id;
    {
        GTimer timer(250.5);
        id = SilentBackEnd::id(&timer);
        EXPECT_EQ(timerTable().get(idText(&timer)), &timer);
        timer.start();
        timer.stop();
    }
    EXPECT_EQ(backEnd.takeRequests(),
              (std::vector<std::string>{
                  "GTimer.create(" + id + ", 250.5)", "GTimer.startTimer(" + id + ")",
                  "GTimer.stopTimer(" + id + ")", "GTimer.deleteTimer(" + id + ")"}));
}

// Waits against a back end that writes its event lines as a real one does, unasked replies
// included.

using Lines = std::vector<std::string>;

// The four scripted events arrive during a single wait, so one request is enough although three
// events are dropped before the click.
TEST(EventWaitTest, WaitForClickSkipsEventsBeforeTheClick) {
    InProcessBackEnd backEnd(BackEndScript()
                                 .event("mouseMoved(\"0x1\", 1, 0, 3, 4)")
                                 .event("keyTyped(\"0x1\", 2, 0, 97, 97)")
                                 .event("actionPerformed(\"0x2\", \"ok\", 3)")
                                 .event("mouseClicked(\"0x1\", 4, 0, -3, 4.5)"));
    // These tests have no fixture, so they empty the queue themselves.
    eventQueue.clear();
    GMouseEvent click;
    waitForClick(click);
    EXPECT_EQ(click.toString(), "GMouseEvent:MOUSE_CLICKED(-3, 4.5)");
    EXPECT_EQ(click.getTime(), 4);
    EXPECT_EQ(click.eventWindow(), nullptr);  // no window has that id
    EXPECT_TRUE(eventQueue.isEmpty());
    EXPECT_EQ(backEnd.requests(), Lines{"GEvent.waitForClick()"});
}

TEST(EventWaitTest, WindowClosedByTheUserIsClosedBeforeTheEventIsSeen) {
    InProcessBackEnd backEnd;
    GWindow window(200, 100);
    backEnd.takeRequests();
    // The back end is idle, so the event line comes before the reply to the next request.
    backEnd.injectReply("event:windowClosed(\"" + idText(&window) + "\", 9)\n");
    // This discards only events that were already decoded. The injected line is still unread and
    // is decoded when the next request waits for its reply.
    eventQueue.clear();
    GEvent event;
    ASSERT_TRUE(getNextEvent(event));
    EXPECT_EQ(event.toString(), "GWindowEvent:WINDOW_CLOSED()");
    Lines requests = backEnd.takeRequests();
    EXPECT_EQ(requests,
              (Lines{"GEvent.getNextEvent()", "GWindow.close(\"" + idText(&window) + "\")"}));
}

TEST(EventWaitTest, LastWindowClosedEndsTheProgramWhileALineIsAwaited) {
    // The script has no typed line, so the back end answers the prompt with lastWindowClosed.
    EXPECT_EXIT(
        {
            InProcessBackEnd backEnd;
            getConsoleLine();
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
