/*
 * Calls the operations of a table one after another against a silent back end and notes for each
 * one the arguments passed, the request text written and whether the call waited for a reply.
 * Small helper functions wrap the arguments in the table: each returns its value unchanged and
 * adds a record of it to a shared list, which is emptied before every call. Two prepared replies
 * per call show whether it waited, and the growth of the received bytes gives its request text.
 * Both replies must be used up before the next call, or its answers would be out of step.
 */
#include "tests/support/program_requests.h"

#include <functional>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "lib/error.h"
#include "platform/platform.h"
#include "platform/transport.h"
#include "tests/support/in_process_back_end.h"
#include "tests/support/stand_in_objects.h"

namespace {

using stand_in::OBJ;
using stand_in::OTHER;
using stand_in::SOUND;
using stand_in::TIMER;
using stand_in::WINDOW;

// The arguments of the call under way, recorded as its caller passes them.
std::vector<PassedArgument> passed;

// Records the object as the id text that requests use, without quotes, and passes the pointer on
// with its type kept, so that it still fits the parameter of the called member.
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

// Shares the kind 'n' with real(), so the record doesn't tell whole numbers from floating-point
// ones.
int integer(int n) {
    passed.push_back({'n', std::to_string(n)});
    return n;
}

bool flag(bool b) {
    passed.push_back({'b', b ? "true" : "false"});
    return b;
}

// Records the raw text, with neither quotes around it nor escapes inside it.
std::string text(const std::string& t) {
    passed.push_back({'t', t});
    return t;
}

// A call of a Platform member whose arguments are taken from a braced list. C++ leaves the
// order in which a call's arguments are evaluated open, but evaluates a braced list from left
// to right, so the arguments are recorded in the order the caller passes them.
template <typename Member, typename... Arguments>
struct Call {
    // The template arguments are deduced from the braced list. The parameters are taken by value,
    // so the object holds its own copies, and temporary strings from text() don't have to outlive
    // the list.
    Call(Member member, Arguments... arguments) : member(member), arguments(arguments...) {}

    void on(Platform& p) {
        // Unpacks the stored tuple into an ordinary member call. By now every argument has been
        // evaluated and recorded, so the order in which the tuple is unpacked no longer matters.
        std::apply([&](const Arguments&... a) { (p.*member)(a...); }, arguments);
    }

    Member member;
    std::tuple<Arguments...> arguments;
};

struct Operation {
    const char* name;
    // Runs the argument helpers as well as the Platform call, so arguments are recorded when this
    // is invoked, not when the table is built.
    std::function<void(Platform&)> call;
};

// Built on the first call and then kept. Its order is the order of the results of
// everyProgramRequest, and all entries run against the same Platform, so moving an entry changes
// what ran before it.
const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {
        {"createWindow",
         [](Platform& p) {
             // Recorded as four arguments in this order: the window's id, "300", "200.5" and the
             // object's id. Entries with a single argument need no Call, since there is no order
             // to fix.
             Call{&Platform::createWindow, id(WINDOW), real(300), real(200.5), id(OBJ)}.on(p);
         }},
        {"closeWindow", [](Platform& p) { p.closeWindow(id(WINDOW)); }},
        {"requestFocus", [](Platform& p) { p.requestFocus(id(WINDOW)); }},
        {"clearWindow", [](Platform& p) { p.clearWindow(id(WINDOW)); }},
        {"repaintWindow", [](Platform& p) { p.repaintWindow(id(WINDOW)); }},
        {"setWindowTitle",
         [](Platform& p) {
             // Quotes and a line feed are the characters that matter inside a quoted argument of a
             // protocol that ends each request with a line feed. The record keeps them as they
             // are, so it can be compared with the form in the request line.
             Call{&Platform::setWindowTitle, id(WINDOW), text("t \"q\"\n")}.on(p);
         }},
        {"getScreenWidth", [](Platform& p) { p.getScreenWidth(); }},
        {"getScreenHeight", [](Platform& p) { p.getScreenHeight(); }},
        {"setRegionAlignment",
         [](Platform& p) {
             Call{&Platform::setRegionAlignment, id(WINDOW), text("SOUTH"), text("LEFT")}.on(p);
         }},
        {"addToRegion",
         [](Platform& p) {
             Call{&Platform::addToRegion, id(WINDOW), id(OBJ), text("NORTH")}.on(p);
         }},
        {"draw",
         [](Platform& p) {
             Call{&Platform::draw, id(WINDOW), id(OBJ)}.on(p);
         }},
        {"pause", [](Platform& p) { p.pause(real(1.5)); }},
        {"createTimer",
         [](Platform& p) {
             Call{&Platform::createTimer, id(TIMER), real(5)}.on(p);
         }},
        {"startTimer", [](Platform& p) { p.startTimer(id(TIMER)); }},
        {"createSound",
         [](Platform& p) {
             Call{&Platform::createSound, id(SOUND), text("no-such-sound.wav")}.on(p);
         }},
        {"deleteSound", [](Platform& p) { p.deleteSound(id(SOUND)); }},
        {"playSound", [](Platform& p) { p.playSound(id(SOUND)); }},
        {"startSound", [](Platform& p) { p.startSound(id(SOUND)); }},
        {"stopSound", [](Platform& p) { p.stopSound(id(SOUND)); }},
        {"createGRect",
         [](Platform& p) {
             Call{&Platform::createGRect, id(OBJ), real(10), real(20)}.on(p);
         }},
        {"createGCompound", [](Platform& p) { p.createGCompound(id(OTHER)); }},
        {"addToCompound",
         [](Platform& p) {
             Call{&Platform::addToCompound, id(OTHER), id(OBJ)}.on(p);
         }},
        {"removeFromCompound", [](Platform& p) { p.removeFromCompound(id(OBJ)); }},
        {"sendForward", [](Platform& p) { p.sendForward(id(OBJ)); }},
        {"sendToFront", [](Platform& p) { p.sendToFront(id(OBJ)); }},
        {"sendBackward", [](Platform& p) { p.sendBackward(id(OBJ)); }},
        {"sendToBack", [](Platform& p) { p.sendToBack(id(OBJ)); }},
        {"setVisible",
         [](Platform& p) {
             Call{&Platform::setVisible, id(OBJ), flag(false)}.on(p);
         }},
        {"setColor",
         [](Platform& p) {
             Call{&Platform::setColor, id(OBJ), text("#FF0000")}.on(p);
         }},
        {"setLocation",
         [](Platform& p) {
             // Recorded as "0.333333" and "-2": a fraction without an exact decimal form, and a
             // negative number.
             Call{&Platform::setLocation, id(OBJ), real(1.0 / 3), real(-2)}.on(p);
         }},
        {"setSize",
         [](Platform& p) {
             // These values reach the edges of the default format: 0.00001 is recorded as "1e-05",
             // and 123456.7 is rounded to six digits as "123457".
             Call{&Platform::setSize, id(OBJ), real(0.00001), real(123456.7)}.on(p);
         }},
        {"setFilled",
         [](Platform& p) {
             Call{&Platform::setFilled, id(OBJ), flag(true)}.on(p);
         }},
        {"setFillColor",
         [](Platform& p) {
             Call{&Platform::setFillColor, id(OBJ), text("#00FF00")}.on(p);
         }},
        {"deleteObject", [](Platform& p) { p.deleteObject(id(OBJ)); }},
        {"createGRoundRect",
         [](Platform& p) {
             Call{&Platform::createGRoundRect, id(OBJ), real(10), real(20), real(3.5)}.on(p);
         }},
        {"createG3DRect",
         [](Platform& p) {
             Call{&Platform::createG3DRect, id(OBJ), real(10), real(20), flag(true)}.on(p);
         }},
        {"setRaised",
         [](Platform& p) {
             Call{&Platform::setRaised, id(OBJ), flag(false)}.on(p);
         }},
        {"createGOval",
         [](Platform& p) {
             Call{&Platform::createGOval, id(OBJ), real(10), real(20)}.on(p);
         }},
        {"createGLine",
         [](Platform& p) {
             Call{&Platform::createGLine, id(OBJ), real(0), real(-1), real(2.5), real(3)}.on(p);
         }},
        {"setStartPoint",
         [](Platform& p) {
             Call{&Platform::setStartPoint, id(OBJ), real(4), real(5)}.on(p);
         }},
        {"setEndPoint",
         [](Platform& p) {
             Call{&Platform::setEndPoint, id(OBJ), real(6), real(7)}.on(p);
         }},
        {"createGArc",
         [](Platform& p) {
             Call{&Platform::createGArc, id(OBJ), real(10), real(20), real(45), real(90)}.on(p);
         }},
        {"setStartAngle",
         [](Platform& p) {
             Call{&Platform::setStartAngle, id(OBJ), real(30)}.on(p);
         }},
        {"setSweepAngle",
         [](Platform& p) {
             Call{&Platform::setSweepAngle, id(OBJ), real(60)}.on(p);
         }},
        {"setFrameRectangle",
         [](Platform& p) {
             // The last number is recorded as "1e+06", because the default format turns to an
             // exponent once a value needs more than six digits before the point.
             Call{&Platform::setFrameRectangle, id(OBJ), real(1), real(2), real(3), real(1e6)}.on(
                 p);
         }},
        {"createGPolygon", [](Platform& p) { p.createGPolygon(id(OBJ)); }},
        {"addVertex",
         [](Platform& p) {
             Call{&Platform::addVertex, id(OBJ), real(-1), real(0.5)}.on(p);
         }},
        {"createGImage",
         [](Platform& p) {
             Call{&Platform::createGImage, id(OBJ), text("no-such-image.png")}.on(p);
         }},
        {"createGLabel",
         [](Platform& p) {
             Call{&Platform::createGLabel, id(OBJ), text("label \"x\"\n")}.on(p);
         }},
        {"setFont",
         [](Platform& p) {
             Call{&Platform::setFont, id(OBJ), text("Courier-PLAIN-12")}.on(p);
         }},
        {"setLabel",
         [](Platform& p) {
             Call{&Platform::setLabel, id(OBJ), text("other \"y\"\n")}.on(p);
         }},
        {"getFontAscent", [](Platform& p) { p.getFontAscent(id(OBJ)); }},
        {"getFontDescent", [](Platform& p) { p.getFontDescent(id(OBJ)); }},
        {"getGLabelSize", [](Platform& p) { p.getGLabelSize(id(OBJ)); }},
        {"createGButton",
         [](Platform& p) {
             Call{&Platform::createGButton, id(OBJ), text("Go \"now\"\n")}.on(p);
         }},
        {"setActionCommand",
         [](Platform& p) {
             Call{&Platform::setActionCommand, id(OBJ), text("go \"on\"\n")}.on(p);
         }},
        {"getSize", [](Platform& p) { p.getSize(id(OBJ)); }},
        {"createGCheckBox",
         [](Platform& p) {
             Call{&Platform::createGCheckBox, id(OBJ), text("Box \"b\"\n")}.on(p);
         }},
        {"setSelected",
         [](Platform& p) {
             Call{&Platform::setSelected, id(OBJ), flag(true)}.on(p);
         }},
        {"isSelected", [](Platform& p) { p.isSelected(id(OBJ)); }},
        {"createGSlider",
         [](Platform& p) {
             Call{&Platform::createGSlider, id(OBJ), integer(-5), integer(100), integer(50)}.on(p);
         }},
        {"setValue",
         [](Platform& p) {
             Call{&Platform::setValue, id(OBJ), integer(7)}.on(p);
         }},
        {"getValue", [](Platform& p) { p.getValue(id(OBJ)); }},
        {"createGTextField",
         [](Platform& p) {
             Call{&Platform::createGTextField, id(OBJ), integer(10)}.on(p);
         }},
        {"setText",
         [](Platform& p) {
             Call{&Platform::setText, id(OBJ), text("typed \"t\"\n")}.on(p);
         }},
        {"getText", [](Platform& p) { p.getText(id(OBJ)); }},
        {"createGChooser", [](Platform& p) { p.createGChooser(id(OBJ)); }},
        {"addItem",
         [](Platform& p) {
             Call{&Platform::addItem, id(OBJ), text("one \"1\"\n")}.on(p);
         }},
        {"setSelectedItem",
         [](Platform& p) {
             Call{&Platform::setSelectedItem, id(OBJ), text("one \"1\"\n")}.on(p);
         }},
        {"getSelectedItem", [](Platform& p) { p.getSelectedItem(id(OBJ)); }},
        {"openFileDialog",
         [](Platform& p) {
             // The member is overloaded; one declaration takes its texts in order instead.
             std::string title = text("Open \"o\"\n"), mode = text("load"), path = text("");
             p.openFileDialog(title, mode, path);
         }},
        {"clearConsole", [](Platform& p) { p.clearConsole(); }},
        {"setConsoleFont", [](Platform& p) { p.setConsoleFont(text("Courier-PLAIN-12")); }},
        {"setConsoleSize",
         [](Platform& p) {
             Call{&Platform::setConsoleSize, real(400), real(300)}.on(p);
         }},
        {"printToConsole", [](Platform&) { printToConsole(text("text \"q\"\n")); }},
        {"endConsoleLine", [](Platform&) { endConsoleLine(); }},
        {"getConsoleLine", [](Platform&) { getConsoleLine(); }},
        {"requestNextEvent", [](Platform& p) { p.requestNextEvent(); }},
        {"requestWaitForEvent", [](Platform& p) { p.requestWaitForEvent(); }},
        {"stopTimer", [](Platform& p) { p.stopTimer(id(TIMER)); }},
        {"deleteTimer", [](Platform& p) { p.deleteTimer(id(TIMER)); }},
        {"deleteWindow", [](Platform& p) { p.deleteWindow(id(WINDOW)); }},
        {"requestWaitForClick", [](Platform& p) { p.requestWaitForClick(); }},
        {"exitGraphics", [](Platform& p) { p.exitGraphics(); }},
    };
    return all;
}

}  // namespace

// A line without a parenthesis is returned whole, because find then gives npos and substr takes
// everything. For example, "GWindow.create(...)" gives "GWindow.create".
std::string requestName(const std::string& line) {
    return line.substr(0, line.find('('));
}

std::vector<ProgramRequest> everyProgramRequest() {
    // Must live as long as the loop: the transport stays connected to it, and its received bytes
    // are the source of every request line.
    SilentBackEnd backEnd;
    setEventLineHandler(nullptr);
    std::vector<ProgramRequest> found;
    size_t seen = 0;  // bytes of the calls before this one
    Platform& platform = *getPlatform();
    for (const Operation& op : operations()) {
        // One result is ready before the call; a call that waits takes it. The marker after
        // it tells the two cases apart: it comes first exactly when the call did not wait.
        backEnd.reply("result:ok");
        // Has to come before the call, since the helpers append to this list while the call's
        // arguments are evaluated.
        passed.clear();
        try {
            op.call(platform);
        } catch (const ErrorException&) {
            // "ok" does not convert to a number or a size: the call has read it all the same.
        }
        backEnd.reply("result:marker");
        ProgramRequest request;
        request.operation = op.name;
        request.arguments = passed;
        // If the call waited, it has taken "ok" and the marker is read here, giving true. If it
        // didn't, "ok" is still first in the pipe and is read here, giving false.
        request.waits = awaitResult() == "marker";
        // Takes the marker that is still waiting behind "ok", so that the next operation starts
        // with no replies left over.
        if (!request.waits)
            awaitResult();  // the marker
        // sentBytes() first makes the program write the requests it holds back, so a request that
        // didn't wait is counted with its own call and not with a later one.
        std::string all = backEnd.sentBytes();
        // The received bytes only grow, so the tail belongs to this call: if 40 bytes had arrived
        // before and 65 have now, the request is the 25 bytes from offset 40.
        std::string sent = all.substr(seen);
        seen = all.size();
        // Takes off only the final line feed. A call that writes several lines keeps the line
        // feeds between them, and one that writes nothing gets an empty line.
        if (!sent.empty() && sent.back() == '\n')
            sent.pop_back();
        request.line = sent;
        found.push_back(request);
    }
    return found;
}
