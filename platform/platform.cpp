#include "platform/platform.h"

#include "lib/error.h"
#include "lib/string_utils.h"
#include "platform/request_text.h"
#include "platform/transport.h"

namespace {

// The text of the request being built. Lines are built one after another on the program's one
// thread, so one buffer serves them all and keeps its capacity from line to line; a request
// begun while another one is still being sent (a console flush on the way out, say) builds in
// a buffer of its own.
std::string sharedLine;
bool sharedLineInUse = false;

// Builds one request line: Name(arg, arg, ...). Each argument method writes the separator
// itself, so the call chain reads in the order of the request's arguments.
class Request {
  public:
    explicit Request(const char* name) : line(sharedLineInUse ? ownLine : sharedLine) {
        borrowed = !sharedLineInUse;
        sharedLineInUse = true;
        line.clear();
        line += name;
        line += '(';
    }

    ~Request() {
        if (borrowed)
            sharedLineInUse = false;
    }

    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    Request& id(const void* object) {
        separate();
        line += '"';
        appendId(line, object);
        line += '"';
        return *this;
    }

    // An id already made by idText (for a table key), written without making it again.
    Request& idText(const std::string& text) {
        return raw(text);
    }

    Request& raw(const std::string& text) {
        separate();
        line += '"';
        line += text;
        line += '"';
        return *this;
    }

    Request& quoted(const std::string& text) {
        separate();
        appendEscapedQuoted(line, text);
        return *this;
    }

    Request& real(double x) {
        separate();
        appendReal(line, x);
        return *this;
    }

    Request& integer(int n) {
        separate();
        appendInteger(line, n);
        return *this;
    }

    Request& flag(bool b) {
        separate();
        line += b ? "true" : "false";
        return *this;
    }

    void send() {
        line += ')';
        sendRequestLine(line);
    }

  private:
    void separate() {
        if (hasArguments)
            line += ", ";
        hasArguments = true;
    }

    std::string ownLine;
    std::string& line;
    bool borrowed = false;
    bool hasArguments = false;
};

double realResult() {
    return realFromReply(awaitResult());
}

}  // namespace

std::string idText(const void* object) {
    std::string text;
    appendId(text, object);
    return text;
}

Platform::~Platform() {}

Platform* getPlatform() {
    static Platform platform;
    return &platform;
}

// Windows.

void Platform::createWindow(GWindow* gw, double width, double height, GObject* topCompound) {
    std::string id = idText(gw);
    windowTable().put(id, gw);
    Request("GWindow.create").idText(id).real(width).real(height).id(topCompound).send();
}

void Platform::deleteWindow(GWindow* gw) {
    std::string id = idText(gw);
    windowTable().remove(id);
    Request("GWindow.delete").idText(id).send();
}

void Platform::closeWindow(GWindow* gw) {
    Request("GWindow.close").id(gw).send();
}

void Platform::requestFocus(GWindow* gw) {
    Request("GWindow.requestFocus").id(gw).send();
}

void Platform::clearWindow(GWindow* gw) {
    Request("GWindow.clear").id(gw).send();
}

void Platform::repaintWindow(GWindow* gw) {
    Request("GWindow.repaint").id(gw).send();
}

void Platform::setWindowVisible(GWindow* gw, bool flag) {
    // The back end shows every window it creates; there is no request for this.
    (void)gw;
    (void)flag;
}

void Platform::setWindowTitle(GWindow* gw, const std::string& title) {
    Request("GWindow.setTitle").id(gw).quoted(title).send();
}

double Platform::getScreenWidth() {
    Request("GWindow.getScreenWidth").send();
    return realResult();
}

double Platform::getScreenHeight() {
    Request("GWindow.getScreenHeight").send();
    return realResult();
}

void Platform::setRegionAlignment(GWindow* gw, const std::string& region,
                                  const std::string& align) {
    Request("GWindow.setRegionAlignment").id(gw).raw(region).raw(align).send();
}

void Platform::addToRegion(GWindow* gw, GObject* gobj, const std::string& region) {
    Request("GWindow.addToRegion").id(gw).id(gobj).raw(region).send();
}

void Platform::draw(GWindow* gw, GObject* gobj) {
    Request("GWindow.draw").id(gw).id(gobj).send();
}

void Platform::exitGraphics() {
    Request("GWindow.exitGraphics").send();
}

// Timers and sounds.

void Platform::pause(double milliseconds) {
    Request("GTimer.pause").real(milliseconds).send();
    awaitOk();
}

void Platform::createTimer(GTimer* timer, double delay) {
    std::string id = idText(timer);
    timerTable().put(id, timer);
    Request("GTimer.create").idText(id).real(delay).send();
}

void Platform::deleteTimer(GTimer* timer) {
    std::string id = idText(timer);
    timerTable().remove(id);
    Request("GTimer.deleteTimer").idText(id).send();
}

void Platform::startTimer(GTimer* timer) {
    Request("GTimer.startTimer").id(timer).send();
}

void Platform::stopTimer(GTimer* timer) {
    Request("GTimer.stopTimer").id(timer).send();
}

void Platform::createSound(const void* sound, const std::string& filename) {
    Request("Sound.create").id(sound).raw(filename).send();
    awaitOk();
}

void Platform::deleteSound(const void* sound) {
    Request("Sound.delete").id(sound).send();
}

void Platform::playSound(const void* sound) {
    Request("Sound.play").id(sound).send();
}

void Platform::startSound(const void* sound) {
    Request("startSound").id(sound).send();
}

void Platform::stopSound(const void* sound) {
    Request("stopSound").id(sound).send();
}

// Any graphical object.

void Platform::deleteObject(GObject* gobj) {
    Request("GObject.delete").id(gobj).send();
}

void Platform::addToCompound(GObject* compound, GObject* gobj) {
    Request("GCompound.add").id(compound).id(gobj).send();
}

void Platform::removeFromCompound(GObject* gobj) {
    Request("GCompound.remove").id(gobj).send();
}

void Platform::sendForward(GObject* gobj) {
    Request("GObject.sendForward").id(gobj).send();
}

void Platform::sendToFront(GObject* gobj) {
    Request("GObject.sendToFront").id(gobj).send();
}

void Platform::sendBackward(GObject* gobj) {
    Request("GObject.sendBackward").id(gobj).send();
}

void Platform::sendToBack(GObject* gobj) {
    Request("GObject.sendToBack").id(gobj).send();
}

void Platform::setVisible(GObject* gobj, bool flag) {
    Request("GObject.setVisible").id(gobj).flag(flag).send();
}

void Platform::setColor(GObject* gobj, const std::string& color) {
    Request("GObject.setColor").id(gobj).raw(color).send();
}

void Platform::setLocation(GObject* gobj, double x, double y) {
    Request("GObject.setLocation").id(gobj).real(x).real(y).send();
}

void Platform::setSize(GObject* gobj, double width, double height) {
    Request("GObject.setSize").id(gobj).real(width).real(height).send();
}

void Platform::setFilled(GObject* gobj, bool flag) {
    Request("GObject.setFilled").id(gobj).flag(flag).send();
}

void Platform::setFillColor(GObject* gobj, const std::string& color) {
    Request("GObject.setFillColor").id(gobj).raw(color).send();
}

// Shapes, labels and images.

void Platform::createGRect(GObject* gobj, double width, double height) {
    Request("GRect.create").id(gobj).real(width).real(height).send();
}

void Platform::createGRoundRect(GObject* gobj, double width, double height, double corner) {
    Request("GRoundRect.create").id(gobj).real(width).real(height).real(corner).send();
}

void Platform::createG3DRect(GObject* gobj, double width, double height, bool raised) {
    Request("G3DRect.create").id(gobj).real(width).real(height).flag(raised).send();
}

void Platform::setRaised(GObject* gobj, bool raised) {
    Request("G3DRect.setRaised").id(gobj).flag(raised).send();
}

void Platform::createGOval(GObject* gobj, double width, double height) {
    Request("GOval.create").id(gobj).real(width).real(height).send();
}

void Platform::createGLine(GObject* gobj, double x0, double y0, double x1, double y1) {
    Request("GLine.create").id(gobj).real(x0).real(y0).real(x1).real(y1).send();
}

void Platform::setStartPoint(GObject* gobj, double x, double y) {
    Request("GLine.setStartPoint").id(gobj).real(x).real(y).send();
}

void Platform::setEndPoint(GObject* gobj, double x, double y) {
    Request("GLine.setEndPoint").id(gobj).real(x).real(y).send();
}

void Platform::createGArc(GObject* gobj, double width, double height, double start, double sweep) {
    Request("GArc.create").id(gobj).real(width).real(height).real(start).real(sweep).send();
}

void Platform::setStartAngle(GObject* gobj, double angle) {
    Request("GArc.setStartAngle").id(gobj).real(angle).send();
}

void Platform::setSweepAngle(GObject* gobj, double angle) {
    Request("GArc.setSweepAngle").id(gobj).real(angle).send();
}

void Platform::setFrameRectangle(GObject* gobj, double x, double y, double width, double height) {
    Request("GArc.setFrameRectangle").id(gobj).real(x).real(y).real(width).real(height).send();
}

void Platform::createGPolygon(GObject* gobj) {
    Request("GPolygon.create").id(gobj).send();
}

void Platform::addVertex(GObject* gobj, double x, double y) {
    Request("GPolygon.addVertex").id(gobj).real(x).real(y).send();
}

void Platform::createGCompound(GObject* gobj) {
    Request("GCompound.create").id(gobj).send();
}

GDimension Platform::createGImage(GObject* gobj, const std::string& filename) {
    Request("GImage.create").id(gobj).raw(filename).send();
    std::string reply = awaitResult();
    if (!startsWith(reply, "GDimension("))
        error(reply);
    return parseDimension(reply);
}

void Platform::createGLabel(GObject* gobj, const std::string& label) {
    Request("GLabel.create").id(gobj).quoted(label).send();
}

void Platform::setFont(GObject* gobj, const std::string& font) {
    Request("GLabel.setFont").id(gobj).raw(font).send();
}

void Platform::setLabel(GObject* gobj, const std::string& label) {
    Request("GLabel.setLabel").id(gobj).quoted(label).send();
}

double Platform::getFontAscent(GObject* gobj) {
    Request("GLabel.getFontAscent").id(gobj).send();
    return realResult();
}

double Platform::getFontDescent(GObject* gobj) {
    Request("GLabel.getFontDescent").id(gobj).send();
    return realResult();
}

GDimension Platform::getGLabelSize(GObject* gobj) {
    Request("GLabel.getGLabelSize").id(gobj).send();
    return parseDimension(awaitResult());
}

// Interactors.

void Platform::createGButton(GObject* gobj, const std::string& label) {
    std::string id = idText(gobj);
    sourceTable().put(id, gobj);
    Request("GButton.create").idText(id).quoted(label).send();
}

void Platform::createGCheckBox(GObject* gobj, const std::string& label) {
    std::string id = idText(gobj);
    sourceTable().put(id, gobj);
    Request("GCheckBox.create").idText(id).quoted(label).send();
}

bool Platform::isSelected(GObject* gobj) {
    Request("GCheckBox.isSelected").id(gobj).send();
    return awaitResult() == "true";
}

void Platform::setSelected(GObject* gobj, bool flag) {
    Request("GCheckBox.setSelected").id(gobj).flag(flag).send();
}

void Platform::createGSlider(GObject* gobj, int min, int max, int value) {
    std::string id = idText(gobj);
    sourceTable().put(id, gobj);
    Request("GSlider.create").idText(id).integer(min).integer(max).integer(value).send();
}

int Platform::getValue(GObject* gobj) {
    Request("GSlider.getValue").id(gobj).send();
    return stringToInteger(awaitResult());
}

void Platform::setValue(GObject* gobj, int value) {
    Request("GSlider.setValue").id(gobj).integer(value).send();
}

void Platform::createGTextField(GObject* gobj, int nChars) {
    std::string id = idText(gobj);
    sourceTable().put(id, gobj);
    Request("GTextField.create").idText(id).integer(nChars).send();
}

std::string Platform::getText(GObject* gobj) {
    Request("GTextField.getText").id(gobj).send();
    return awaitResult();
}

void Platform::setText(GObject* gobj, const std::string& str) {
    Request("GTextField.setText").id(gobj).quoted(str).send();
}

void Platform::createGChooser(GObject* gobj) {
    std::string id = idText(gobj);
    sourceTable().put(id, gobj);
    Request("GChooser.create").idText(id).send();
}

void Platform::addItem(GObject* gobj, const std::string& item) {
    Request("GChooser.addItem").id(gobj).quoted(item).send();
}

std::string Platform::getSelectedItem(GObject* gobj) {
    Request("GChooser.getSelectedItem").id(gobj).send();
    return awaitResult();
}

void Platform::setSelectedItem(GObject* gobj, const std::string& item) {
    Request("GChooser.setSelectedItem").id(gobj).quoted(item).send();
}

void Platform::setActionCommand(GObject* gobj, const std::string& cmd) {
    Request("GInteractor.setActionCommand").id(gobj).quoted(cmd).send();
}

GDimension Platform::getSize(GObject* gobj) {
    Request("GInteractor.getSize").id(gobj).send();
    return parseDimension(awaitResult());
}

// Dialog and console.

std::string Platform::openFileDialog(const std::string& title, const std::string& mode,
                                     const std::string& path) {
    Request("File.openFileDialog").quoted(title).raw(mode).raw(path).send();
    return awaitResult();
}

std::string Platform::openFileDialog(std::ifstream& stream, const std::string& title,
                                     const std::string& path) {
    std::string filename = openFileDialog(title, "load", path);
    if (filename.empty())
        return "";
    stream.clear();
    stream.open(filename.c_str());
    return stream.fail() ? "" : filename;
}

std::string Platform::openFileDialog(std::ofstream& stream, const std::string& title,
                                     const std::string& path) {
    std::string filename = openFileDialog(title, "save", path);
    if (filename.empty())
        return "";
    stream.clear();
    stream.open(filename.c_str());
    return stream.fail() ? "" : filename;
}

void Platform::clearConsole() {
    Request("PYMConsole.clear").send();
}

void Platform::setConsoleFont(const std::string& font) {
    Request("PYMConsole.setFont").raw(font).send();
}

void Platform::setConsoleSize(double width, double height) {
    Request("PYMConsole.setSize").real(width).real(height).send();
}

void Platform::requestNextEvent() {
    Request("GEvent.getNextEvent").send();
    awaitResult();
}

void Platform::requestWaitForEvent() {
    Request("GEvent.waitForEvent").send();
    awaitResult();
}

void Platform::requestWaitForClick() {
    Request("GEvent.waitForClick").send();
    awaitResult();
}

std::string getConsoleLine() {
    Request("PYMConsole.getLine").send();
    return awaitResult();
}

void printToConsole(const std::string& str) {
    Request("PYMConsole.print").quoted(str).send();
}

void endConsoleLine() {
    Request("PYMConsole.println").send();
}
