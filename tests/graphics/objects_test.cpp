/*
 * Checks the graphics objects from two sides: the requests each operation sends to the back end,
 * and the state the object keeps for its own getters. Most tests create objects on the stack,
 * discard the creation requests with takeRequests(), act, and compare the new requests as text,
 * with withIds() putting the objects' ids in place of markers such as "@". Constructors of images
 * and labels wait for answers, so those must be queued before the object is made. Bounds,
 * containment and stacking are checked in tables of named cases. Stack objects that were put into
 * a compound are taken out before the test ends, because the compound holds plain pointers to
 * them.
 */
#include "graphics/objects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "lib/error.h"
#include "platform/platform.h"
#include "tests/support/in_process_back_end.h"
#include "tests/support/test_helpers.h"

namespace {

using Lines = std::vector<std::string>;

using test_helpers::failureOf;

// The back end is a member, so it is built before a test body runs and destroyed after the body's
// local objects, whose destructors still send delete requests through it.
class ObjectsTest : public ::testing::Test {
  protected:
    SilentBackEnd backEnd;
};

// Creation: the requests of every constructor, the type and the text form.

TEST_F(ObjectsTest, CreationRequestsTypesAndTexts) {
    struct Case {
        // Building is put off until the row is reached, and the back end is passed in so that a
        // row can queue the answers its constructor will wait for. The caller owns the returned
        // object.
        std::function<GObject*(SilentBackEnd&)> make;
        Lines requests;  // "@" stands for the new object's id
        std::string type;
        std::string text;
    };
    // Numbers are written with six significant digits, as a stream does by default: 1.0 / 3
    // becomes 0.333333 and 1000000, having seven digits, becomes 1e+06. A round rectangle made
    // without a corner size gets 10.
    const Case cases[] = {
        {[](SilentBackEnd&) { return new GRect(96, 15); },
         {"GRect.create(@, 96, 15)"},
         "GRect",
         "GRect(0, 0, 96, 15)"},
        {[](SilentBackEnd&) { return new GRect(22, 15, 96, 15); },
         {"GRect.create(@, 96, 15)", "GObject.setLocation(@, 22, 15)"},
         "GRect",
         "GRect(22, 15, 96, 15)"},
        {[](SilentBackEnd&) { return new GRoundRect(30, 20); },
         {"GRoundRect.create(@, 30, 20, 10)"},
         "GRoundRect",
         "GRoundRect(0, 0, 30, 20, 10)"},
        {[](SilentBackEnd&) { return new GRoundRect(1, 2, 30, 20, 5); },
         {"GRoundRect.create(@, 30, 20, 5)", "GObject.setLocation(@, 1, 2)"},
         "GRoundRect",
         "GRoundRect(1, 2, 30, 20, 5)"},
        {[](SilentBackEnd&) { return new G3DRect(10, 10, true); },
         {"G3DRect.create(@, 10, 10, true)"},
         "G3DRect",
         "G3DRect(0, 0, 10, 10, true)"},
        {[](SilentBackEnd&) { return new G3DRect(1, 2, 3, 4); },
         {"G3DRect.create(@, 3, 4, false)", "GObject.setLocation(@, 1, 2)"},
         "G3DRect",
         "G3DRect(1, 2, 3, 4, false)"},
        {[](SilentBackEnd&) { return new GOval(0.5, 1.0 / 3); },
         {"GOval.create(@, 0.5, 0.333333)"},
         "GOval",
         "GOval(0, 0, 0.5, 0.333333)"},
        {[](SilentBackEnd&) { return new GOval(-1, 2, 1e6, 4); },
         {"GOval.create(@, 1e+06, 4)", "GObject.setLocation(@, -1, 2)"},
         "GOval",
         "GOval(-1, 2, 1e+06, 4)"},
        {[](SilentBackEnd&) { return new GArc(100, 100, 0, 90); },
         {"GArc.create(@, 100, 100, 0, 90)"},
         "GArc",
         "GArc(0, 0, 100, 100, 0, 90)"},
        {[](SilentBackEnd&) { return new GArc(5, 6, 100, 50, 45, -90); },
         {"GArc.create(@, 100, 50, 45, -90)", "GObject.setLocation(@, 5, 6)"},
         "GArc",
         "GArc(5, 6, 100, 50, 45, -90)"},
        {[](SilentBackEnd&) { return new GCompound(); },
         {"GCompound.create(@)"},
         "GCompound",
         "GCompound(...)"},
        {[](SilentBackEnd& b) {
             // The image constructor waits for its size, so the answer has to be there first.
             b.reply("result:GDimension(40, 30)");
             return new GImage("pics/a \"b\".png");
         },
         {"GImage.create(@, \"pics/a \"b\".png\")"},
         "GImage",
         "GImage(\"pics/a \"b\".png\")"},
        {[](SilentBackEnd& b) {
             b.reply("result:GDimension(40, 30)");
             return new GImage("a.png", 5, 6);
         },
         {"GImage.create(@, \"a.png\")", "GObject.setLocation(@, 5, 6)"},
         "GImage",
         "GImage(\"a.png\")"},
        {[](SilentBackEnd& b) {
             // The arguments are width, height, ascent and descent. A new label is measured twice,
             // as the repeated requests in this row show, so one call has to provide for both
             // rounds.
             b.replyNewLabel(30, 15, 12, 3);
             return new GLabel("hi");
         },
         {"GLabel.create(@, \"hi\")", "GLabel.setFont(@, \"Dialog-13\")", "GLabel.getGLabelSize(@)",
          "GLabel.getFontAscent(@)", "GLabel.getFontDescent(@)", "GLabel.getGLabelSize(@)",
          "GLabel.getFontAscent(@)", "GLabel.getFontDescent(@)"},
         "GLabel",
         "GLabel(\"hi\")"},
        {[](SilentBackEnd& b) {
             b.replyNewLabel(30, 15, 12, 3);
             // In the request the quotes travel as the octal escape \042 and the line end as \n,
             // so that the label stays one quoted string on one line. toString shows the raw text.
             return new GLabel("say \"x\"\n", 10, 30);
         },
         {"GLabel.create(@, \"say \\042x\\042\\n\")", "GLabel.setFont(@, \"Dialog-13\")",
          "GLabel.getGLabelSize(@)", "GLabel.getFontAscent(@)", "GLabel.getFontDescent(@)",
          "GLabel.getGLabelSize(@)", "GLabel.getFontAscent(@)", "GLabel.getFontDescent(@)",
          "GObject.setLocation(@, 10, 30)"},
         "GLabel",
         "GLabel(\"say \"x\"\n\")"},
        {[](SilentBackEnd&) { return new GLine(1, 2, 11, -22); },
         {"GLine.create(@, 1, 2, 11, -22)"},
         "GLine",
         "GLine(1, 2, 11, -22)"},
        {[](SilentBackEnd&) { return new GPolygon(); },
         {"GPolygon.create(@)"},
         "GPolygon",
         "GPolygon(0 vertices)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Takes ownership, so a row's object is released even if an exception cuts the row short.
        std::unique_ptr<GObject> gobj(c.make(backEnd));
        EXPECT_EQ(backEnd.takeRequests(), SilentBackEnd::withIds(c.requests, {{"@", gobj.get()}}));
        EXPECT_EQ(gobj->getType(), c.type);
        EXPECT_EQ(gobj->toString(), c.text);
        EXPECT_EQ(gobj->getColor(), "");
        EXPECT_TRUE(gobj->isVisible());
        EXPECT_EQ(gobj->getParent(), nullptr);
        // The address is saved because gobj is null after reset(). It serves only to form the id
        // and is not dereferenced.
        const void* id = gobj.get();
        gobj.reset();
        EXPECT_EQ(backEnd.takeRequests(), SilentBackEnd::withIds({"GObject.delete(@)"}, {{"@", id}}));
    }
}

// An answer that is not a size is taken as the error: its text becomes the message of the
// exception.
TEST_F(ObjectsTest, ImageRefusedByBackEndFails) {
    backEnd.reply("result:File not found: x.png");
    EXPECT_EQ(failureOf([] { GImage image("x.png"); }), "File not found: x.png");
}

// Operations shared by every object, and those of the kinds with an interior.

TEST_F(ObjectsTest, CommonOperationsStoreAndSend) {
    struct Case {
        std::string name;
        std::function<void(GRect&)> action;
        Lines requests;  // "@" stands for the rectangle's id
        std::function<bool(const GRect&)> stored;
    };
    // Colours are kept and sent in normal form whichever way they are given: a name, hex digits or
    // a packed number all end up as # and six upper case digits. The empty text stays empty, and
    // setBounds is sent as a location followed by a size.
    const Case cases[] = {
        {"setLocation",
         [](GRect& r) { r.setLocation(3, 4.25); },
         {"GObject.setLocation(@, 3, 4.25)"},
         [](const GRect& r) { return r.getLocation() == GPoint(3, 4.25); }},
        {"setLocation point",
         [](GRect& r) { r.setLocation(GPoint(-3, 4)); },
         {"GObject.setLocation(@, -3, 4)"},
         [](const GRect& r) { return r.getX() == -3 && r.getY() == 4; }},
        {"move",
         [](GRect& r) {
             r.setLocation(3, 4);
             // A move is sent as the new absolute position: (3, 4) plus (1, -1) is (4, 3).
             r.move(1, -1);
         },
         {"GObject.setLocation(@, 3, 4)", "GObject.setLocation(@, 4, 3)"},
         [](const GRect& r) { return r.getLocation() == GPoint(4, 3); }},
        {"setColor name",
         [](GRect& r) { r.setColor("LightGray"); },
         {"GObject.setColor(@, \"#BFBFBF\")"},
         [](const GRect& r) { return r.getColor() == "#BFBFBF"; }},
        {"setColor hex",
         [](GRect& r) { r.setColor("#99ffff"); },
         {"GObject.setColor(@, \"#99FFFF\")"},
         [](const GRect& r) { return r.getColor() == "#99FFFF"; }},
        {"setColor empty",
         [](GRect& r) { r.setColor(""); },
         {"GObject.setColor(@, \"\")"},
         [](const GRect& r) { return r.getColor() == ""; }},
        {"setColor packed",
         [](GRect& r) { r.setColor(0x0A0B0C); },
         {"GObject.setColor(@, \"#0A0B0C\")"},
         [](const GRect& r) { return r.getColor() == "#0A0B0C"; }},
        {"setVisible",
         [](GRect& r) { r.setVisible(false); },
         {"GObject.setVisible(@, false)"},
         [](const GRect& r) { return !r.isVisible(); }},
        {"setFilled twice",
         [](GRect& r) {
             // Each call is sent on its own; the second does not replace the first.
             r.setFilled(true);
             r.setFilled(false);
         },
         {"GObject.setFilled(@, true)", "GObject.setFilled(@, false)"},
         [](const GRect& r) { return !r.isFilled(); }},
        {"setFillColor hex",
         [](GRect& r) { r.setFillColor("#99ffff"); },
         {"GObject.setFillColor(@, \"#99FFFF\")"},
         [](const GRect& r) { return r.getFillColor() == "#99FFFF"; }},
        {"setFillColor name",
         [](GRect& r) { r.setFillColor("light gray"); },
         {"GObject.setFillColor(@, \"#BFBFBF\")"},
         [](const GRect& r) { return r.getFillColor() == "#BFBFBF"; }},
        {"setFillColor empty",
         [](GRect& r) {
             // A real colour is set first, so that the empty text has something to clear.
             r.setFillColor("red");
             r.setFillColor("");
         },
         {"GObject.setFillColor(@, \"#FF0000\")", "GObject.setFillColor(@, \"\")"},
         [](const GRect& r) { return r.getFillColor() == ""; }},
        {"setFillColor packed",
         [](GRect& r) { r.setFillColor(0xFF); },
         {"GObject.setFillColor(@, \"#0000FF\")"},
         [](const GRect& r) { return r.getFillColor() == "#0000FF"; }},
        {"setSize",
         [](GRect& r) { r.setSize(GDimension(5, 6)); },
         {"GObject.setSize(@, 5, 6)"},
         [](const GRect& r) { return r.getSize() == GDimension(5, 6); }},
        {"setBounds",
         [](GRect& r) { r.setBounds(GRectangle(1, 2, 3, 4)); },
         {"GObject.setLocation(@, 1, 2)", "GObject.setSize(@, 3, 4)"},
         [](const GRect& r) { return r.getBounds() == GRectangle(1, 2, 3, 4); }},
        {"restacking without parent",
         [](GRect& r) {
             // Stacking order exists only within a parent. Without one the four calls do nothing
             // and send nothing.
             r.sendForward();
             r.sendToFront();
             r.sendBackward();
             r.sendToBack();
         },
         {},
         [](const GRect& r) { return r.getParent() == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRect rect(10, 20);
        // Drops the create request, which is not part of the row's expectation.
        backEnd.takeRequests();
        c.action(rect);
        EXPECT_EQ(backEnd.takeRequests(), SilentBackEnd::withIds(c.requests, {{"@", &rect}}));
        EXPECT_TRUE(c.stored(rect));
    }
}

// The text is parsed before anything is stored or sent, so a refused colour leaves both the object
// and the back end as they were. Fill colours go through the same parser, which is why their
// message also begins with setColor.
TEST_F(ObjectsTest, RefusedColoursChangeAndSendNothing) {
    GOval oval(10, 10);
    oval.setColor("red");
    oval.setFillColor("blue");
    backEnd.takeRequests();
    EXPECT_EQ(failureOf([&] { oval.setColor("nope"); }), "setColor: Undefined color - nope");
    EXPECT_EQ(failureOf([&] { oval.setFillColor("#12G"); }), "setColor: Illegal color - #12G");
    EXPECT_EQ(oval.getColor(), "#FF0000");
    EXPECT_EQ(oval.getFillColor(), "#0000FF");
    EXPECT_TRUE(backEnd.takeRequests().empty());
}

// The same operations on the other classes with an interior. Filling and fill colour use the
// general GObject requests, while raising has a request of its own under G3DRect. The markers @O,
// @A, @P and @R keep the four objects apart in one list.
TEST_F(ObjectsTest, InteriorOperationsOfTheOtherKinds) {
    GOval oval(1, 2);
    GArc arc(10, 10, 0, 90);
    GPolygon polygon;
    G3DRect raised(4, 4);
    backEnd.takeRequests();
    oval.setFilled(true);
    oval.setFillColor("Pink");
    oval.setBounds(1, 2, 3, 4);
    arc.setFilled(true);
    arc.setFillColor(0x123456);
    polygon.setFilled(true);
    // Three digits are not a shorthand: abc is the number 0xABC, stored as #000ABC.
    polygon.setFillColor("#abc");
    raised.setRaised(true);
    raised.setFillColor("GREEN");
    EXPECT_EQ(backEnd.takeRequests(),
              SilentBackEnd::withIds(
                  {"GObject.setFilled(@O, true)", "GObject.setFillColor(@O, \"#FFAFAF\")",
                   "GObject.setLocation(@O, 1, 2)", "GObject.setSize(@O, 3, 4)",
                   "GObject.setFilled(@A, true)", "GObject.setFillColor(@A, \"#123456\")",
                   "GObject.setFilled(@P, true)", "GObject.setFillColor(@P, \"#000ABC\")",
                   "G3DRect.setRaised(@R, true)", "GObject.setFillColor(@R, \"#00FF00\")"},
                  {{"@O", &oval}, {"@A", &arc}, {"@P", &polygon}, {"@R", &raised}}));
    EXPECT_TRUE(oval.isFilled() && arc.isFilled() && polygon.isFilled());
    EXPECT_EQ(oval.getFillColor(), "#FFAFAF");
    EXPECT_EQ(arc.getFillColor(), "#123456");
    EXPECT_EQ(polygon.getFillColor(), "#000ABC");
    EXPECT_TRUE(raised.isRaised());
    EXPECT_EQ(raised.toString(), "G3DRect(0, 0, 4, 4, true)");
}

// Labels: measuring and bounds

TEST_F(ObjectsTest, LabelMetricsComeFromTheLastReplies) {
    backEnd.replyLabelMetrics(1, 1, 1, 1);  // the first measurement, overwritten
    backEnd.replyLabelMetrics(30, 15, 12, 3);
    GLabel label("text", 10, 30);
    EXPECT_EQ(label.getFont(), DEFAULT_FONT);
    EXPECT_EQ(DEFAULT_FONT, "Dialog-13");
    EXPECT_EQ(label.getLabel(), "text");
    EXPECT_EQ(label.getFontAscent(), 12);
    EXPECT_EQ(label.getFontDescent(), 3);
    // The top is 30 - 12 = 18 and the height 15, so the label covers y from 18 up to but not
    // including 33. That is why the point at 33 is outside.
    EXPECT_EQ(label.getBounds(), GRectangle(10, 18, 30, 15));
    EXPECT_TRUE(label.contains(10, 18));
    EXPECT_FALSE(label.contains(10, 33));
    backEnd.takeRequests();

    // A new text can change only the size, so only the size is asked for. Ascent and descent
    // depend on the font and keep their values.
    backEnd.reply("result:GDimension(50, 16)");
    label.setLabel("longer");
    EXPECT_EQ(backEnd.takeRequests(),
              SilentBackEnd::withIds({"GLabel.setLabel(@, \"longer\")", "GLabel.getGLabelSize(@)"},
                                   {{"@", &label}}));
    EXPECT_EQ(label.getSize(), GDimension(50, 16));
    EXPECT_EQ(label.getFontAscent(), 12);  // not asked again

    // A new font changes all the metrics, so three answers are needed. The top moves to 30 - 14 =
    // 16 while the baseline stays at 30.
    backEnd.replyLabelMetrics(60, 20, 14, 4);
    label.setFont("Courier-PLAIN-12");
    EXPECT_EQ(
        backEnd.takeRequests(),
        SilentBackEnd::withIds({"GLabel.setFont(@, \"Courier-PLAIN-12\")", "GLabel.getGLabelSize(@)",
                              "GLabel.getFontAscent(@)", "GLabel.getFontDescent(@)"},
                             {{"@", &label}}));
    EXPECT_EQ(label.getFont(), "Courier-PLAIN-12");
    EXPECT_EQ(label.getBounds(), GRectangle(10, 16, 60, 20));
    EXPECT_EQ(label.getFontDescent(), 4);
}

TEST_F(ObjectsTest, LabelMeasurementFailureReachesTheCaller) {
    // The comma is missing, so reading the size fails. The exception must leave the constructor
    // with its own message instead of producing a label of unknown size.
    backEnd.reply("result:GDimension(30 15)");
    EXPECT_EQ(failureOf([] { GLabel label("x"); }), "Found \"15\" when expecting \",\"");
}

// Bounds and containment

TEST_F(ObjectsTest, Bounds) {
    // Angles run counterclockwise from the right with y growing downwards. From 0 to 90 the curve
    // goes from (100, 50) to (50, 0), which gives the box (50, 0, 50, 50). Filling adds the centre
    // (50, 50), which is already a corner of that box.
    GArc quarter(0, 0, 100, 100, 0, 90);
    GArc filledQuarter(0, 0, 100, 100, 0, 90);
    filledQuarter.setFilled(true);
    // From 180 to 270 the curve goes from (0, 50) to (50, 100), the lower left quarter.
    GArc lower(0, 0, 100, 100, 180, 90);
    GArc full(10, 10, 40, 20, 30, 360);
    // The ends are given in falling order, so the box has to take the smaller of each coordinate:
    // corner (4, 5), size 10 - 4 = 6 by 20 - 5 = 15.
    GLine backwards(10, 20, 4, 5);
    GPolygon empty;
    GPolygon triangle;
    // x runs from -1 to 5 and y from -2 to 7, so the box is 6 wide and 9 high. The extremes come
    // from different vertices.
    triangle.addVertex(5, -2);
    triangle.addVertex(-1, 7);
    triangle.addVertex(3, 3);
    GCompound compound;
    GRect a(10, 20, 5, 5);
    GRect b(30, 40, 5, 5);
    compound.add(&a);
    compound.add(&b);
    GCompound none;

    struct Case {
        std::string name;
        // A reference, so that the virtual getBounds of the real class is called; the objects have
        // to outlive the table.
        const GObject& gobj;
        GRectangle expected;
    };
    const Case cases[] = {
        {"quarter arc", quarter, GRectangle(50, 0, 50, 50)},
        {"filled quarter arc", filledQuarter, GRectangle(50, 0, 50, 50)},
        {"lower left arc", lower, GRectangle(0, 50, 50, 50)},
        {"full ellipse", full, GRectangle(10, 10, 40, 20)},
        {"line drawn backwards", backwards, GRectangle(4, 5, 6, 15)},
        {"empty polygon", empty, GRectangle(0, 0, 0, 0)},
        {"triangle", triangle, GRectangle(-1, -2, 6, 9)},
        {"compound: top-left corners only", compound, GRectangle(10, 20, 20, 20)},
        {"empty compound", none, GRectangle(1e20, 1e20, -2e20, -2e20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRectangle bounds = c.gobj.getBounds();
        // The corners of arcs come from sines and cosines, which are not exact at 90 degrees, so
        // the comparison allows for rounding.
        EXPECT_NEAR(bounds.getX(), c.expected.getX(), 1e-9);
        EXPECT_NEAR(bounds.getY(), c.expected.getY(), 1e-9);
        EXPECT_NEAR(bounds.getWidth(), c.expected.getWidth(), 1e-9);
        EXPECT_NEAR(bounds.getHeight(), c.expected.getHeight(), 1e-9);
    }
    // Locals are destroyed in reverse order, so the rectangles go before the compound. Taking them
    // out first keeps it from holding pointers to dead objects.
    compound.remove(&a);
    compound.remove(&b);
}

// Each row asks one object about one point. Rectangles include their left and top edges but not
// the right and bottom ones; an oval includes its edge.
TEST_F(ObjectsTest, Containment) {
    GRect rect(0, 0, 10, 10);
    GRoundRect round(0, 0, 10, 10);
    // Centre (10, 5), radii 10 and 5. The point (20, 5) gives exactly 1 in the ellipse equation
    // and is inside; (1, 1) gives 0.81 + 0.64 = 1.45 and is outside.
    GOval oval(0, 0, 20, 10);
    // A radius of 0 cannot be divided by, so an oval without width holds no point.
    GOval flat(0, 0, 0, 10);
    // The line rows bracket the distance that still counts as a hit: 1.4 away hits, 1.6 misses,
    // and the same holds beyond the end, where 11.4 is 1.4 past it. The line of length 0 is
    // treated as a point: (6, 6) is about 1.41 away and hits, (7, 5) is 2 away.
    GLine line(0, 0, 10, 0);
    GLine dot(5, 5, 5, 5);
    GPolygon square;
    for (GPoint pt : {GPoint(0, 0), GPoint(10, 0), GPoint(10, 10), GPoint(0, 10)}) {
        square.addVertex(pt.getX(), pt.getY());
    }
    // Repeating the first vertex at the end adds an edge of length 0, which must not change the
    // answer.
    GPolygon closedSquare;
    for (GPoint pt : {GPoint(0, 0), GPoint(10, 0), GPoint(10, 10), GPoint(0, 10), GPoint(0, 0)}) {
        closedSquare.addVertex(pt.getX(), pt.getY());
    }
    GPolygon single;
    single.addVertex(5, 5);
    // Centre (50, 50), radius 50. An unfilled arc is hit only near its curve: (80, 20) is about
    // 42.4 from the centre and misses, (85, 15) is about 49.5 away and hits. The filled one
    // accepts the first point, as it covers the whole wedge.
    GArc curve(0, 0, 100, 100, 0, 90);
    GArc wedge(0, 0, 100, 100, 0, 90);
    wedge.setFilled(true);
    // A negative sweep runs clockwise, from 90 down to 0, and so covers the same quarter as the
    // wedge.
    GArc reversed(0, 0, 100, 100, 90, -90);
    reversed.setFilled(true);
    // The sweep ends at 420, so an angle may have to be raised by 360 before it is compared: (80,
    // 20) lies at 45, which is 405 and inside. (80, 80) lies at 315 and fits directly, while 180
    // for (20, 50) fits neither way.
    GArc wrapping(0, 0, 100, 100, 300, 120);  // 300 through 360 to 60
    wrapping.setFilled(true);
    // The end is 365. The point (90, 49) lies at about 1.4 degrees, or 361.4, and is inside; (90,
    // 40) lies at about 14 degrees, or 374, and is beyond the end.
    GArc justWrapping(0, 0, 100, 100, 300, 65);  // 300 through 360 to 5
    justWrapping.setFilled(true);
    // The point (90, 55) lies at about -7 degrees and is inside; (55, 90) lies at about -83 and is
    // not.
    GArc negative(0, 0, 100, 100, -30, 60);  // -30 to 30
    negative.setFilled(true);
    GCompound compound;
    // Far from the first rectangle, so that (50, 50) falls between the two. The compound must deny
    // it, which means it asks its elements and does not use a box around them.
    GRect far(100, 100, 5, 5);
    compound.add(&rect);
    compound.add(&far);

    struct Case {
        std::string name;
        const GObject& gobj;
        double x, y;
        bool expected;
    };
    const Case cases[] = {
        {"rect top-left corner", rect, 0, 0, true},
        {"rect inside", rect, 9.9, 9.9, true},
        {"rect right edge", rect, 10, 5, false},
        {"rect bottom edge", rect, 5, 10, false},
        {"round rect uses bounds", round, 9.9, 0, true},
        {"oval centre", oval, 10, 5, true},
        {"oval edge", oval, 20, 5, true},
        {"oval corner", oval, 1, 1, false},
        {"oval of width 0", flat, 0, 5, false},
        {"line near middle", line, 5, 1.4, true},
        {"line beyond end", line, 11.4, 0, true},
        {"line too far", line, 5, 1.6, false},
        {"line far past end", line, 12, 0, false},
        {"line of length 0 near", dot, 6, 6, true},
        {"line of length 0 away", dot, 7, 5, false},
        {"square inside", square, 5, 5, true},
        {"square outside", square, 15, 5, false},
        {"closed square inside", closedSquare, 5, 5, true},
        {"closed square outside", closedSquare, 15, 5, false},
        {"one vertex", single, 5, 5, false},
        {"wedge inside", wedge, 80, 20, true},
        {"wedge other quadrant", wedge, 20, 80, false},
        {"curve inside", curve, 80, 20, false},
        {"curve on the line", curve, 85, 15, true},
        {"curve other quadrant", curve, 15, 85, false},
        {"negative sweep same angles", reversed, 80, 20, true},
        {"negative sweep other quadrant", reversed, 20, 20, false},
        {"wrapping sweep above", wrapping, 80, 20, true},
        {"wrapping sweep below", wrapping, 80, 80, true},
        {"wrapping sweep left", wrapping, 20, 50, false},
        {"sweep just past 360", justWrapping, 90, 49, true},
        {"sweep just past 360, beyond its end", justWrapping, 90, 40, false},
        {"negative start", negative, 90, 55, true},
        {"negative start outside", negative, 55, 90, false},
        {"compound holds it", compound, 102, 102, true},
        {"compound between", compound, 50, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.gobj.contains(c.x, c.y), c.expected);
        // The form that takes a GPoint must agree with the one that takes two coordinates.
        EXPECT_EQ(c.gobj.contains(GPoint(c.x, c.y)), c.expected);
    }
    // The second rectangle was declared after the compound and is destroyed before it, so the
    // compound has to let go of it here.
    compound.removeAll();
}

// Lines, arcs and polygons

TEST_F(ObjectsTest, LineEnds) {
    GLine line(0, 0, 10, 10);
    backEnd.takeRequests();
    line.setStartPoint(2, 3);
    EXPECT_EQ(line.getStartPoint(), GPoint(2, 3));
    EXPECT_EQ(line.getEndPoint(), GPoint(10, 10));
    line.setLocation(5, 5);
    // The start went from (2, 3) to (5, 5), a shift of (3, 2), so the end goes from (10, 10) to
    // (13, 12). One setLocation request covers both ends.
    EXPECT_EQ(line.getEndPoint(), GPoint(13, 12));
    line.setEndPoint(0, 1);
    EXPECT_EQ(line.getStartPoint(), GPoint(5, 5));
    EXPECT_EQ(line.getEndPoint(), GPoint(0, 1));
    EXPECT_EQ(line.toString(), "GLine(5, 5, 0, 1)");
    EXPECT_EQ(backEnd.takeRequests(),
              SilentBackEnd::withIds({"GLine.setStartPoint(@, 2, 3)", "GObject.setLocation(@, 5, 5)",
                                    "GLine.setEndPoint(@, 0, 1)"},
                                   {{"@", &line}}));
}

TEST_F(ObjectsTest, ArcAngles) {
    GArc arc(0, 0, 100, 100, 0, 90);
    backEnd.takeRequests();
    // With centre (50, 50) and radius 50, angle 0 is (100, 50) and angle 90 is (50, 0). The end's
    // x needs a tolerance because the cosine of 90 degrees does not come out as exactly 0.
    GPoint start = arc.getStartPoint();
    GPoint end = arc.getEndPoint();
    EXPECT_DOUBLE_EQ(start.getX(), 100);
    EXPECT_DOUBLE_EQ(start.getY(), 50);
    EXPECT_NEAR(end.getX(), 50, 1e-9);
    EXPECT_DOUBLE_EQ(end.getY(), 0);
    arc.setStartAngle(30);
    arc.setSweepAngle(-45.5);
    // Position and size change together in one request of the arc's own. The later move goes
    // through the general setLocation and keeps the size.
    arc.setFrameRectangle(GRectangle(1, 2, 30, 40));
    EXPECT_EQ(arc.getStartAngle(), 30);
    EXPECT_EQ(arc.getSweepAngle(), -45.5);
    EXPECT_EQ(arc.getLocation(), GPoint(1, 2));
    EXPECT_EQ(arc.getFrameRectangle(), GRectangle(1, 2, 30, 40));
    arc.move(1, 1);
    EXPECT_EQ(arc.getFrameRectangle(), GRectangle(2, 3, 30, 40));
    EXPECT_EQ(backEnd.takeRequests(),
              SilentBackEnd::withIds(
                  {"GArc.setStartAngle(@, 30)", "GArc.setSweepAngle(@, -45.5)",
                   "GArc.setFrameRectangle(@, 1, 2, 30, 40)", "GObject.setLocation(@, 2, 3)"},
                  {{"@", &arc}}));
}

TEST_F(ObjectsTest, PolygonVertices) {
    GPolygon polygon;
    backEnd.takeRequests();
    polygon.addVertex(10, 10);
    // Edges are relative to the last vertex: (10, 10) plus (5, 0) is (15, 10), and 10 units at 90
    // degrees lead up to (15, 0). The back end gets absolute vertices in each case.
    polygon.addEdge(5, 0);
    polygon.addEdgeAtAngle(10, 90);
    Vector<GPoint> vertices = polygon.getVertices();
    ASSERT_EQ(vertices.size(), 3);
    EXPECT_EQ(vertices[1], GPoint(15, 10));
    EXPECT_NEAR(vertices[2].getX(), 15, 1e-9);
    EXPECT_DOUBLE_EQ(vertices[2].getY(), 0);
    EXPECT_EQ(polygon.toString(), "GPolygon(3 vertices)");
    Lines requests = backEnd.takeRequests();
    // Stops the test here if a request is missing, because the lines below index into the list.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0],
              SilentBackEnd::withIds({"GPolygon.addVertex(@, 10, 10)"}, {{"@", &polygon}})[0]);
    EXPECT_EQ(requests[1],
              SilentBackEnd::withIds({"GPolygon.addVertex(@, 15, 10)"}, {{"@", &polygon}})[0]);
    EXPECT_EQ(requests[2],
              SilentBackEnd::withIds({"GPolygon.addVertex(@, 15, 0)"}, {{"@", &polygon}})[0]);
    // Moving the polygon does not move its vertices.
    polygon.setLocation(100, 100);
    EXPECT_EQ(polygon.getVertices()[0], GPoint(10, 10));
    // The vertices keep the coordinates they were added with, and the point is tested against
    // those. At y = 5 the triangle spans x from 12.5 to 15, so 14 is inside.
    EXPECT_TRUE(polygon.contains(14, 5));
}

// Compounds

TEST_F(ObjectsTest, CompoundAddAndRemove) {
    GCompound compound;
    GRect a(5, 5);
    GRect b(5, 5);
    backEnd.takeRequests();
    compound.add(&a);
    compound.add(&b, 7, 8);
    EXPECT_EQ(compound.elementCount(), 2);
    EXPECT_EQ(compound.elementAt(1), &b);
    EXPECT_EQ(a.getParent(), &compound);
    EXPECT_EQ(b.getLocation(), GPoint(7, 8));
    compound.remove(&a);
    compound.remove(&a);  // no longer held: nothing happens
    EXPECT_EQ(a.getParent(), nullptr);
    EXPECT_EQ(compound.elementCount(), 1);
    compound.add(&a);
    // At this point the order is b, a, because a was added again at the end. The elements are
    // removed in that order, as the last two requests show.
    compound.removeAll();
    EXPECT_EQ(compound.elementCount(), 0);
    EXPECT_EQ(b.getParent(), nullptr);
    EXPECT_EQ(backEnd.takeRequests(),
              SilentBackEnd::withIds(
                  {"GCompound.add(@C, @A)", "GObject.setLocation(@B, 7, 8)",
                   "GCompound.add(@C, @B)", "GCompound.remove(@A)", "GCompound.add(@C, @A)",
                   "GCompound.remove(@B)", "GCompound.remove(@A)"},
                  {{"@C", &compound}, {"@A", &a}, {"@B", &b}}));
    // An empty compound refuses index 0; the message comes from the get of the list beneath and
    // does not mention elementAt.
    EXPECT_EQ(failureOf([&] { compound.elementAt(0); }), "get: index out of range");
}

// Index 0 is the back and the last index the front. A restacking call on an element goes to its
// parent, which changes its own order and tells the back end only if the element really moves; one
// that is already at that end causes no request.
TEST_F(ObjectsTest, CompoundStacking) {
    struct Case {
        std::string name;
        std::function<void(GCompound&, GRect* [3])> action;
        int order[3];    // indexes of a, b, c from back to front afterwards
        Lines requests;  // "@A", "@B", "@C" stand for the three rectangles
    };
    const Case cases[] = {
        {"forward",
         [](GCompound&, GRect* r[3]) { r[0]->sendForward(); },
         {1, 0, 2},
         {"GObject.sendForward(@A)"}},
        {"forward of last", [](GCompound&, GRect* r[3]) { r[2]->sendForward(); }, {0, 1, 2}, {}},
        {"to front",
         [](GCompound&, GRect* r[3]) { r[0]->sendToFront(); },
         {1, 2, 0},
         {"GObject.sendToFront(@A)"}},
        {"to front of last", [](GCompound&, GRect* r[3]) { r[2]->sendToFront(); }, {0, 1, 2}, {}},
        {"backward",
         [](GCompound&, GRect* r[3]) { r[2]->sendBackward(); },
         {0, 2, 1},
         {"GObject.sendBackward(@C)"}},
        {"backward of first", [](GCompound&, GRect* r[3]) { r[0]->sendBackward(); }, {0, 1, 2}, {}},
        {"to back",
         [](GCompound&, GRect* r[3]) { r[2]->sendToBack(); },
         {2, 0, 1},
         {"GObject.sendToBack(@C)"}},
        {"to back of first", [](GCompound&, GRect* r[3]) { r[0]->sendToBack(); }, {0, 1, 2}, {}},
        {"object not held",
         [](GCompound& c, GRect* r[3]) {
             // The calls go to the compound directly, because a removed rectangle has no parent to
             // pass them on. Both must be ignored, and adding b again puts it in front, giving a,
             // c, b.
             c.remove(r[1]);
             c.sendToFront(r[1]);
             c.sendToBack(r[1]);
             c.add(r[1]);
         },
         {0, 2, 1},
         {"GCompound.remove(@B)", "GCompound.add(@K, @B)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GCompound compound;
        GRect a(1, 1), b(1, 1), cc(1, 1);
        GRect* rects[3] = {&a, &b, &cc};
        for (GRect* r : rects)
            compound.add(r);
        backEnd.takeRequests();
        c.action(compound, rects);
        for (int i = 0; i < 3; i++) {
            // Position i must hold the rectangle that order[i] names: {1, 2, 0} means b at the
            // back, then c, then a in front.
            EXPECT_EQ(compound.elementAt(i), rects[c.order[i]]) << "at " << i;
        }
        EXPECT_EQ(backEnd.takeRequests(),
                  SilentBackEnd::withIds(c.requests,
                                       {{"@A", &a}, {"@B", &b}, {"@C", &cc}, {"@K", &compound}}));
        // The rectangles are declared after the compound and die before it, so it must be emptied
        // first.
        compound.removeAll();
    }
}

// A label against a back end that answers with the metrics of its font, as the real one does.
TEST(LabelTest, TakesTheMetricsTheBackEndReports) {
    InProcessBackEnd backEnd;
    std::string id;
    {
        GLabel label("hello", 10, 30);
        // Requests carry the id in quotes. It is kept as text because the final comparison runs
        // after the label is gone, when the inner scope has made it send its delete request.
        id = "\"" + idText(&label) + "\"";
        // The expected values are computed from the script's own constants, so the test still
        // holds if the scripted font changes. The top is the baseline at 30 less the ascent.
        EXPECT_EQ(label.getBounds(),
                  GRectangle(10, 30 - scripted::FONT_ASCENT, scripted::labelWidth("hello"),
                             scripted::LINE_HEIGHT));
        EXPECT_EQ(label.getFontDescent(), scripted::FONT_DESCENT);
        label.setLabel("a \"quoted\" text");
        EXPECT_EQ(label.getWidth(), scripted::labelWidth("a \"quoted\" text"));
    }
    EXPECT_EQ(
        backEnd.requests(),
        (std::vector<std::string>{"GLabel.create(" + id + ", \"hello\")", "GLabel.setFont(" + id + ", \"Dialog-13\")",
               "GLabel.getGLabelSize(" + id + ")", "GLabel.getFontAscent(" + id + ")",
               "GLabel.getFontDescent(" + id + ")", "GLabel.getGLabelSize(" + id + ")",
               "GLabel.getFontAscent(" + id + ")", "GLabel.getFontDescent(" + id + ")",
               "GObject.setLocation(" + id + ", 10, 30)",
               "GLabel.setLabel(" + id + ", \"a \\042quoted\\042 text\")",
               "GLabel.getGLabelSize(" + id + ")", "GObject.delete(" + id + ")"}));
}

}  // namespace
