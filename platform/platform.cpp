#include "platform/platform.h"

#include "lib/error.h"
#include "lib/string_utils.h"
#include "platform/object_tables.h"
#include "platform/reply_text.h"
#include "platform/request_table.h"
#include "platform/request_text.h"
#include "platform/transport.h"

namespace {

// The rows of the program's table of requests (request_table.h), and the name each begins.
enum RequestName {
#define CELLVANE_REQUEST_ROW(row, name, reply) row,
    CELLVANE_REQUESTS(CELLVANE_REQUEST_ROW)
#undef CELLVANE_REQUEST_ROW
};

const char* const REQUEST_NAMES[] = {
#define CELLVANE_REQUEST_NAME(row, name, reply) name,
    CELLVANE_REQUESTS(CELLVANE_REQUEST_NAME)
#undef CELLVANE_REQUEST_NAME
};

// The text of the request being built. Lines are built one after another on the program's one
// thread, so one buffer serves them all and keeps its capacity from line to line; a request
// begun while another one is still being sent (a console flush on the way out, say) builds in
// a buffer of its own.
std::string sharedLine;
// True while some live Request is writing into sharedLine. It is a plain bool, so it only works
// while requests are built on one thread.
bool sharedLineInUse = false;

// Builds one request line: Name(arg, arg, ...). Each argument method writes the separator
// itself, so the call chain reads in the order of the request's arguments.
class Request {
  public:
    // Picks the buffer while the flag still has its old value: sharedLine if it is free, otherwise
    // this object's own string. The choice holds for the whole life of the object, because a
    // reference cannot be bound again.
    explicit Request(RequestName name) : line(sharedLineInUse ? ownLine : sharedLine) {
        // Must be read before the next line sets the flag. Otherwise no request would count as the
        // borrower and the shared buffer would never be given back.
        borrowed = !sharedLineInUse;
        sharedLineInUse = true;
        // The shared buffer still holds the previous request's text, so it has to be emptied
        // before the name is written.
        line.clear();
        line += REQUEST_NAMES[name];
        line += '(';
    }

    // Only the request that took the shared buffer gives it back. A nested request that used its
    // own string leaves the flag set, because the outer one is still using sharedLine. As a
    // destructor it also runs when sending throws. For the usual temporary it runs at the end of
    // the full statement, so the buffer is free again before a following awaitResult starts to
    // wait.
    ~Request() {
        if (borrowed)
            sharedLineInUse = false;
    }

    // A copy's reference would still point at the first object's buffer, and both destructors
    // would release the shared one, so copying is ruled out.
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // Writes the address straight into the line, which saves the temporary string that the free
    // function idText would make. Both go through appendId, so the text equals the table key for
    // the same object.
    Request& id(const void* object) {
        separate();
        line += '"';
        appendId(line, object);
        line += '"';
        return *this;
    }

    // An id already made by idText (for a table key), written without making it again.
    Request& idText(const std::string& text) { return raw(text); }

    // Copies the text unchanged between double quotes, so it is meant for text that needs no
    // escaping. Text that may hold quotes or control characters goes through quoted instead.
    Request& raw(const std::string& text) {
        separate();
        line += '"';
        line += text;
        line += '"';
        return *this;
    }

    // The surrounding quotes come from appendEscapedQuoted along with the escapes, so none are
    // added here, unlike in raw and id.
    Request& quoted(const std::string& text) {
        separate();
        appendEscapedQuoted(line, text);
        return *this;
    }

    // Numbers and flags are written without quotes, which is how they differ in the line from ids
    // and texts.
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

    // Writes the words true and false, not 1 and 0. isSelected compares its reply with the same
    // lower-case word.
    Request& flag(bool b) {
        separate();
        line += b ? "true" : "false";
        return *this;
    }

    // Closes the argument list and hands the line over. Call it once, as the last step: a second
    // call would add another closing bracket. A request that is never sent leaves no trace, since
    // nothing goes out before this point. For example, createGRect(obj, 100, 0.5) sends
    // GRect.create("0x...", 100, 0.5).
    void send() {
        line += ')';
        sendRequestLine(line);
    }

  private:
    // Called first by each method that writes an argument. The first call writes nothing and later
    // ones write a comma and a space, so a request without arguments ends up as Name() and one
    // with two as Name(a, b).
    void separate() {
        if (hasArguments)
            line += ", ";
        // Set on every call, so it is the second argument that gets the first separator.
        hasArguments = true;
    }

    // Stays empty unless this request was begun while another one held the shared buffer.
    std::string ownLine;
    // The buffer in use, either sharedLine or ownLine. The methods write through this reference
    // and need not know which one it is.
    std::string& line;
    // True if this object set sharedLineInUse and so has to clear it.
    bool borrowed = false;
    bool hasArguments = false;
};

// Waits for the reply to the request just sent and converts it to a double. Call it straight after
// send, and only for requests that have a numeric answer. Otherwise it would wait for, or try to
// convert, a reply that belongs to something else.
double realResult() {
    return stringToReal(awaitResult());
}

}  // namespace

// Uses the same appendId as Request::id, so a key stored in a table matches, character for
// character, the id sent in any later line about that object.
std::string idText(const void* object) {
    std::string text;
    appendId(text, object);
    return text;
}

Platform::~Platform() {}

// The object is built on the first call and destroyed at program exit. Callers share it and must
// not delete the pointer.
Platform* getPlatform() {
    static Platform platform;
    return &platform;
}

// Windows.

void Platform::createWindow(GWindow* gw, double width, double height, GObject* topCompound) {
    std::string id = idText(gw);
    // The id text is made once and serves as both table key and request argument. The entry is
    // made before the line is sent, as in the other members that fill a table.
    windowTable().put(id, gw);
    Request(GWINDOW_CREATE).idText(id).real(width).real(height).id(topCompound).send();
}

// Removes the table entry first, so the table no longer leads to this window by the time the back
// end is told to drop it. The GWindow object itself is not freed here.
void Platform::deleteWindow(GWindow* gw) {
    std::string id = idText(gw);
    windowTable().remove(id);
    Request(GWINDOW_DELETE).idText(id).send();
}

// Leaves the window in windowTable, unlike deleteWindow, so its id can still be looked up
// afterwards.
void Platform::closeWindow(GWindow* gw) {
    Request(GWINDOW_CLOSE).id(gw).send();
}

void Platform::requestFocus(GWindow* gw) {
    Request(GWINDOW_REQUEST_FOCUS).id(gw).send();
}

void Platform::clearWindow(GWindow* gw) {
    Request(GWINDOW_CLEAR).id(gw).send();
}

void Platform::repaintWindow(GWindow* gw) {
    Request(GWINDOW_REPAINT).id(gw).send();
}

void Platform::setWindowVisible(GWindow* gw, bool flag) {
    // The back end shows every window it creates; there is no request for this.
    (void)gw;
    (void)flag;
}

// The title is free text, so it is escaped with quoted rather than copied with raw.
void Platform::setWindowTitle(GWindow* gw, const std::string& title) {
    Request(GWINDOW_SET_TITLE).id(gw).quoted(title).send();
}

// Blocks until the back end answers. The request takes no arguments, so its line is the name
// followed by an empty pair of brackets.
double Platform::getScreenWidth() {
    Request(GWINDOW_GET_SCREEN_WIDTH).send();
    return realResult();
}

double Platform::getScreenHeight() {
    Request(GWINDOW_GET_SCREEN_HEIGHT).send();
    return realResult();
}

// Both words are passed on as given. Nothing here checks that the region or the alignment is one
// the back end knows.
void Platform::setRegionAlignment(GWindow* gw, const std::string& region,
                                  const std::string& align) {
    Request(GWINDOW_SET_REGION_ALIGNMENT).id(gw).raw(region).raw(align).send();
}

// Both arguments are ids and look alike in the line, so their order matters: the window first,
// then the object. draw follows the same order.
void Platform::addToRegion(GWindow* gw, GObject* gobj, const std::string& region) {
    Request(GWINDOW_ADD_TO_REGION).id(gw).id(gobj).raw(region).send();
}

void Platform::draw(GWindow* gw, GObject* gobj) {
    Request(GWINDOW_DRAW).id(gw).id(gobj).send();
}

// Returns as soon as the line is written, so the back end may not have acted on it yet.
void Platform::exitGraphics() {
    Request(GWINDOW_EXIT_GRAPHICS).send();
}

// Timers and sounds.

void Platform::pause(double milliseconds) {
    // The delay comes from waiting for the reply: the program stands still in awaitOk until the
    // back end answers, and there is no sleep on this side.
    Request(GTIMER_PAUSE).real(milliseconds).send();
    awaitOk();
}

// Enters the timer in timerTable under its id before the back end hears of it. The delay is sent
// here, while running the timer takes a separate startTimer request.
void Platform::createTimer(GTimer* timer, double delay) {
    std::string id = idText(timer);
    timerTable().put(id, timer);
    Request(GTIMER_CREATE).idText(id).real(delay).send();
}

// As with windows, the table entry goes before the request is sent, and freeing the GTimer is left
// to the caller.
void Platform::deleteTimer(GTimer* timer) {
    std::string id = idText(timer);
    timerTable().remove(id);
    Request(GTIMER_DELETE_TIMER).idText(id).send();
}

void Platform::startTimer(GTimer* timer) {
    Request(GTIMER_START_TIMER).id(timer).send();
}

void Platform::stopTimer(GTimer* timer) {
    Request(GTIMER_STOP_TIMER).id(timer).send();
}

// Waits for the acknowledgement, unlike the other sound requests, so a failure to load the file
// can be reported at this call. Sounds are not entered in any table: the pointer serves only as an
// id.
void Platform::createSound(const void* sound, const std::string& filename) {
    Request(SOUND_CREATE).id(sound).raw(filename).send();
    awaitOk();
}

void Platform::deleteSound(const void* sound) {
    Request(SOUND_DELETE).id(sound).send();
}

void Platform::playSound(const void* sound) {
    Request(SOUND_PLAY).id(sound).send();
}

// Sends the bare name startSound, with no class prefix, while playSound sends Sound.play.
// stopSound is formed the same way.
void Platform::startSound(const void* sound) {
    Request(START_SOUND).id(sound).send();
}

void Platform::stopSound(const void* sound) {
    Request(STOP_SOUND).id(sound).send();
}

// Any graphical object.

void Platform::deleteObject(GObject* gobj) {
    Request(GOBJECT_DELETE).id(gobj).send();
}

// The compound's id comes first and the child's second. Swapping them would ask for the opposite
// nesting.
void Platform::addToCompound(GObject* compound, GObject* gobj) {
    Request(GCOMPOUND_ADD).id(compound).id(gobj).send();
}

// Only the child's id is sent, so the caller does not have to name the compound.
void Platform::removeFromCompound(GObject* gobj) {
    Request(GCOMPOUND_REMOVE).id(gobj).send();
}

void Platform::sendForward(GObject* gobj) {
    Request(GOBJECT_SEND_FORWARD).id(gobj).send();
}

void Platform::sendToFront(GObject* gobj) {
    Request(GOBJECT_SEND_TO_FRONT).id(gobj).send();
}

void Platform::sendBackward(GObject* gobj) {
    Request(GOBJECT_SEND_BACKWARD).id(gobj).send();
}

void Platform::sendToBack(GObject* gobj) {
    Request(GOBJECT_SEND_TO_BACK).id(gobj).send();
}

void Platform::setVisible(GObject* gobj, bool flag) {
    Request(GOBJECT_SET_VISIBLE).id(gobj).flag(flag).send();
}

// The colour is already text at this point and is passed on without being checked or converted.
void Platform::setColor(GObject* gobj, const std::string& color) {
    Request(GOBJECT_SET_COLOR).id(gobj).raw(color).send();
}

void Platform::setLocation(GObject* gobj, double x, double y) {
    Request(GOBJECT_SET_LOCATION).id(gobj).real(x).real(y).send();
}

void Platform::setSize(GObject* gobj, double width, double height) {
    Request(GOBJECT_SET_SIZE).id(gobj).real(width).real(height).send();
}

void Platform::setFilled(GObject* gobj, bool flag) {
    Request(GOBJECT_SET_FILLED).id(gobj).flag(flag).send();
}

void Platform::setFillColor(GObject* gobj, const std::string& color) {
    Request(GOBJECT_SET_FILL_COLOR).id(gobj).raw(color).send();
}

// Shapes, labels and images.

void Platform::createGRect(GObject* gobj, double width, double height) {
    Request(GRECT_CREATE).id(gobj).real(width).real(height).send();
}

// After the id come three plain numbers that only their position tells apart: width, height,
// corner.
void Platform::createGRoundRect(GObject* gobj, double width, double height, double corner) {
    Request(GROUNDRECT_CREATE).id(gobj).real(width).real(height).real(corner).send();
}

void Platform::createG3DRect(GObject* gobj, double width, double height, bool raised) {
    Request(G3DRECT_CREATE).id(gobj).real(width).real(height).flag(raised).send();
}

void Platform::setRaised(GObject* gobj, bool raised) {
    Request(G3DRECT_SET_RAISED).id(gobj).flag(raised).send();
}

void Platform::createGOval(GObject* gobj, double width, double height) {
    Request(GOVAL_CREATE).id(gobj).real(width).real(height).send();
}

// The coordinates go out as two points, x0, y0 and then x1, y1, not as a position and a size.
void Platform::createGLine(GObject* gobj, double x0, double y0, double x1, double y1) {
    Request(GLINE_CREATE).id(gobj).real(x0).real(y0).real(x1).real(y1).send();
}

void Platform::setStartPoint(GObject* gobj, double x, double y) {
    Request(GLINE_SET_START_POINT).id(gobj).real(x).real(y).send();
}

void Platform::setEndPoint(GObject* gobj, double x, double y) {
    Request(GLINE_SET_END_POINT).id(gobj).real(x).real(y).send();
}

// The order is width, height, start, sweep. The last argument is the extent of the arc counted
// from start, not its end angle.
void Platform::createGArc(GObject* gobj, double width, double height, double start, double sweep) {
    Request(GARC_CREATE).id(gobj).real(width).real(height).real(start).real(sweep).send();
}

void Platform::setStartAngle(GObject* gobj, double angle) {
    Request(GARC_SET_START_ANGLE).id(gobj).real(angle).send();
}

void Platform::setSweepAngle(GObject* gobj, double angle) {
    Request(GARC_SET_SWEEP_ANGLE).id(gobj).real(angle).send();
}

void Platform::setFrameRectangle(GObject* gobj, double x, double y, double width, double height) {
    Request(GARC_SET_FRAME_RECTANGLE).id(gobj).real(x).real(y).real(width).real(height).send();
}

// The create line carries no points. They follow through addVertex, one request each, in the order
// of the calls.
void Platform::createGPolygon(GObject* gobj) {
    Request(GPOLYGON_CREATE).id(gobj).send();
}

void Platform::addVertex(GObject* gobj, double x, double y) {
    Request(GPOLYGON_ADD_VERTEX).id(gobj).real(x).real(y).send();
}

void Platform::createGCompound(GObject* gobj) {
    Request(GCOMPOUND_CREATE).id(gobj).send();
}

// Waits because the reply carries the size of the image. The same reply channel also brings
// failures, as plain text in place of a dimension.
GDimension Platform::createGImage(GObject* gobj, const std::string& filename) {
    Request(GIMAGE_CREATE).id(gobj).raw(filename).send();
    std::string reply = awaitResult();
    // The prefix decides what the reply is. A reply such as GDimension(64, 32) goes on to
    // parseDimension, and anything else, an empty reply included, is raised as the error text
    // itself, so the user sees the back end's own message.
    if (!startsWith(reply, "GDimension("))
        error(reply);
    return parseDimension(reply);
}

void Platform::createGLabel(GObject* gobj, const std::string& label) {
    Request(GLABEL_CREATE).id(gobj).quoted(label).send();
}

void Platform::setFont(GObject* gobj, const std::string& font) {
    Request(GLABEL_SET_FONT).id(gobj).raw(font).send();
}

// Label text is escaped, while setFont sends its font with raw. Keep the two forms apart when
// adding requests.
void Platform::setLabel(GObject* gobj, const std::string& label) {
    Request(GLABEL_SET_LABEL).id(gobj).quoted(label).send();
}

double Platform::getFontAscent(GObject* gobj) {
    Request(GLABEL_GET_FONT_ASCENT).id(gobj).send();
    return realResult();
}

double Platform::getFontDescent(GObject* gobj) {
    Request(GLABEL_GET_FONT_DESCENT).id(gobj).send();
    return realResult();
}

// Sends the reply straight to parseDimension without the prefix test of createGImage, so an
// unexpected reply is left to the parser.
GDimension Platform::getGLabelSize(GObject* gobj) {
    Request(GLABEL_GET_GLABEL_SIZE).id(gobj).send();
    return parseDimension(awaitResult());
}

// Interactors.

void Platform::createGButton(GObject* gobj, const std::string& label) {
    // Interactors are entered in sourceTable, which the plain shapes and labels are not. The entry
    // is made before the create line is sent, here and in the other interactor members.
    std::string id = idText(gobj);
    sourceTable().put(id, gobj);
    Request(GBUTTON_CREATE).idText(id).quoted(label).send();
}

void Platform::createGCheckBox(GObject* gobj, const std::string& label) {
    std::string id = idText(gobj);
    sourceTable().put(id, gobj);
    Request(GCHECKBOX_CREATE).idText(id).quoted(label).send();
}

// Compares the whole reply with the word "true". Any other text, even "True" or an empty reply,
// counts as not selected and raises no error.
bool Platform::isSelected(GObject* gobj) {
    Request(GCHECKBOX_IS_SELECTED).id(gobj).send();
    return awaitResult() == "true";
}

void Platform::setSelected(GObject* gobj, bool flag) {
    Request(GCHECKBOX_SET_SELECTED).id(gobj).flag(flag).send();
}

// The three integers are sent in the order min, max, value. The starting value is passed on as
// given and is not compared with the limits here.
void Platform::createGSlider(GObject* gobj, int min, int max, int value) {
    std::string id = idText(gobj);
    sourceTable().put(id, gobj);
    Request(GSLIDER_CREATE).idText(id).integer(min).integer(max).integer(value).send();
}

// Asks the back end each time, since no copy of the slider's value is kept on this side. A reply
// that is not an integer fails in stringToInteger.
int Platform::getValue(GObject* gobj) {
    Request(GSLIDER_GET_VALUE).id(gobj).send();
    return stringToInteger(awaitResult());
}

void Platform::setValue(GObject* gobj, int value) {
    Request(GSLIDER_SET_VALUE).id(gobj).integer(value).send();
}

void Platform::createGTextField(GObject* gobj, int nChars) {
    std::string id = idText(gobj);
    sourceTable().put(id, gobj);
    Request(GTEXTFIELD_CREATE).idText(id).integer(nChars).send();
}

// Returns the reply as it came from awaitResult, with no conversion. An empty field and an empty
// reply look the same to the caller.
std::string Platform::getText(GObject* gobj) {
    Request(GTEXTFIELD_GET_TEXT).id(gobj).send();
    return awaitResult();
}

void Platform::setText(GObject* gobj, const std::string& str) {
    Request(GTEXTFIELD_SET_TEXT).id(gobj).quoted(str).send();
}

// The chooser is created without items. Each one is added by its own addItem request, so the calls
// to addItem set the order in which they are sent.
void Platform::createGChooser(GObject* gobj) {
    std::string id = idText(gobj);
    sourceTable().put(id, gobj);
    Request(GCHOOSER_CREATE).idText(id).send();
}

void Platform::addItem(GObject* gobj, const std::string& item) {
    Request(GCHOOSER_ADD_ITEM).id(gobj).quoted(item).send();
}

std::string Platform::getSelectedItem(GObject* gobj) {
    Request(GCHOOSER_GET_SELECTED_ITEM).id(gobj).send();
    return awaitResult();
}

void Platform::setSelectedItem(GObject* gobj, const std::string& item) {
    Request(GCHOOSER_SET_SELECTED_ITEM).id(gobj).quoted(item).send();
}

void Platform::setActionCommand(GObject* gobj, const std::string& cmd) {
    Request(GINTERACTOR_SET_ACTION_COMMAND).id(gobj).quoted(cmd).send();
}

GDimension Platform::getSize(GObject* gobj) {
    Request(GINTERACTOR_GET_SIZE).id(gobj).send();
    return parseDimension(awaitResult());
}

// Dialog and console.

std::string Platform::openFileDialog(const std::string& title, const std::string& mode,
                                     const std::string& path) {
    // Only the title is escaped. The mode and the path are copied unchanged between quotes.
    Request(FILE_OPEN_FILE_DIALOG).quoted(title).raw(mode).raw(path).send();
    return awaitResult();
}

std::string Platform::openFileDialog(std::ifstream& stream, const std::string& title,
                                     const std::string& path) {
    // The literal "load" picks the mode, and the string title makes this call resolve to the
    // overload that only asks for a name, not back to this one.
    std::string filename = openFileDialog(title, "load", path);
    if (filename.empty())
        return "";
    // Clears flags left from earlier use, such as end of file, so the fail test below speaks of
    // this opening alone. The stream should not have a file open already: open would then fail and
    // the result would be an empty string.
    stream.clear();
    stream.open(filename.c_str());
    return stream.fail() ? "" : filename;
}

std::string Platform::openFileDialog(std::ofstream& stream, const std::string& title,
                                     const std::string& path) {
    // Works like the input version but asks with mode "save".
    std::string filename = openFileDialog(title, "save", path);
    if (filename.empty())
        return "";
    stream.clear();
    // Opening an ofstream this way creates the file, or empties one that exists, so choosing a
    // name already changes the disk. An empty result can therefore mean either that nothing was
    // chosen or that the file could not be opened; stream.fail() tells them apart if the stream
    // was in a good state before the call.
    stream.open(filename.c_str());
    return stream.fail() ? "" : filename;
}

void Platform::clearConsole() {
    Request(PYMCONSOLE_CLEAR).send();
}

void Platform::setConsoleFont(const std::string& font) {
    Request(PYMCONSOLE_SET_FONT).raw(font).send();
}

void Platform::setConsoleSize(double width, double height) {
    Request(PYMCONSOLE_SET_SIZE).real(width).real(height).send();
}

// The reply is read although its text is not needed. Left unread, it would be taken as the answer
// to the next request that waits.
void Platform::requestNextEvent() {
    Request(GEVENT_GET_NEXT_EVENT).send();
    awaitResult();
}

void Platform::requestWaitForEvent() {
    Request(GEVENT_WAIT_FOR_EVENT).send();
    awaitResult();
}

// Returns once the result for this request arrives, so the caller is held up until the back end
// considers the wait over.
void Platform::requestWaitForClick() {
    Request(GEVENT_WAIT_FOR_CLICK).send();
    awaitResult();
}

// Blocks until the back end sends the typed line. It is a free function, like the two below, so
// console code can use it without a Platform object.
std::string getConsoleLine() {
    Request(PYMCONSOLE_GET_LINE).send();
    return awaitResult();
}

// Sends the text alone and does not wait. Ending the line is a separate request, made by
// endConsoleLine.
void printToConsole(const std::string& str) {
    Request(PYMCONSOLE_PRINT).quoted(str).send();
}

void endConsoleLine() {
    Request(PYMCONSOLE_PRINTLN).send();
}
