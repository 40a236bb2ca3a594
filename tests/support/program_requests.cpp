#include "tests/support/program_requests.h"

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "lib/error.h"
#include "platform/platform.h"
#include "platform/transport.h"
#include "tests/support/stand_in_objects.h"
#include "tests/support/test_helpers.h"

namespace {

using stand_in::OBJ;
using stand_in::OTHER;
using stand_in::SOUND;
using stand_in::TIMER;
using stand_in::WINDOW;

// The arguments of the call under way, recorded as its caller passes them.
std::vector<PassedArgument> passed;

template <typename T>
T* id(T* object) {
    passed.push_back({'i', idText(object)});
    return object;
}

double real(double x) {
    std::ostringstream out;
    out << x;
    passed.push_back({'n', out.str()});
    return x;
}

int integer(int n) {
    passed.push_back({'n', std::to_string(n)});
    return n;
}

bool flag(bool b) {
    passed.push_back({'b', b ? "true" : "false"});
    return b;
}

std::string text(const std::string& t) {
    passed.push_back({'t', t});
    return t;
}

// A call of a Platform member whose arguments are taken from a braced list. C++ leaves the
// order in which a call's arguments are evaluated open, but evaluates a braced list from left
// to right, so the arguments are recorded in the order the caller passes them.
template <typename Member, typename... Arguments>
struct Call {
    Call(Member member, Arguments... arguments) : member(member), arguments(arguments...) {}

    void on(Platform& p) {
        std::apply([&](const Arguments&... a) { (p.*member)(a...); }, arguments);
    }

    Member member;
    std::tuple<Arguments...> arguments;
};

struct Operation {
    const char* name;
    const char* request;  // the name of the request it sends
    std::function<void(Platform&)> call;
};

const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {
        {"createWindow", "GWindow.create",
         [](Platform& p) {
             Call{&Platform::createWindow, id(WINDOW), real(300), real(200.5), id(OBJ)}.on(p);
         }},
        {"closeWindow", "GWindow.close", [](Platform& p) { p.closeWindow(id(WINDOW)); }},
        {"requestFocus", "GWindow.requestFocus", [](Platform& p) { p.requestFocus(id(WINDOW)); }},
        {"clearWindow", "GWindow.clear", [](Platform& p) { p.clearWindow(id(WINDOW)); }},
        {"repaintWindow", "GWindow.repaint", [](Platform& p) { p.repaintWindow(id(WINDOW)); }},
        {"setWindowTitle", "GWindow.setTitle",
         [](Platform& p) {
             Call{&Platform::setWindowTitle, id(WINDOW), text("t \"q\"\n")}.on(p);
         }},
        {"getScreenWidth", "GWindow.getScreenWidth", [](Platform& p) { p.getScreenWidth(); }},
        {"getScreenHeight", "GWindow.getScreenHeight", [](Platform& p) { p.getScreenHeight(); }},
        {"setRegionAlignment", "GWindow.setRegionAlignment",
         [](Platform& p) {
             Call{&Platform::setRegionAlignment, id(WINDOW), text("SOUTH"), text("LEFT")}.on(p);
         }},
        {"addToRegion", "GWindow.addToRegion",
         [](Platform& p) {
             Call{&Platform::addToRegion, id(WINDOW), id(OBJ), text("NORTH")}.on(p);
         }},
        {"draw", "GWindow.draw",
         [](Platform& p) {
             Call{&Platform::draw, id(WINDOW), id(OBJ)}.on(p);
         }},
        {"pause", "GTimer.pause", [](Platform& p) { p.pause(real(1.5)); }},
        {"createTimer", "GTimer.create",
         [](Platform& p) {
             Call{&Platform::createTimer, id(TIMER), real(5)}.on(p);
         }},
        {"startTimer", "GTimer.startTimer", [](Platform& p) { p.startTimer(id(TIMER)); }},
        {"createSound", "Sound.create",
         [](Platform& p) {
             Call{&Platform::createSound, id(SOUND), text("no-such-sound.wav")}.on(p);
         }},
        {"deleteSound", "Sound.delete", [](Platform& p) { p.deleteSound(id(SOUND)); }},
        {"playSound", "Sound.play", [](Platform& p) { p.playSound(id(SOUND)); }},
        {"startSound", "startSound", [](Platform& p) { p.startSound(id(SOUND)); }},
        {"stopSound", "stopSound", [](Platform& p) { p.stopSound(id(SOUND)); }},
        {"createGRect", "GRect.create",
         [](Platform& p) {
             Call{&Platform::createGRect, id(OBJ), real(10), real(20)}.on(p);
         }},
        {"createGCompound", "GCompound.create", [](Platform& p) { p.createGCompound(id(OTHER)); }},
        {"addToCompound", "GCompound.add",
         [](Platform& p) {
             Call{&Platform::addToCompound, id(OTHER), id(OBJ)}.on(p);
         }},
        {"removeFromCompound", "GCompound.remove",
         [](Platform& p) { p.removeFromCompound(id(OBJ)); }},
        {"sendForward", "GObject.sendForward", [](Platform& p) { p.sendForward(id(OBJ)); }},
        {"sendToFront", "GObject.sendToFront", [](Platform& p) { p.sendToFront(id(OBJ)); }},
        {"sendBackward", "GObject.sendBackward", [](Platform& p) { p.sendBackward(id(OBJ)); }},
        {"sendToBack", "GObject.sendToBack", [](Platform& p) { p.sendToBack(id(OBJ)); }},
        {"setVisible", "GObject.setVisible",
         [](Platform& p) {
             Call{&Platform::setVisible, id(OBJ), flag(false)}.on(p);
         }},
        {"setColor", "GObject.setColor",
         [](Platform& p) {
             Call{&Platform::setColor, id(OBJ), text("#FF0000")}.on(p);
         }},
        {"setLocation", "GObject.setLocation",
         [](Platform& p) {
             Call{&Platform::setLocation, id(OBJ), real(1.0 / 3), real(-2)}.on(p);
         }},
        {"setSize", "GObject.setSize",
         [](Platform& p) {
             Call{&Platform::setSize, id(OBJ), real(0.00001), real(123456.7)}.on(p);
         }},
        {"setFilled", "GObject.setFilled",
         [](Platform& p) {
             Call{&Platform::setFilled, id(OBJ), flag(true)}.on(p);
         }},
        {"setFillColor", "GObject.setFillColor",
         [](Platform& p) {
             Call{&Platform::setFillColor, id(OBJ), text("#00FF00")}.on(p);
         }},
        {"deleteObject", "GObject.delete", [](Platform& p) { p.deleteObject(id(OBJ)); }},
        {"createGRoundRect", "GRoundRect.create",
         [](Platform& p) {
             Call{&Platform::createGRoundRect, id(OBJ), real(10), real(20), real(3.5)}.on(p);
         }},
        {"createG3DRect", "G3DRect.create",
         [](Platform& p) {
             Call{&Platform::createG3DRect, id(OBJ), real(10), real(20), flag(true)}.on(p);
         }},
        {"setRaised", "G3DRect.setRaised",
         [](Platform& p) {
             Call{&Platform::setRaised, id(OBJ), flag(false)}.on(p);
         }},
        {"createGOval", "GOval.create",
         [](Platform& p) {
             Call{&Platform::createGOval, id(OBJ), real(10), real(20)}.on(p);
         }},
        {"createGLine", "GLine.create",
         [](Platform& p) {
             Call{&Platform::createGLine, id(OBJ), real(0), real(-1), real(2.5), real(3)}.on(p);
         }},
        {"setStartPoint", "GLine.setStartPoint",
         [](Platform& p) {
             Call{&Platform::setStartPoint, id(OBJ), real(4), real(5)}.on(p);
         }},
        {"setEndPoint", "GLine.setEndPoint",
         [](Platform& p) {
             Call{&Platform::setEndPoint, id(OBJ), real(6), real(7)}.on(p);
         }},
        {"createGArc", "GArc.create",
         [](Platform& p) {
             Call{&Platform::createGArc, id(OBJ), real(10), real(20), real(45), real(90)}.on(p);
         }},
        {"setStartAngle", "GArc.setStartAngle",
         [](Platform& p) {
             Call{&Platform::setStartAngle, id(OBJ), real(30)}.on(p);
         }},
        {"setSweepAngle", "GArc.setSweepAngle",
         [](Platform& p) {
             Call{&Platform::setSweepAngle, id(OBJ), real(60)}.on(p);
         }},
        {"setFrameRectangle", "GArc.setFrameRectangle",
         [](Platform& p) {
             Call{&Platform::setFrameRectangle, id(OBJ), real(1), real(2), real(3), real(1e6)}.on(
                 p);
         }},
        {"createGPolygon", "GPolygon.create", [](Platform& p) { p.createGPolygon(id(OBJ)); }},
        {"addVertex", "GPolygon.addVertex",
         [](Platform& p) {
             Call{&Platform::addVertex, id(OBJ), real(-1), real(0.5)}.on(p);
         }},
        {"createGImage", "GImage.create",
         [](Platform& p) {
             Call{&Platform::createGImage, id(OBJ), text("no-such-image.png")}.on(p);
         }},
        {"createGLabel", "GLabel.create",
         [](Platform& p) {
             Call{&Platform::createGLabel, id(OBJ), text("label \"x\"\n")}.on(p);
         }},
        {"setFont", "GLabel.setFont",
         [](Platform& p) {
             Call{&Platform::setFont, id(OBJ), text("Courier-PLAIN-12")}.on(p);
         }},
        {"setLabel", "GLabel.setLabel",
         [](Platform& p) {
             Call{&Platform::setLabel, id(OBJ), text("other \"y\"\n")}.on(p);
         }},
        {"getFontAscent", "GLabel.getFontAscent", [](Platform& p) { p.getFontAscent(id(OBJ)); }},
        {"getFontDescent", "GLabel.getFontDescent", [](Platform& p) { p.getFontDescent(id(OBJ)); }},
        {"getGLabelSize", "GLabel.getGLabelSize", [](Platform& p) { p.getGLabelSize(id(OBJ)); }},
        {"createGButton", "GButton.create",
         [](Platform& p) {
             Call{&Platform::createGButton, id(OBJ), text("Go \"now\"\n")}.on(p);
         }},
        {"setActionCommand", "GInteractor.setActionCommand",
         [](Platform& p) {
             Call{&Platform::setActionCommand, id(OBJ), text("go \"on\"\n")}.on(p);
         }},
        {"getSize", "GInteractor.getSize", [](Platform& p) { p.getSize(id(OBJ)); }},
        {"createGCheckBox", "GCheckBox.create",
         [](Platform& p) {
             Call{&Platform::createGCheckBox, id(OBJ), text("Box \"b\"\n")}.on(p);
         }},
        {"setSelected", "GCheckBox.setSelected",
         [](Platform& p) {
             Call{&Platform::setSelected, id(OBJ), flag(true)}.on(p);
         }},
        {"isSelected", "GCheckBox.isSelected", [](Platform& p) { p.isSelected(id(OBJ)); }},
        {"createGSlider", "GSlider.create",
         [](Platform& p) {
             Call{&Platform::createGSlider, id(OBJ), integer(-5), integer(100), integer(50)}.on(p);
         }},
        {"setValue", "GSlider.setValue",
         [](Platform& p) {
             Call{&Platform::setValue, id(OBJ), integer(7)}.on(p);
         }},
        {"getValue", "GSlider.getValue", [](Platform& p) { p.getValue(id(OBJ)); }},
        {"createGTextField", "GTextField.create",
         [](Platform& p) {
             Call{&Platform::createGTextField, id(OBJ), integer(10)}.on(p);
         }},
        {"setText", "GTextField.setText",
         [](Platform& p) {
             Call{&Platform::setText, id(OBJ), text("typed \"t\"\n")}.on(p);
         }},
        {"getText", "GTextField.getText", [](Platform& p) { p.getText(id(OBJ)); }},
        {"createGChooser", "GChooser.create", [](Platform& p) { p.createGChooser(id(OBJ)); }},
        {"addItem", "GChooser.addItem",
         [](Platform& p) {
             Call{&Platform::addItem, id(OBJ), text("one \"1\"\n")}.on(p);
         }},
        {"setSelectedItem", "GChooser.setSelectedItem",
         [](Platform& p) {
             Call{&Platform::setSelectedItem, id(OBJ), text("one \"1\"\n")}.on(p);
         }},
        {"getSelectedItem", "GChooser.getSelectedItem",
         [](Platform& p) { p.getSelectedItem(id(OBJ)); }},
        {"openFileDialog", "File.openFileDialog",
         [](Platform& p) {
             // The member is overloaded; one declaration takes its texts in order instead.
             std::string title = text("Open \"o\"\n"), mode = text("load"), path = text("");
             p.openFileDialog(title, mode, path);
         }},
        {"clearConsole", "PYMConsole.clear", [](Platform& p) { p.clearConsole(); }},
        {"setConsoleFont", "PYMConsole.setFont",
         [](Platform& p) { p.setConsoleFont(text("Courier-PLAIN-12")); }},
        {"setConsoleSize", "PYMConsole.setSize",
         [](Platform& p) {
             Call{&Platform::setConsoleSize, real(400), real(300)}.on(p);
         }},
        {"printToConsole", "PYMConsole.print",
         [](Platform&) { printToConsole(text("text \"q\"\n")); }},
        {"endConsoleLine", "PYMConsole.println", [](Platform&) { endConsoleLine(); }},
        {"getConsoleLine", "PYMConsole.getLine", [](Platform&) { getConsoleLine(); }},
        {"requestNextEvent", "GEvent.getNextEvent", [](Platform& p) { p.requestNextEvent(); }},
        {"requestWaitForEvent", "GEvent.waitForEvent",
         [](Platform& p) { p.requestWaitForEvent(); }},
        {"stopTimer", "GTimer.stopTimer", [](Platform& p) { p.stopTimer(id(TIMER)); }},
        {"deleteTimer", "GTimer.deleteTimer", [](Platform& p) { p.deleteTimer(id(TIMER)); }},
        {"deleteWindow", "GWindow.delete", [](Platform& p) { p.deleteWindow(id(WINDOW)); }},
        {"requestWaitForClick", "GEvent.waitForClick",
         [](Platform& p) { p.requestWaitForClick(); }},
        {"exitGraphics", "GWindow.exitGraphics", [](Platform& p) { p.exitGraphics(); }},
    };
    return all;
}

void throwFatal(const std::string& message) {
    throw std::runtime_error(message);
}

// The bytes written so far to the request pipe (its read end is non-blocking).
std::string drain(int fd) {
    return test_helpers::readAll(fd);
}

}  // namespace

std::string requestName(const std::string& line) {
    return line.substr(0, line.find('('));
}

std::vector<ProgramRequest> everyProgramRequest() {
    int replies[2], requests[2];
    if (pipe2(replies, O_CLOEXEC) != 0 || pipe2(requests, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe");
    connectBackEnd(replies[0], requests[1]);
    setFatalHandler(throwFatal);
    setEventLineHandler(nullptr);
    std::vector<ProgramRequest> found;
    Platform& platform = *getPlatform();
    for (const Operation& op : operations()) {
        // One result is ready before the call; a call that waits takes it. The marker after
        // it tells the two cases apart: it comes first exactly when the call did not wait.
        test_helpers::writeAll(replies[1], "result:ok\n");
        passed.clear();
        try {
            op.call(platform);
        } catch (const ErrorException&) {
            // "ok" does not convert to a number or a size: the call has read it all the same.
        }
        test_helpers::writeAll(replies[1], "result:marker\n");
        ProgramRequest request;
        request.operation = op.name;
        request.request = op.request;
        request.arguments = passed;
        request.waits = awaitResult() == "marker";
        if (!request.waits)
            awaitResult();  // the marker
        std::string sent = drain(requests[0]);
        if (!sent.empty() && sent.back() == '\n')
            sent.pop_back();
        request.line = sent;
        found.push_back(request);
    }
    connectBackEnd(-1, -1);
    setFatalHandler(nullptr);
    for (int fd : {replies[0], replies[1], requests[0], requests[1]})
        close(fd);
    return found;
}
