// The graphics classes against the shared scripted back end (a back end on a thread that
// answers with fixed metrics), rather than against replies written by the test itself.

#include <gtest/gtest.h>

#include "graphics/events.h"
#include "graphics/objects.h"
#include "graphics/window.h"
#include "platform/platform.h"
#include "tests/support/in_process_back_end.h"

namespace {

using Lines = std::vector<std::string>;

TEST(ScriptedBackEndTest, LabelTakesTheReportedMetrics) {
    InProcessBackEnd backEnd;
    std::string id;
    {
        GLabel label("hello", 10, 30);
        id = "\"" + idText(&label) + "\"";
        EXPECT_EQ(label.getBounds(),
                  GRectangle(10, 30 - scripted::FONT_ASCENT, scripted::labelWidth("hello"),
                             scripted::LINE_HEIGHT));
        EXPECT_EQ(label.getFontDescent(), scripted::FONT_DESCENT);
        label.setLabel("a \"quoted\" text");
        EXPECT_EQ(label.getWidth(), scripted::labelWidth("a \"quoted\" text"));
    }
    EXPECT_EQ(
        backEnd.requests(),
        (Lines{"GLabel.create(" + id + ", \"hello\")", "GLabel.setFont(" + id + ", \"Dialog-13\")",
               "GLabel.getGLabelSize(" + id + ")", "GLabel.getFontAscent(" + id + ")",
               "GLabel.getFontDescent(" + id + ")", "GLabel.getGLabelSize(" + id + ")",
               "GLabel.getFontAscent(" + id + ")", "GLabel.getFontDescent(" + id + ")",
               "GObject.setLocation(" + id + ", 10, 30)",
               "GLabel.setLabel(" + id + ", \"a \\042quoted\\042 text\")",
               "GLabel.getGLabelSize(" + id + ")", "GObject.delete(" + id + ")"}));
}

TEST(ScriptedBackEndTest, WaitForClickSkipsEventsBeforeTheClick) {
    InProcessBackEnd backEnd(BackEndScript()
                                 .event("mouseMoved(\"0x1\", 1, 0, 3, 4)")
                                 .event("keyTyped(\"0x1\", 2, 0, 97, 97)")
                                 .event("actionPerformed(\"0x2\", \"ok\", 3)")
                                 .event("mouseClicked(\"0x1\", 4, 0, -3, 4.5)"));
    eventQueue.clear();
    GMouseEvent click;
    waitForClick(click);
    EXPECT_EQ(click.toString(), "GMouseEvent:MOUSE_CLICKED(-3, 4.5)");
    EXPECT_EQ(click.getTime(), 4);
    EXPECT_EQ(click.eventWindow(), nullptr);  // no window has that id
    EXPECT_TRUE(eventQueue.isEmpty());
    EXPECT_EQ(backEnd.requests(), Lines{"GEvent.waitForClick()"});
}

TEST(ScriptedBackEndTest, WindowClosedByTheUserIsClosedBeforeTheEventIsSeen) {
    InProcessBackEnd backEnd;
    GWindow window(200, 100);
    backEnd.takeRequests();
    // The back end is idle, so the event line comes before the reply to the next request.
    backEnd.injectReply("event:windowClosed(\"" + idText(&window) + "\", 9)\n");
    eventQueue.clear();
    GEvent event;
    ASSERT_TRUE(getNextEvent(event));
    EXPECT_EQ(event.toString(), "GWindowEvent:WINDOW_CLOSED()");
    Lines requests = backEnd.takeRequests();
    EXPECT_EQ(requests,
              (Lines{"GEvent.getNextEvent()", "GWindow.close(\"" + idText(&window) + "\")"}));
}

TEST(ScriptedBackEndTest, LastWindowClosedEndsTheProgramWhileALineIsAwaited) {
    // The script has no typed line, so the back end answers the prompt with lastWindowClosed.
    EXPECT_EXIT(
        {
            InProcessBackEnd backEnd;
            installEventDecoder();
            getConsoleLine();
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
