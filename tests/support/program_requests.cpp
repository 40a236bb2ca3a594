#include "tests/support/program_requests.h"

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

#include "lib/error.h"
#include "platform/platform.h"
#include "platform/transport.h"
#include "tests/support/test_helpers.h"

namespace {

char windowStorage, objectStorage, otherStorage, timerStorage, soundStorage;
GWindow* const WINDOW = reinterpret_cast<GWindow*>(&windowStorage);
GObject* const OBJ = reinterpret_cast<GObject*>(&objectStorage);
GObject* const OTHER = reinterpret_cast<GObject*>(&otherStorage);
GTimer* const TIMER = reinterpret_cast<GTimer*>(&timerStorage);
const void* const SOUND = &soundStorage;

struct Operation {
    const char* name;
    std::function<void(Platform&)> call;
};

const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {
        {"createWindow", [](Platform& p) { p.createWindow(WINDOW, 300, 200.5, OBJ); }},
        {"closeWindow", [](Platform& p) { p.closeWindow(WINDOW); }},
        {"requestFocus", [](Platform& p) { p.requestFocus(WINDOW); }},
        {"clearWindow", [](Platform& p) { p.clearWindow(WINDOW); }},
        {"repaintWindow", [](Platform& p) { p.repaintWindow(WINDOW); }},
        {"setWindowTitle", [](Platform& p) { p.setWindowTitle(WINDOW, "t \"q\"\n"); }},
        {"getScreenWidth", [](Platform& p) { p.getScreenWidth(); }},
        {"getScreenHeight", [](Platform& p) { p.getScreenHeight(); }},
        {"setRegionAlignment", [](Platform& p) { p.setRegionAlignment(WINDOW, "SOUTH", "LEFT"); }},
        {"addToRegion", [](Platform& p) { p.addToRegion(WINDOW, OBJ, "NORTH"); }},
        {"draw", [](Platform& p) { p.draw(WINDOW, OBJ); }},
        {"pause", [](Platform& p) { p.pause(1.5); }},
        {"createTimer", [](Platform& p) { p.createTimer(TIMER, 5); }},
        {"startTimer", [](Platform& p) { p.startTimer(TIMER); }},
        {"createSound", [](Platform& p) { p.createSound(SOUND, "no-such-sound.wav"); }},
        {"deleteSound", [](Platform& p) { p.deleteSound(SOUND); }},
        {"playSound", [](Platform& p) { p.playSound(SOUND); }},
        {"startSound", [](Platform& p) { p.startSound(SOUND); }},
        {"stopSound", [](Platform& p) { p.stopSound(SOUND); }},
        {"createGRect", [](Platform& p) { p.createGRect(OBJ, 10, 20); }},
        {"createGCompound", [](Platform& p) { p.createGCompound(OTHER); }},
        {"addToCompound", [](Platform& p) { p.addToCompound(OTHER, OBJ); }},
        {"removeFromCompound", [](Platform& p) { p.removeFromCompound(OBJ); }},
        {"sendForward", [](Platform& p) { p.sendForward(OBJ); }},
        {"sendToFront", [](Platform& p) { p.sendToFront(OBJ); }},
        {"sendBackward", [](Platform& p) { p.sendBackward(OBJ); }},
        {"sendToBack", [](Platform& p) { p.sendToBack(OBJ); }},
        {"setVisible", [](Platform& p) { p.setVisible(OBJ, false); }},
        {"setColor", [](Platform& p) { p.setColor(OBJ, "#FF0000"); }},
        {"setLocation", [](Platform& p) { p.setLocation(OBJ, 1.0 / 3, -2); }},
        {"setSize", [](Platform& p) { p.setSize(OBJ, 5, 6); }},
        {"setFilled", [](Platform& p) { p.setFilled(OBJ, true); }},
        {"setFillColor", [](Platform& p) { p.setFillColor(OBJ, "#00FF00"); }},
        {"deleteObject", [](Platform& p) { p.deleteObject(OBJ); }},
        {"createGRoundRect", [](Platform& p) { p.createGRoundRect(OBJ, 10, 20, 3); }},
        {"createG3DRect", [](Platform& p) { p.createG3DRect(OBJ, 10, 20, true); }},
        {"setRaised", [](Platform& p) { p.setRaised(OBJ, false); }},
        {"createGOval", [](Platform& p) { p.createGOval(OBJ, 10, 20); }},
        {"createGLine", [](Platform& p) { p.createGLine(OBJ, 0, 1, 2, 3); }},
        {"setStartPoint", [](Platform& p) { p.setStartPoint(OBJ, 4, 5); }},
        {"setEndPoint", [](Platform& p) { p.setEndPoint(OBJ, 6, 7); }},
        {"createGArc", [](Platform& p) { p.createGArc(OBJ, 10, 20, 45, 90); }},
        {"setStartAngle", [](Platform& p) { p.setStartAngle(OBJ, 30); }},
        {"setSweepAngle", [](Platform& p) { p.setSweepAngle(OBJ, 60); }},
        {"setFrameRectangle", [](Platform& p) { p.setFrameRectangle(OBJ, 1, 2, 3, 4); }},
        {"createGPolygon", [](Platform& p) { p.createGPolygon(OBJ); }},
        {"addVertex", [](Platform& p) { p.addVertex(OBJ, 8, 9); }},
        {"createGImage", [](Platform& p) { p.createGImage(OBJ, "no-such-image.png"); }},
        {"createGLabel", [](Platform& p) { p.createGLabel(OBJ, "label \"x\""); }},
        {"setFont", [](Platform& p) { p.setFont(OBJ, "Courier-PLAIN-12"); }},
        {"setLabel", [](Platform& p) { p.setLabel(OBJ, "other"); }},
        {"getFontAscent", [](Platform& p) { p.getFontAscent(OBJ); }},
        {"getFontDescent", [](Platform& p) { p.getFontDescent(OBJ); }},
        {"getGLabelSize", [](Platform& p) { p.getGLabelSize(OBJ); }},
        {"createGButton", [](Platform& p) { p.createGButton(OBJ, "Go"); }},
        {"setActionCommand", [](Platform& p) { p.setActionCommand(OBJ, "go"); }},
        {"getSize", [](Platform& p) { p.getSize(OBJ); }},
        {"createGCheckBox", [](Platform& p) { p.createGCheckBox(OBJ, "Box"); }},
        {"setSelected", [](Platform& p) { p.setSelected(OBJ, true); }},
        {"isSelected", [](Platform& p) { p.isSelected(OBJ); }},
        {"createGSlider", [](Platform& p) { p.createGSlider(OBJ, 0, 100, 50); }},
        {"setValue", [](Platform& p) { p.setValue(OBJ, 7); }},
        {"getValue", [](Platform& p) { p.getValue(OBJ); }},
        {"createGTextField", [](Platform& p) { p.createGTextField(OBJ, 10); }},
        {"setText", [](Platform& p) { p.setText(OBJ, "typed"); }},
        {"getText", [](Platform& p) { p.getText(OBJ); }},
        {"createGChooser", [](Platform& p) { p.createGChooser(OBJ); }},
        {"addItem", [](Platform& p) { p.addItem(OBJ, "one"); }},
        {"setSelectedItem", [](Platform& p) { p.setSelectedItem(OBJ, "one"); }},
        {"getSelectedItem", [](Platform& p) { p.getSelectedItem(OBJ); }},
        {"openFileDialog", [](Platform& p) { p.openFileDialog("Open", "load", ""); }},
        {"clearConsole", [](Platform& p) { p.clearConsole(); }},
        {"setConsoleFont", [](Platform& p) { p.setConsoleFont("Courier-PLAIN-12"); }},
        {"setConsoleSize", [](Platform& p) { p.setConsoleSize(400, 300); }},
        {"printToConsole", [](Platform&) { printToConsole("text \"q\"\n"); }},
        {"endConsoleLine", [](Platform&) { endConsoleLine(); }},
        {"getConsoleLine", [](Platform&) { getConsoleLine(); }},
        {"requestNextEvent", [](Platform& p) { p.requestNextEvent(); }},
        {"requestWaitForEvent", [](Platform& p) { p.requestWaitForEvent(); }},
        {"stopTimer", [](Platform& p) { p.stopTimer(TIMER); }},
        {"deleteTimer", [](Platform& p) { p.deleteTimer(TIMER); }},
        {"deleteWindow", [](Platform& p) { p.deleteWindow(WINDOW); }},
        {"requestWaitForClick", [](Platform& p) { p.requestWaitForClick(); }},
        {"exitGraphics", [](Platform& p) { p.exitGraphics(); }},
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
        try {
            op.call(platform);
        } catch (const ErrorException&) {
            // "ok" does not convert to a number or a size: the call has read it all the same.
        }
        test_helpers::writeAll(replies[1], "result:marker\n");
        ProgramRequest request;
        request.operation = op.name;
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
