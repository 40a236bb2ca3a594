/*
 * Checks the event records by themselves, without a window or back end: their text forms, and what
 * survives when a specific event is stored as a GEvent and converted back. The conversion keeps
 * all the data when the kinds match and otherwise gives an invalid event. On an invalid event the
 * window, source and timer getters return null, while the getters of the other details fail with a
 * message.
 */
#include "platform/event_records.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_helpers.h"

namespace {

// Records only hold these pointers; nothing behind them is ever touched.
GWindow* const SOME_WINDOW = reinterpret_cast<GWindow*>(0x1000);
GTimer* const SOME_TIMER = reinterpret_cast<GTimer*>(0x2000);
GObject* const SOME_SOURCE = reinterpret_cast<GObject*>(0x3000);

using test_helpers::failureOf;

// Text forms

TEST(EventTextTest, TextForms) {
    struct Case {
        // Held by value as the general type, so the specific text must come from data kept in
        // GEvent itself and not from the derived class.
        GEvent event;
        std::string expected;
    };
    // KEY_TYPED shows the character and the other two key types show the code, so (97, 65)
    // released gives 'A'. Values that are not printable ASCII appear in octal: 10 as \12, 200 as
    // \310, 256 as \400. An unknown type leaves the name empty, except for action events, which
    // print ACTION_PERFORMED whatever the type. Coordinates have six significant digits, so a
    // third becomes 0.333333 and a million 1e+06.
    const Case cases[] = {
        {GEvent(), "GEvent(NULL)"},
        {GWindowEvent(WINDOW_CLOSED, SOME_WINDOW), "GWindowEvent:WINDOW_CLOSED()"},
        {GWindowEvent(WINDOW_RESIZED, SOME_WINDOW), "GWindowEvent:WINDOW_RESIZED()"},
        {GWindowEvent(7, SOME_WINDOW), "GWindowEvent:()"},
        {GActionEvent(ACTION_PERFORMED, SOME_SOURCE, "ok"), "GActionEvent:ACTION_PERFORMED(ok)"},
        {GActionEvent(3, SOME_SOURCE, ""), "GActionEvent:ACTION_PERFORMED()"},
        {GTimerEvent(TIMER_TICKED, SOME_TIMER), "GTimerEvent:TIMER_TICKED()"},
        {GMouseEvent(MOUSE_CLICKED, SOME_WINDOW, 10, 20), "GMouseEvent:MOUSE_CLICKED(10, 20)"},
        {GMouseEvent(MOUSE_PRESSED, SOME_WINDOW, -1.5, 1.0 / 3),
         "GMouseEvent:MOUSE_PRESSED(-1.5, 0.333333)"},
        {GMouseEvent(MOUSE_DRAGGED, nullptr, 0, 1e6), "GMouseEvent:MOUSE_DRAGGED(0, 1e+06)"},
        {GMouseEvent(9, nullptr, 1, 2), "GMouseEvent:(1, 2)"},
        {GKeyEvent(KEY_TYPED, SOME_WINDOW, 97, 0), "GKeyEvent:KEY_TYPED('a')"},
        {GKeyEvent(KEY_PRESSED, SOME_WINDOW, 0, 10), "GKeyEvent:KEY_PRESSED('\\12')"},
        {GKeyEvent(KEY_RELEASED, SOME_WINDOW, 97, 65), "GKeyEvent:KEY_RELEASED('A')"},
        {GKeyEvent(KEY_TYPED, SOME_WINDOW, 200, 65), "GKeyEvent:KEY_TYPED('\\310')"},
        {GKeyEvent(KEY_PRESSED, SOME_WINDOW, 0, 256), "GKeyEvent:KEY_PRESSED('\\400')"},
        {GKeyEvent(KEY_TYPED, SOME_WINDOW, 127, 0), "GKeyEvent:KEY_TYPED('\\177')"},
        {GKeyEvent(5, SOME_WINDOW, 97, 98), "GKeyEvent:('\\0')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.event.toString(), c.expected);
    }
}

// A default-constructed event has no data but still names its class, with a question mark for the
// details; only the plain GEvent prints NULL.
TEST(EventTextTest, InvalidEventsOfEachKind) {
    EXPECT_EQ(GWindowEvent().toString(), "GWindowEvent(?)");
    EXPECT_EQ(GActionEvent().toString(), "GActionEvent(?)");
    EXPECT_EQ(GTimerEvent().toString(), "GTimerEvent(?)");
    EXPECT_EQ(GMouseEvent().toString(), "GMouseEvent(?)");
    EXPECT_EQ(GKeyEvent().toString(), "GKeyEvent(?)");
    EXPECT_FALSE(GEvent().isValid());
    EXPECT_EQ(GEvent().eventCategory(), EV_NONE);
}

// Conversions and getters

TEST(EventConversionTest, SameKindKeepsEverything) {
    GMouseEvent original(MOUSE_CLICKED, SOME_WINDOW, 10, 20);
    // Time and modifiers are not constructor arguments; they are set here to values other than
    // zero so that losing them in the conversion would show.
    original.setTime(42.5);
    original.setModifiers(3);
    GEvent general = original;
    EXPECT_EQ(general.toString(), "GMouseEvent:MOUSE_CLICKED(10, 20)");
    GMouseEvent back(general);
    EXPECT_TRUE(back.isValid());
    EXPECT_EQ(back.eventCategory(), EV_MOUSE);
    EXPECT_EQ(back.getEventType(), MOUSE_CLICKED);
    EXPECT_EQ(back.eventWindow(), SOME_WINDOW);
    EXPECT_EQ(back.getX(), 10);
    EXPECT_EQ(back.getY(), 20);
    EXPECT_EQ(back.getTime(), 42.5);
    EXPECT_EQ(back.getModifiers(), 3);

    // Character and code differ, so a mix-up of the two getters would be noticed.
    GKeyEvent key(GKeyEvent(KEY_TYPED, SOME_WINDOW, 65, 66));
    // The inner GEvent matters: without it this would be a plain copy of a GKeyEvent and the
    // conversion would not be tested.
    EXPECT_EQ(GKeyEvent(GEvent(key)).keyChar(), 'A');
    EXPECT_EQ(GKeyEvent(GEvent(key)).keyCode(), 66);
    GActionEvent action(GEvent(GActionEvent(ACTION_PERFORMED, SOME_SOURCE, "go")));
    EXPECT_EQ(action.eventSource(), SOME_SOURCE);
    EXPECT_EQ(action.actionCommand(), "go");
    EXPECT_EQ(GTimerEvent(GEvent(GTimerEvent(TIMER_TICKED, SOME_TIMER))).eventTimer(), SOME_TIMER);
    EXPECT_EQ(GWindowEvent(GEvent(GWindowEvent(WINDOW_RESIZED, SOME_WINDOW))).getEventType(),
              WINDOW_RESIZED);
}

TEST(EventConversionTest, OtherKindGivesInvalidEmptyEvent) {
    GEvent key = GKeyEvent(KEY_TYPED, SOME_WINDOW, 97, 97);
    key.setTime(5);
    GMouseEvent mouse(key);
    EXPECT_FALSE(mouse.isValid());
    // The category of an invalid event is not the same for every class: EV_NONE here, but EV_KEY
    // for the failed key conversion below. Only isValid() tells whether the conversion worked.
    EXPECT_EQ(mouse.eventCategory(), EV_NONE);
    EXPECT_EQ(mouse.toString(), "GMouseEvent(?)");
    EXPECT_EQ(mouse.eventWindow(), nullptr);
    EXPECT_EQ(failureOf([&] { mouse.getX(); }), "getX: Event is not valid");
    EXPECT_EQ(failureOf([&] { mouse.getY(); }), "getY: Event is not valid");
    EXPECT_EQ(failureOf([&] { mouse.getEventType(); }), "getEventType: Event is not valid");

    GKeyEvent fromMouse(GEvent(GMouseEvent(MOUSE_CLICKED, SOME_WINDOW, 1, 2)));
    EXPECT_FALSE(fromMouse.isValid());
    EXPECT_EQ(fromMouse.eventCategory(), EV_KEY);
    EXPECT_EQ(fromMouse.eventWindow(), nullptr);
    // Both key getters report the name getKey, and actionCommand() below reports getEventType, so
    // the message does not always name the getter called.
    EXPECT_EQ(failureOf([&] { fromMouse.keyChar(); }), "getKey: Event is not valid");
    EXPECT_EQ(failureOf([&] { fromMouse.keyCode(); }), "getKey: Event is not valid");

    GActionEvent fromTimer(GEvent(GTimerEvent(TIMER_TICKED, SOME_TIMER)));
    EXPECT_EQ(fromTimer.eventSource(), nullptr);
    EXPECT_EQ(failureOf([&] { fromTimer.actionCommand(); }), "getEventType: Event is not valid");
    // An empty GEvent converts like one of another kind.
    EXPECT_EQ(GTimerEvent(GEvent()).eventTimer(), nullptr);
    EXPECT_EQ(failureOf([] { GWindowEvent().getEventType(); }), "getEventType: Event is not valid");
    EXPECT_EQ(failureOf([] { GTimerEvent().getEventType(); }), "getEventType: Event is not valid");
}

}  // namespace
