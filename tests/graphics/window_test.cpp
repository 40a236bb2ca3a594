/*
 * Checks the request lines that windows and a few free graphics functions write to the back end,
 * and the state a window keeps on the program side. A typical test creates its objects, takes the
 * creation requests out of the way, makes the calls under test and compares the complete list of
 * new requests, so an extra, missing or reordered request fails. Ids depend on object addresses,
 * so expected lines are built at run time, from placeholders or from an id read out of an earlier
 * request.
 */
#include "graphics/window.h"

#include <gtest/gtest.h>

#include <functional>

#include "graphics/objects.h"
#include "lib/error.h"
#include "platform/object_tables.h"
#include "platform/platform.h"
#include "tests/support/in_process_back_end.h"
#include "tests/support/test_helpers.h"

namespace {

using Lines = std::vector<std::string>;

using test_helpers::failureOf;

class WindowTest : public ::testing::Test {
  protected:
    // GoogleTest makes a new fixture for each test, so no requests carry over. The member outlives
    // the locals of the test body, so windows and shapes destroyed there still have a back end to
    // write to.
    SilentBackEnd backEnd;
};

// Visibility appears in neither creation request: hidden and visible windows send the same two
// lines and differ only in isVisible.
TEST_F(WindowTest, ConstructorsCreateCompoundThenWindow) {
    struct Case {
        std::string name;
        std::function<GWindow*()> make;
        // The text is kept apart from the numbers because the request rounds: 1.0 / 3 is sent as
        // 0.333333, while getWidth must still return the full double.
        std::string size;  // as the create request writes it
        double width, height;
        bool visible;
    };
    const Case cases[] = {
        {"no arguments", [] { return new GWindow(); }, "500, 300", 500, 300, true},
        {"hidden", [] { return new GWindow(false); }, "500, 300", 500, 300, false},
        {"size", [] { return new GWindow(1174, 540); }, "1174, 540", 1174, 540, true},
        {"size, hidden", [] { return new GWindow(0.5, 1.0 / 3, false); }, "0.5, 0.333333", 0.5,
         1.0 / 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GWindow* window = c.make();
        Lines requests = backEnd.takeRequests();
        ASSERT_EQ(requests.size(), 2u);
        // The test has no pointer to the window's compound, so its id is taken from the first
        // request and then expected in the window's creation and in the final delete.
        std::string top = SilentBackEnd::firstId(requests[0]);
        EXPECT_EQ(requests[0], "GCompound.create(" + top + ")");
        EXPECT_EQ(requests[1],
                  "GWindow.create(" + SilentBackEnd::id(window) + ", " + c.size + ", " + top + ")");
        EXPECT_EQ(windowTable().get(idText(window)), window);
        EXPECT_EQ(window->getWidth(), c.width);
        EXPECT_EQ(window->getHeight(), c.height);
        EXPECT_EQ(window->isVisible(), c.visible);
        EXPECT_EQ(window->getColor(), "#000000");
        EXPECT_EQ(window->getTitle(), "");

        // Both texts are made while the window exists, as they are needed after the delete. The
        // window must go before its compound, and its table entry must be gone too.
        std::string id = SilentBackEnd::id(window);
        std::string key = idText(window);
        delete window;
        EXPECT_EQ(backEnd.takeRequests(),
                  (Lines{"GWindow.delete(" + id + ")", "GObject.delete(" + top + ")"}));
        EXPECT_EQ(windowTable().get(key), nullptr);
    }
}

// The setVisible calls change isVisible but add no request, so the expected list starts with
// close. The title is stored as given and escaped only in the request, where a quote becomes \042
// and a line feed becomes \n.
TEST_F(WindowTest, PlainRequests) {
    GWindow window;
    GRect box(1, 1);
    backEnd.takeRequests();
    window.setVisible(false);
    EXPECT_FALSE(window.isVisible());
    window.setVisible(true);
    EXPECT_TRUE(window.isVisible());
    window.close();
    window.requestFocus();
    window.repaint();
    window.setTitle("Sheet \"1\"\n");
    window.addToRegion(&box, "NORTH");
    window.setRegionAlignment("SOUTH", "CENTER");
    EXPECT_EQ(window.getTitle(), "Sheet \"1\"\n");
    // The "@B" pair stands before "@" because "@" also matches the start of "@B"; replaced first,
    // it would leave the window's id followed by a stray B.
    EXPECT_EQ(
        backEnd.takeRequests(),
        SilentBackEnd::withIds(
            {"GWindow.close(@)", "GWindow.requestFocus(@)", "GWindow.repaint(@)",
             "GWindow.setTitle(@, \"Sheet \\0421\\042\\n\")", "GWindow.addToRegion(@, @B, \"NORTH\")",
             "GWindow.setRegionAlignment(@, \"SOUTH\", \"CENTER\")"},
            {{"@B", &box}, {"@", &window}}));
}

TEST_F(WindowTest, ColourIsStoredInNormalFormAndNotSent) {
    GWindow window;
    backEnd.takeRequests();
    struct Case {
        std::string text;
        std::string stored;
    };
    const Case cases[] = {
        {"LightGray", "#BFBFBF"}, {"#99ffff", "#99FFFF"}, {"", ""}, {"RED", "#FF0000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        window.setColor(c.text);
        EXPECT_EQ(window.getColor(), c.stored);
    }
    window.setColor(0x123456);
    EXPECT_EQ(window.getColor(), "#123456");
    // Text starting with # that is not a valid number and an unknown name give different messages.
    // Neither failure may disturb the colour set before, #123456.
    EXPECT_EQ(failureOf([&] { window.setColor("#12 34"); }), "setColor: Illegal color - #12 34");
    EXPECT_EQ(failureOf([&] { window.setColor("Grey"); }), "setColor: Undefined color - Grey");
    EXPECT_EQ(window.getColor(), "#123456");
    EXPECT_TRUE(backEnd.takeRequests().empty());
}

TEST_F(WindowTest, DrawAddRemoveAndClear) {
    GWindow window;
    // The constructor creates the compound first, so request 0 carries the compound's id.
    std::string top = SilentBackEnd::firstId(backEnd.takeRequests()[0]);
    GRect a(10, 10);
    GRect b(10, 10);
    backEnd.takeRequests();
    window.draw(&a);
    window.draw(&a, 3, 4);
    window.add(&a);
    window.add(&b, 5, 6);
    window.remove(&a);
    // Adding a again puts it behind b in the order of adding, which is why clear removes b first
    // and then a, before its own request.
    window.remove(&a);  // no longer there: nothing
    window.add(&a);
    window.clear();
    EXPECT_EQ(a.getParent(), nullptr);
    // The point lies inside both squares, a at (3, 4) and b at (5, 6), so null shows that neither
    // is left.
    EXPECT_EQ(window.objectAt(6, 7), nullptr);
    Lines expected = SilentBackEnd::withIds(
        {"GWindow.draw(@W, @A)", "GObject.setLocation(@A, 3, 4)", "GWindow.draw(@W, @A)",
         "GCompound.add(TOP, @A)", "GObject.setLocation(@B, 5, 6)", "GCompound.add(TOP, @B)",
         "GCompound.remove(@A)", "GCompound.add(TOP, @A)", "GCompound.remove(@B)",
         "GCompound.remove(@A)", "GWindow.clear(@W)"},
        {{"@W", &window}, {"@A", &a}, {"@B", &b}});
    // TOP stands for an id already held as quoted text, not for an object pointer, so it is filled
    // in here and not by withIds.
    for (std::string& line : expected) {
        std::string::size_type at = line.find("TOP");
        if (at != std::string::npos)
            line.replace(at, 3, top);
    }
    EXPECT_EQ(backEnd.takeRequests(), expected);
}

TEST_F(WindowTest, ObjectAtFindsTheTopmost) {
    GWindow window;
    GRect under(0, 0, 50, 50);
    GRect over(20, 20, 50, 50);
    GOval ring(100, 0, 20, 20);
    window.add(&under);
    window.add(&over);
    window.add(&ring);
    EXPECT_EQ(window.objectAt(30, 30), &over);
    EXPECT_EQ(window.objectAt(10, 10), &under);
    // The oval has its centre at (110, 10) and radius 10. The point is 9 away on both axes, and
    // 0.81 + 0.81 is more than 1.
    EXPECT_EQ(window.objectAt(101, 1), nullptr);  // inside the bounds, outside the oval
    EXPECT_EQ(window.objectAt(110, 10), &ring);
    EXPECT_EQ(window.objectAt(80, 80), nullptr);
    under.sendToFront();
    EXPECT_EQ(window.objectAt(30, 30), &under);
    window.remove(&under);
    EXPECT_EQ(window.objectAt(30, 30), &over);
    // The shapes are declared after the window and so destroyed before it; clearing detaches them
    // while all still exist.
    window.clear();
}

// The stored colour reaches the back end here, as a setColor on a temporary shape that is created,
// drawn and deleted within one call. A line has its end points in the create request and needs no
// setLocation.
TEST_F(WindowTest, ShapesDrawnInTheWindowColour) {
    GWindow window;
    window.setColor("Blue");
    backEnd.takeRequests();
    struct Case {
        std::string name;
        std::function<void(GWindow&)> draw;
        Lines requests;  // "@" is the temporary shape, "@W" the window
    };
    const Case cases[] = {
        {"drawLine",
         [](GWindow& w) { w.drawLine(GPoint(1, 2), GPoint(3, 4)); },
         {"GLine.create(@, 1, 2, 3, 4)", "GObject.setColor(@, \"#0000FF\")", "GWindow.draw(@W, @)",
          "GObject.delete(@)"}},
        {"drawRect",
         [](GWindow& w) { w.drawRect(GRectangle(1, 2, 3, 4)); },
         {"GRect.create(@, 3, 4)", "GObject.setLocation(@, 1, 2)",
          "GObject.setColor(@, \"#0000FF\")", "GWindow.draw(@W, @)", "GObject.delete(@)"}},
        {"fillRect",
         [](GWindow& w) { w.fillRect(1, 2, 3, 4); },
         {"GRect.create(@, 3, 4)", "GObject.setLocation(@, 1, 2)",
          "GObject.setColor(@, \"#0000FF\")", "GObject.setFilled(@, true)", "GWindow.draw(@W, @)",
          "GObject.delete(@)"}},
        {"drawOval",
         [](GWindow& w) { w.drawOval(1, 2, 3, 4); },
         {"GOval.create(@, 3, 4)", "GObject.setLocation(@, 1, 2)",
          "GObject.setColor(@, \"#0000FF\")", "GWindow.draw(@W, @)", "GObject.delete(@)"}},
        {"fillOval",
         [](GWindow& w) { w.fillOval(GRectangle(1, 2, 3, 4)); },
         {"GOval.create(@, 3, 4)", "GObject.setLocation(@, 1, 2)",
          "GObject.setColor(@, \"#0000FF\")", "GObject.setFilled(@, true)", "GWindow.draw(@W, @)",
          "GObject.delete(@)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw(window);
        Lines requests = backEnd.takeRequests();
        ASSERT_FALSE(requests.empty());
        std::string shape = SilentBackEnd::firstId(requests[0]);
        // "@W" has to be filled in first, since the loop below replaces every "@" that remains
        // with the shape's id.
        Lines expected = SilentBackEnd::withIds(c.requests, {{"@W", &window}});
        for (std::string& line : expected) {
            std::string::size_type at;
            while ((at = line.find('@')) != std::string::npos)
                line.replace(at, 1, shape);
        }
        EXPECT_EQ(requests, expected);
    }
}

// Angles are in degrees, counterclockwise, while y grows downwards: length 10 at 90 from (100,
// 100) ends at y = 100 - 10 = 90.
TEST_F(WindowTest, LineAtAngle) {
    GWindow window;
    backEnd.takeRequests();
    GPoint end = window.drawLineAtAngle(100, 100, 10, 90);
    EXPECT_EQ(end, GPoint(100, 90));
    Lines requests = backEnd.takeRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0],
              "GLine.create(" + SilentBackEnd::firstId(requests[0]) + ", 100, 100, 100, 90)");
    end = window.drawLineAtAngle(GPoint(0, 0), 2, 180);
    // With a rounded pi, 2 * sin(pi) is about 2.4e-16 and not 0. A start at 0 does not absorb such
    // a remainder as 100 does above, hence the tolerance.
    EXPECT_NEAR(end.getX(), -2, 1e-12);
    EXPECT_NEAR(end.getY(), 0, 1e-12);
    backEnd.takeRequests();
}

TEST_F(WindowTest, FreeFunctions) {
    // These calls wait for an answer, so each reply is queued before the call that reads it.
    backEnd.reply("result:ok");
    pause(10);
    backEnd.reply("result:OK");
    // Only the exact text "ok" counts as success here; "OK" becomes the error message. The request
    // was sent before the failure, so it is still in the list below.
    EXPECT_EQ(failureOf([] { pause(2.5); }), "OK");
    backEnd.reply("result:1920");
    EXPECT_EQ(getScreenWidth(), 1920);
    backEnd.reply("result:1080.5");
    EXPECT_EQ(getScreenHeight(), 1080.5);
    EXPECT_EQ(backEnd.takeRequests(),
              (Lines{"GTimer.pause(10)", "GTimer.pause(2.5)", "GWindow.getScreenWidth()",
                     "GWindow.getScreenHeight()"}));
}

TEST_F(WindowTest, ExitGraphicsSendsItsRequestAndEndsWithZero) {
    // The call ends its process, so EXPECT_EXIT runs it in a child and the test itself goes on.
    EXPECT_EXIT(exitGraphics(), ::testing::ExitedWithCode(0), "");
    // The child wrote into the same pipe before it ended.
    EXPECT_EQ(backEnd.takeRequests(), Lines{"GWindow.exitGraphics()"});
}

}  // namespace
