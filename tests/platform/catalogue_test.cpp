#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "lib/error.h"
#include "platform/platform.h"
#include "platform/transport.h"
#include "tests/support/in_process_back_end.h"
#include "tests/support/test_helpers.h"

namespace {

using test_helpers::failureOf;

// Stand-ins for program-side objects: only their addresses matter here.
char windowStorage, objectStorage, otherStorage, timerStorage, soundStorage;
GWindow* const WINDOW = reinterpret_cast<GWindow*>(&windowStorage);
GObject* const OBJ = reinterpret_cast<GObject*>(&objectStorage);
GObject* const OTHER = reinterpret_cast<GObject*>(&otherStorage);
GTimer* const TIMER = reinterpret_cast<GTimer*>(&timerStorage);
const void* const SOUND = &soundStorage;

// The id text, written the way the back end sees it: the address as an untyped pointer.
std::string q(const void* p) {
    std::ostringstream out;
    out << '"' << p << '"';
    return out.str();
}

struct Case {
    const char* name;
    std::function<void(Platform&)> call;
    std::string expected;
};

void checkLines(const std::vector<Case>& cases) {
    Platform& platform = *getPlatform();
    InProcessBackEnd backEnd;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call(platform);
        EXPECT_EQ(backEnd.takeRequests(), std::vector<std::string>{c.expected});
    }
}

TEST(Catalogue, WindowRequests) {
    const std::string w = q(WINDOW), o = q(OBJ);
    checkLines({
        {"create", [](Platform& p) { p.createWindow(WINDOW, 1174, 540.5, OBJ); },
         "GWindow.create(" + w + ", 1174, 540.5, " + o + ")"},
        {"delete", [](Platform& p) { p.deleteWindow(WINDOW); }, "GWindow.delete(" + w + ")"},
        {"close", [](Platform& p) { p.closeWindow(WINDOW); }, "GWindow.close(" + w + ")"},
        {"focus", [](Platform& p) { p.requestFocus(WINDOW); }, "GWindow.requestFocus(" + w + ")"},
        {"clear", [](Platform& p) { p.clearWindow(WINDOW); }, "GWindow.clear(" + w + ")"},
        {"repaint", [](Platform& p) { p.repaintWindow(WINDOW); }, "GWindow.repaint(" + w + ")"},
        {"title escaped", [](Platform& p) { p.setWindowTitle(WINDOW, "a \"b\"\nc\\"); },
         "GWindow.setTitle(" + w + ", \"a \\042b\\042\\nc\\\\\")"},
        {"screen width", [](Platform& p) { EXPECT_EQ(p.getScreenWidth(), 1920); },
         "GWindow.getScreenWidth()"},
        {"screen height", [](Platform& p) { EXPECT_EQ(p.getScreenHeight(), 1080); },
         "GWindow.getScreenHeight()"},
        {"region alignment raw", [](Platform& p) { p.setRegionAlignment(WINDOW, "SOUTH", "\"x"); },
         "GWindow.setRegionAlignment(" + w + ", \"SOUTH\", \"\"x\")"},
        {"add to region", [](Platform& p) { p.addToRegion(WINDOW, OBJ, "NORTH"); },
         "GWindow.addToRegion(" + w + ", " + o + ", \"NORTH\")"},
        {"draw", [](Platform& p) { p.draw(WINDOW, OBJ); }, "GWindow.draw(" + w + ", " + o + ")"},
        {"exit", [](Platform& p) { p.exitGraphics(); }, "GWindow.exitGraphics()"},
    });
}

TEST(Catalogue, TimerAndSoundRequests) {
    const std::string t = q(TIMER), s = q(SOUND);
    checkLines({
        {"pause", [](Platform& p) { p.pause(10); }, "GTimer.pause(10)"},
        {"pause fraction", [](Platform& p) { p.pause(1.0 / 3); }, "GTimer.pause(0.333333)"},
        {"create", [](Platform& p) { p.createTimer(TIMER, 0.5); }, "GTimer.create(" + t + ", 0.5)"},
        {"delete", [](Platform& p) { p.deleteTimer(TIMER); }, "GTimer.deleteTimer(" + t + ")"},
        {"start", [](Platform& p) { p.startTimer(TIMER); }, "GTimer.startTimer(" + t + ")"},
        {"stop", [](Platform& p) { p.stopTimer(TIMER); }, "GTimer.stopTimer(" + t + ")"},
        {"sound", [](Platform& p) { p.createSound(SOUND, "a b\\c.wav"); },
         "Sound.create(" + s + ", \"a b\\c.wav\")"},
        {"sound delete", [](Platform& p) { p.deleteSound(SOUND); }, "Sound.delete(" + s + ")"},
        {"sound play", [](Platform& p) { p.playSound(SOUND); }, "Sound.play(" + s + ")"},
        {"sound start", [](Platform& p) { p.startSound(SOUND); }, "startSound(" + s + ")"},
        {"sound stop", [](Platform& p) { p.stopSound(SOUND); }, "stopSound(" + s + ")"},
    });
}

TEST(Catalogue, ObjectRequests) {
    const std::string o = q(OBJ), c = q(OTHER);
    checkLines({
        {"delete", [](Platform& p) { p.deleteObject(OBJ); }, "GObject.delete(" + o + ")"},
        {"add", [](Platform& p) { p.addToCompound(OTHER, OBJ); },
         "GCompound.add(" + c + ", " + o + ")"},
        {"remove", [](Platform& p) { p.removeFromCompound(OBJ); }, "GCompound.remove(" + o + ")"},
        {"forward", [](Platform& p) { p.sendForward(OBJ); }, "GObject.sendForward(" + o + ")"},
        {"front", [](Platform& p) { p.sendToFront(OBJ); }, "GObject.sendToFront(" + o + ")"},
        {"backward", [](Platform& p) { p.sendBackward(OBJ); }, "GObject.sendBackward(" + o + ")"},
        {"back", [](Platform& p) { p.sendToBack(OBJ); }, "GObject.sendToBack(" + o + ")"},
        {"visible", [](Platform& p) { p.setVisible(OBJ, true); },
         "GObject.setVisible(" + o + ", true)"},
        {"invisible", [](Platform& p) { p.setVisible(OBJ, false); },
         "GObject.setVisible(" + o + ", false)"},
        {"color", [](Platform& p) { p.setColor(OBJ, "#99FFFF"); },
         "GObject.setColor(" + o + ", \"#99FFFF\")"},
        {"location", [](Platform& p) { p.setLocation(OBJ, -2.25, 1e6); },
         "GObject.setLocation(" + o + ", -2.25, 1e+06)"},
        {"size", [](Platform& p) { p.setSize(OBJ, 100, 0.0001); },
         "GObject.setSize(" + o + ", 100, 0.0001)"},
        {"size tiny", [](Platform& p) { p.setSize(OBJ, 0.00001, 123456.7); },
         "GObject.setSize(" + o + ", 1e-05, 123457)"},
        {"filled", [](Platform& p) { p.setFilled(OBJ, true); },
         "GObject.setFilled(" + o + ", true)"},
        {"fill color", [](Platform& p) { p.setFillColor(OBJ, "#FFFFFF"); },
         "GObject.setFillColor(" + o + ", \"#FFFFFF\")"},
    });
}

TEST(Catalogue, ShapeLabelAndImageRequests) {
    const std::string o = q(OBJ);
    checkLines({
        {"rect", [](Platform& p) { p.createGRect(OBJ, 96, 15); },
         "GRect.create(" + o + ", 96, 15)"},
        {"round rect", [](Platform& p) { p.createGRoundRect(OBJ, 10, 20, 3.5); },
         "GRoundRect.create(" + o + ", 10, 20, 3.5)"},
        {"3d rect", [](Platform& p) { p.createG3DRect(OBJ, 10, 20, false); },
         "G3DRect.create(" + o + ", 10, 20, false)"},
        {"raised", [](Platform& p) { p.setRaised(OBJ, true); },
         "G3DRect.setRaised(" + o + ", true)"},
        {"oval", [](Platform& p) { p.createGOval(OBJ, 5, 6); }, "GOval.create(" + o + ", 5, 6)"},
        {"line", [](Platform& p) { p.createGLine(OBJ, 0, -1, 2.5, 3); },
         "GLine.create(" + o + ", 0, -1, 2.5, 3)"},
        {"start point", [](Platform& p) { p.setStartPoint(OBJ, 1, 2); },
         "GLine.setStartPoint(" + o + ", 1, 2)"},
        {"end point", [](Platform& p) { p.setEndPoint(OBJ, 3, 4); },
         "GLine.setEndPoint(" + o + ", 3, 4)"},
        {"arc", [](Platform& p) { p.createGArc(OBJ, 10, 20, 45, -90); },
         "GArc.create(" + o + ", 10, 20, 45, -90)"},
        {"start angle", [](Platform& p) { p.setStartAngle(OBJ, 30); },
         "GArc.setStartAngle(" + o + ", 30)"},
        {"sweep angle", [](Platform& p) { p.setSweepAngle(OBJ, 270); },
         "GArc.setSweepAngle(" + o + ", 270)"},
        {"frame", [](Platform& p) { p.setFrameRectangle(OBJ, 1, 2, 3, 4); },
         "GArc.setFrameRectangle(" + o + ", 1, 2, 3, 4)"},
        {"polygon", [](Platform& p) { p.createGPolygon(OBJ); }, "GPolygon.create(" + o + ")"},
        {"vertex", [](Platform& p) { p.addVertex(OBJ, -1, 0.5); },
         "GPolygon.addVertex(" + o + ", -1, 0.5)"},
        {"compound", [](Platform& p) { p.createGCompound(OBJ); }, "GCompound.create(" + o + ")"},
        {"image", [](Platform& p) { p.createGImage(OBJ, "pics/a b.png"); },
         "GImage.create(" + o + ", \"pics/a b.png\")"},
        {"label with quote", [](Platform& p) { p.createGLabel(OBJ, "say \"hi\""); },
         "GLabel.create(" + o + ", \"say \\042hi\\042\")"},
        {"label high bytes", [](Platform& p) { p.setLabel(OBJ, "ab\xC9\x01\n"); },
         "GLabel.setLabel(" + o + ", \"ab\\311\\001\\n\")"},
        {"font raw", [](Platform& p) { p.setFont(OBJ, "Monospaced-BOLD-12"); },
         "GLabel.setFont(" + o + ", \"Monospaced-BOLD-12\")"},
        {"ascent", [](Platform& p) { EXPECT_EQ(p.getFontAscent(OBJ), 11); },
         "GLabel.getFontAscent(" + o + ")"},
        {"descent", [](Platform& p) { EXPECT_EQ(p.getFontDescent(OBJ), 3); },
         "GLabel.getFontDescent(" + o + ")"},
        {"label size", [](Platform& p) { EXPECT_EQ(p.getGLabelSize(OBJ).getHeight(), 15); },
         "GLabel.getGLabelSize(" + o + ")"},
    });
}

TEST(Catalogue, InteractorRequests) {
    const std::string o = q(OBJ);
    checkLines({
        {"button", [](Platform& p) { p.createGButton(OBJ, "O\"K"); },
         "GButton.create(" + o + ", \"O\\042K\")"},
        {"check box", [](Platform& p) { p.createGCheckBox(OBJ, "x"); },
         "GCheckBox.create(" + o + ", \"x\")"},
        {"is selected", [](Platform& p) { EXPECT_FALSE(p.isSelected(OBJ)); },
         "GCheckBox.isSelected(" + o + ")"},
        {"set selected", [](Platform& p) { p.setSelected(OBJ, true); },
         "GCheckBox.setSelected(" + o + ", true)"},
        {"slider", [](Platform& p) { p.createGSlider(OBJ, -5, 100, 7); },
         "GSlider.create(" + o + ", -5, 100, 7)"},
        {"get value", [](Platform& p) { EXPECT_EQ(p.getValue(OBJ), 7); },
         "GSlider.getValue(" + o + ")"},
        {"set value", [](Platform& p) { p.setValue(OBJ, 42); }, "GSlider.setValue(" + o + ", 42)"},
        {"text field", [](Platform& p) { p.createGTextField(OBJ, 20); },
         "GTextField.create(" + o + ", 20)"},
        {"set text", [](Platform& p) { p.setText(OBJ, "a\tb"); },
         "GTextField.setText(" + o + ", \"a\\tb\")"},
        {"get text", [](Platform& p) { EXPECT_EQ(p.getText(OBJ), "a\tb"); },
         "GTextField.getText(" + o + ")"},
        {"chooser", [](Platform& p) { p.createGChooser(OBJ); }, "GChooser.create(" + o + ")"},
        {"add item", [](Platform& p) { p.addItem(OBJ, "red"); },
         "GChooser.addItem(" + o + ", \"red\")"},
        {"set item", [](Platform& p) { p.setSelectedItem(OBJ, "blue"); },
         "GChooser.setSelectedItem(" + o + ", \"blue\")"},
        {"get item", [](Platform& p) { EXPECT_EQ(p.getSelectedItem(OBJ), "blue"); },
         "GChooser.getSelectedItem(" + o + ")"},
        {"action command", [](Platform& p) { p.setActionCommand(OBJ, "go"); },
         "GInteractor.setActionCommand(" + o + ", \"go\")"},
        {"size", [](Platform& p) { p.getSize(OBJ); }, "GInteractor.getSize(" + o + ")"},
    });
}

TEST(Catalogue, DialogEventAndConsoleRequests) {
    checkLines({
        {"dialog",
         [](Platform& p) { EXPECT_EQ(p.openFileDialog("Pick \"one\"", "load", "a/b"), ""); },
         "File.openFileDialog(\"Pick \\042one\\042\", \"load\", \"a/b\")"},
        {"next event", [](Platform& p) { p.requestNextEvent(); }, "GEvent.getNextEvent()"},
        {"clear", [](Platform& p) { p.clearConsole(); }, "PYMConsole.clear()"},
        {"font", [](Platform& p) { p.setConsoleFont("Monospaced-14"); },
         "PYMConsole.setFont(\"Monospaced-14\")"},
        {"size", [](Platform& p) { p.setConsoleSize(800, 600.5); },
         "PYMConsole.setSize(800, 600.5)"},
        {"print", [](Platform&) { printToConsole("x \"y\"\n"); },
         "PYMConsole.print(\"x \\042y\\042\\n\")"},
        {"println", [](Platform&) { endConsoleLine(); }, "PYMConsole.println()"},
    });
}

TEST(Catalogue, SetWindowVisibleSendsNothing) {
    InProcessBackEnd backEnd;
    getPlatform()->setWindowVisible(WINDOW, true);
    getPlatform()->setWindowVisible(WINDOW, false);
    EXPECT_TRUE(backEnd.requests().empty());
}

TEST(Catalogue, GetPlatformAlwaysGivesTheSameObject) {
    EXPECT_EQ(getPlatform(), getPlatform());
    EXPECT_NE(getPlatform(), nullptr);
}

TEST(Catalogue, IdsAreTheAddressTextAndDistinct) {
    EXPECT_EQ(q(OBJ), "\"" + idText(OBJ) + "\"");
    EXPECT_NE(idText(OBJ), idText(OTHER));
}

// The table entry is in place before the request leaves: an event that the back end sends
// in answer to the create request already finds the object.
TEST(Catalogue, TableWorkHappensBeforeTheLineIsSent) {
    InProcessBackEnd backEnd;
    Platform& p = *getPlatform();
    const std::string w = idText(WINDOW), t = idText(TIMER), o = idText(OBJ);

    p.createWindow(WINDOW, 10, 10, OBJ);
    EXPECT_EQ(windowTable().get(w), WINDOW);
    p.deleteWindow(WINDOW);
    EXPECT_EQ(windowTable().get(w), nullptr);
    EXPECT_FALSE(windowTable().containsKey(w));

    p.createTimer(TIMER, 5);
    EXPECT_EQ(timerTable().get(t), TIMER);
    p.deleteTimer(TIMER);
    EXPECT_EQ(timerTable().get(t), nullptr);

    using Create = std::function<void(Platform&)>;
    const Create creators[] = {
        [](Platform& p) { p.createGButton(OBJ, "b"); },
        [](Platform& p) { p.createGCheckBox(OBJ, "c"); },
        [](Platform& p) { p.createGSlider(OBJ, 0, 1, 0); },
        [](Platform& p) { p.createGTextField(OBJ, 3); },
        [](Platform& p) { p.createGChooser(OBJ); },
    };
    for (const Create& create : creators) {
        sourceTable().remove(o);
        create(p);
        EXPECT_EQ(sourceTable().get(o), OBJ);
    }
    p.deleteObject(OBJ);
    EXPECT_EQ(sourceTable().get(o), OBJ) << "interactors are never removed from the table";
    sourceTable().remove(o);
    EXPECT_EQ(backEnd.requests().size(), 10u);
}

TEST(Catalogue, ReplyConversions) {
    InProcessBackEnd backEnd;
    Platform& p = *getPlatform();
    p.createGLabel(OBJ, "ab\xC9");  // three characters of 7 pixels
    GDimension size = p.getGLabelSize(OBJ);
    EXPECT_EQ(size.getWidth(), 21);
    EXPECT_EQ(size.getHeight(), 15);
    GDimension image = p.createGImage(OBJ, "x.png");
    EXPECT_EQ(image.getWidth(), 100);
    EXPECT_EQ(image.getHeight(), 80);
    p.createGCheckBox(OBJ, "x");
    p.setSelected(OBJ, true);
    EXPECT_TRUE(p.isSelected(OBJ));
    sourceTable().remove(idText(OBJ));
}

TEST(Catalogue, ReplyFailuresRaiseTheirMessages) {
    struct Case {
        const char* request;
        const char* reply;
        std::function<void(Platform&)> call;
        const char* message;
    };
    const Case cases[] = {
        {"GImage.create", "Can't open x.png", [](Platform& p) { p.createGImage(OBJ, "x.png"); },
         "Can't open x.png"},
        {"GImage.create", "(1, 2)", [](Platform& p) { p.createGImage(OBJ, "x.png"); }, "(1, 2)"},
        {"GTimer.pause", "OK", [](Platform& p) { p.pause(1); }, "OK"},
        {"Sound.create", "no sound", [](Platform& p) { p.createSound(SOUND, "s"); }, "no sound"},
        {"GWindow.getScreenWidth", "wide", [](Platform& p) { p.getScreenWidth(); },
         "stringToReal: Illegal floating-point format (wide)"},
        {"GSlider.getValue", "1.5", [](Platform& p) { p.getValue(OBJ); },
         "stringToInteger: Illegal integer format (1.5)"},
        {"GLabel.getGLabelSize", "GDimension(1 2)", [](Platform& p) { p.getGLabelSize(OBJ); },
         "Found \"2\" when expecting \",\""},
        {"GInteractor.getSize", "", [](Platform& p) { p.getSize(OBJ); },
         "Found \"\" when expecting \"GDimension\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request + std::string(" <- ") + c.reply);
        InProcessBackEnd backEnd(BackEndScript().answer(c.request, c.reply));
        EXPECT_EQ(failureOf([&] { c.call(*getPlatform()); }), c.message);
    }
}

TEST(Catalogue, TruthReplyIsTrueOnlyForExactlyTrue) {
    for (const char* reply : {"True", "1", "yes", ""}) {
        SCOPED_TRACE(reply);
        InProcessBackEnd backEnd(BackEndScript().answer("GCheckBox.isSelected", reply));
        EXPECT_FALSE(getPlatform()->isSelected(OBJ));
    }
}

TEST(Catalogue, ConsoleLineAndEventsBeforeIt) {
    static std::vector<std::string> seen;
    seen.clear();
    setEventLineHandler([](const std::string& payload) { seen.push_back(payload); });
    InProcessBackEnd backEnd(
        BackEndScript().event("keyTyped(\"0x1\", 1, 0, 65, 65)").typed("set A1 = 2"));
    EXPECT_EQ(getConsoleLine(), "set A1 = 2");
    EXPECT_EQ(seen, std::vector<std::string>{"keyTyped(\"0x1\", 1, 0, 65, 65)"});
    setEventLineHandler(nullptr);
}

}  // namespace
