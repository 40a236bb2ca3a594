#include "graphics/events.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "graphics/window.h"
#include "lib/error.h"
#include "lib/string_utils.h"
#include "lib/token_scanner.h"
#include "platform/platform.h"
#include "platform/transport.h"

Queue<GEvent> eventQueue;

namespace {

Platform* pp = getPlatform();

void queueEventLine(const std::string& payload) {
    eventQueue.enqueue(parseEvent(payload));
}

// The name of a type code, or "" for a code without a name.
std::string typeName(int type, std::initializer_list<const char*> names) {
    if (type < 0 || type >= static_cast<int>(names.size()))
        return "";
    return names.begin()[type];
}

std::string numberText(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// "('a')" for a printable character, "('\12')" (octal) for any other value.
std::string keyCharacterPart(int value) {
    if (value >= 0 && value <= 255 && std::isprint(value)) {
        return std::string("('") + static_cast<char>(value) + "')";
    }
    std::ostringstream out;
    out << "('\\" << std::oct << value << "')";
    return out.str();
}

std::string readId(TokenScanner& scanner) {
    return scanner.decodeQuoted(scanner.readToken());
}

int readCode(TokenScanner& scanner) {
    return stringToInteger(scanner.readToken());
}

}  // namespace

void installEventDecoder() {
    setEventLineHandler(queueEventLine);
}

void endGraphicsProgram(int status) {
    std::fflush(nullptr);
    // The back end restores the terminal as it ends; the shell must not get it back before.
    awaitBackEndEnd(BACK_END_END_WAIT_MS);
    // No destructors and no buffered console text: nothing more may reach the back end.
    std::_Exit(status);
}

// GTimer

GTimer::GTimer(double milliseconds) {
    installEventDecoder();
    pp->createTimer(this, milliseconds);
}

GTimer::~GTimer() {
    pp->deleteTimer(this);
}

void GTimer::start() {
    pp->startTimer(this);
}

void GTimer::stop() {
    pp->stopTimer(this);
}

// GEvent

GEvent::GEvent()
    : eventClass(EV_NONE),
      eventType(0),
      modifiers(0),
      time(0),
      valid(false),
      window(nullptr),
      source(nullptr),
      actionText(""),
      x(0),
      y(0),
      keyCharValue(0),
      keyCodeValue(0),
      timer(nullptr) {}

GEvent::GEvent(int category, int type) : GEvent() {
    eventClass = category;
    eventType = type;
    valid = true;
}

std::string GEvent::toString() const {
    switch (eventClass) {
        case EV_NONE:
            return "GEvent(NULL)";
        case EV_WINDOW:
            return GWindowEvent(*this).toString();
        case EV_ACTION:
            return GActionEvent(*this).toString();
        case EV_TIMER:
            return GTimerEvent(*this).toString();
        case EV_MOUSE:
            return GMouseEvent(*this).toString();
        case EV_KEY:
            return GKeyEvent(*this).toString();
        default:
            return "GEvent(?)";
    }
}

void GEvent::checkValid(const std::string& getter) const {
    if (!valid)
        error(getter + ": Event is not valid");
}

int GEvent::checkedEventType() const {
    checkValid("getEventType");
    return eventType;
}

bool GEvent::convertFrom(const GEvent& other, int category) {
    if (!other.valid || other.eventClass != category)
        return false;
    *this = other;
    return true;
}

// GWindowEvent

GWindowEvent::GWindowEvent() {}

GWindowEvent::GWindowEvent(int type, GWindow* gw) : GEvent(EV_WINDOW, type) {
    window = gw;
}

GWindowEvent::GWindowEvent(const GEvent& event) {
    convertFrom(event, EV_WINDOW);
}

std::string GWindowEvent::toString() const {
    if (!valid)
        return "GWindowEvent(?)";
    return "GWindowEvent:" + typeName(eventType, {"WINDOW_CLOSED", "WINDOW_RESIZED"}) + "()";
}

// GActionEvent

GActionEvent::GActionEvent() {}

GActionEvent::GActionEvent(int type, GObject* gobj, const std::string& command)
    : GEvent(EV_ACTION, type) {
    source = gobj;
    actionText = command;
}

GActionEvent::GActionEvent(const GEvent& event) {
    convertFrom(event, EV_ACTION);
}

std::string GActionEvent::actionCommand() const {
    checkValid("getEventType");
    return actionText;
}

std::string GActionEvent::toString() const {
    if (!valid)
        return "GActionEvent(?)";
    return "GActionEvent:ACTION_PERFORMED(" + actionText + ")";
}

// GTimerEvent

GTimerEvent::GTimerEvent() {}

GTimerEvent::GTimerEvent(int type, GTimer* gt) : GEvent(EV_TIMER, type) {
    timer = gt;
}

GTimerEvent::GTimerEvent(const GEvent& event) {
    convertFrom(event, EV_TIMER);
}

std::string GTimerEvent::toString() const {
    if (!valid)
        return "GTimerEvent(?)";
    return "GTimerEvent:TIMER_TICKED()";
}

// GMouseEvent

GMouseEvent::GMouseEvent() {}

GMouseEvent::GMouseEvent(int type, GWindow* gw, double mx, double my) : GEvent(EV_MOUSE, type) {
    window = gw;
    x = mx;
    y = my;
}

GMouseEvent::GMouseEvent(const GEvent& event) {
    convertFrom(event, EV_MOUSE);
}

double GMouseEvent::getX() const {
    checkValid("getX");
    return x;
}

double GMouseEvent::getY() const {
    checkValid("getY");
    return y;
}

std::string GMouseEvent::toString() const {
    if (!valid)
        return "GMouseEvent(?)";
    std::string name = typeName(eventType, {"MOUSE_PRESSED", "MOUSE_RELEASED", "MOUSE_CLICKED",
                                            "MOUSE_MOVED", "MOUSE_DRAGGED"});
    return "GMouseEvent:" + name + "(" + numberText(x) + ", " + numberText(y) + ")";
}

// GKeyEvent

GKeyEvent::GKeyEvent() {}

GKeyEvent::GKeyEvent(int type, GWindow* gw, int ch, int code) : GEvent(EV_KEY, type) {
    window = gw;
    keyCharValue = ch;
    keyCodeValue = code;
}

GKeyEvent::GKeyEvent(const GEvent& event) {
    // Unlike the other kinds, an invalid conversion still reports the key class.
    if (!convertFrom(event, EV_KEY))
        eventClass = EV_KEY;
}

char GKeyEvent::keyChar() const {
    checkValid("getKey");
    return static_cast<char>(keyCharValue & 0xFF);
}

int GKeyEvent::keyCode() const {
    checkValid("getKey");
    return keyCodeValue;
}

std::string GKeyEvent::toString() const {
    if (!valid)
        return "GKeyEvent(?)";
    std::string name = typeName(eventType, {"KEY_PRESSED", "KEY_RELEASED", "KEY_TYPED"});
    int shown = 0;
    if (eventType == KEY_PRESSED || eventType == KEY_RELEASED) {
        shown = keyCodeValue;
    } else if (eventType == KEY_TYPED) {
        shown = keyCharValue;
    }
    return "GKeyEvent:" + name + keyCharacterPart(shown);
}

// Decoding

GEvent parseMouseEvent(TokenScanner& scanner, int type) {
    scanner.expectToken("(");
    std::string id = readId(scanner);
    scanner.expectToken(",");
    double time = scanSignedReal(scanner);
    scanner.expectToken(",");
    int modifiers = scanSignedInteger(scanner);
    scanner.expectToken(",");
    double x = scanSignedReal(scanner);
    scanner.expectToken(",");
    double y = scanSignedReal(scanner);
    scanner.expectToken(")");
    GMouseEvent event(type, windowTable().get(id), x, y);
    event.setTime(time);
    event.setModifiers(modifiers);
    return event;
}

GEvent parseKeyEvent(TokenScanner& scanner, int type) {
    scanner.expectToken("(");
    std::string id = readId(scanner);
    scanner.expectToken(",");
    double time = scanSignedReal(scanner);
    scanner.expectToken(",");
    int modifiers = scanSignedInteger(scanner);
    scanner.expectToken(",");
    int keyChar = readCode(scanner);
    scanner.expectToken(",");
    int keyCode = readCode(scanner);
    scanner.expectToken(")");
    // The character is the low byte of the number, as an unsigned value.
    GKeyEvent event(type, windowTable().get(id), keyChar & 0xFF, keyCode);
    event.setTime(time);
    event.setModifiers(modifiers);
    return event;
}

GEvent parseActionEvent(TokenScanner& scanner, int type) {
    scanner.expectToken("(");
    std::string id = readId(scanner);
    scanner.expectToken(",");
    std::string command = scanner.decodeQuoted(scanner.readToken());
    scanner.expectToken(",");
    double time = scanSignedReal(scanner);
    scanner.expectToken(")");
    GActionEvent event(type, sourceTable().get(id), command);
    event.setTime(time);
    return event;
}

GEvent parseTimerEvent(TokenScanner& scanner, int type) {
    scanner.expectToken("(");
    std::string id = readId(scanner);
    scanner.expectToken(",");
    double time = scanSignedReal(scanner);
    scanner.expectToken(")");
    GTimerEvent event(type, timerTable().get(id));
    event.setTime(time);
    return event;
}

GEvent parseWindowEvent(TokenScanner& scanner, int type) {
    scanner.expectToken("(");
    std::string id = readId(scanner);
    scanner.expectToken(",");
    double time = scanSignedReal(scanner);
    scanner.expectToken(")");
    GWindowEvent event(type, windowTable().get(id));
    event.setTime(time);
    return event;
}

GEvent parseEvent(const std::string& payload) {
    TokenScanner scanner(payload);
    scanner.skipSpaces();
    scanner.numberMode();
    scanner.quoteMode();
    std::string name = scanner.readToken();
    if (name == "mousePressed")
        return parseMouseEvent(scanner, MOUSE_PRESSED);
    if (name == "mouseReleased")
        return parseMouseEvent(scanner, MOUSE_RELEASED);
    if (name == "mouseClicked")
        return parseMouseEvent(scanner, MOUSE_CLICKED);
    if (name == "mouseMoved")
        return parseMouseEvent(scanner, MOUSE_MOVED);
    if (name == "mouseDragged")
        return parseMouseEvent(scanner, MOUSE_DRAGGED);
    if (name == "keyPressed")
        return parseKeyEvent(scanner, KEY_PRESSED);
    if (name == "keyReleased")
        return parseKeyEvent(scanner, KEY_RELEASED);
    if (name == "keyTyped")
        return parseKeyEvent(scanner, KEY_TYPED);
    if (name == "actionPerformed")
        return parseActionEvent(scanner, ACTION_PERFORMED);
    if (name == "timerTicked")
        return parseTimerEvent(scanner, TIMER_TICKED);
    if (name == "windowClosed") {
        GWindowEvent event = parseWindowEvent(scanner, WINDOW_CLOSED);
        if (event.eventWindow() != nullptr)
            event.eventWindow()->close();
        return event;
    }
    if (name == "windowResized")
        return parseWindowEvent(scanner, WINDOW_RESIZED);
    if (name == "lastWindowClosed")
        endGraphicsProgram(0);
    return GEvent();
}

// Handing out events

namespace {

template <typename Event>
bool nextEventOfKind(Event& event, int category) {
    GEvent next;
    while (getNextEvent(next)) {
        if (next.eventCategory() == category) {
            event = Event(next);
            return true;
        }
    }
    return false;
}

// Waits with the given function, dropping events of other kinds, until one of the kind comes.
template <typename Event>
void waitForKind(Event& event, int category, void (*wait)(GEvent&)) {
    while (true) {
        GEvent next;
        wait(next);
        if (next.eventCategory() == category) {
            event = Event(next);
            return;
        }
    }
}

}  // namespace

bool getNextEvent(GEvent& event) {
    installEventDecoder();
    if (eventQueue.isEmpty())
        pp->requestNextEvent();
    if (eventQueue.isEmpty())
        return false;
    event = eventQueue.dequeue();
    return true;
}

bool getNextEvent(GWindowEvent& event) {
    return nextEventOfKind(event, EV_WINDOW);
}

bool getNextEvent(GActionEvent& event) {
    return nextEventOfKind(event, EV_ACTION);
}

bool getNextEvent(GTimerEvent& event) {
    return nextEventOfKind(event, EV_TIMER);
}

bool getNextEvent(GMouseEvent& event) {
    return nextEventOfKind(event, EV_MOUSE);
}

bool getNextEvent(GKeyEvent& event) {
    return nextEventOfKind(event, EV_KEY);
}

void waitForEvent(GEvent& event) {
    installEventDecoder();
    while (eventQueue.isEmpty()) {
        pp->requestWaitForEvent();
    }
    event = eventQueue.dequeue();
}

void waitForEvent(GWindowEvent& event) {
    waitForKind(event, EV_WINDOW, waitForEvent);
}

void waitForEvent(GActionEvent& event) {
    waitForKind(event, EV_ACTION, waitForEvent);
}

void waitForEvent(GTimerEvent& event) {
    waitForKind(event, EV_TIMER, waitForEvent);
}

void waitForEvent(GMouseEvent& event) {
    waitForKind(event, EV_MOUSE, waitForEvent);
}

void waitForEvent(GKeyEvent& event) {
    waitForKind(event, EV_KEY, waitForEvent);
}

void waitForClick(GEvent& event) {
    installEventDecoder();
    while (true) {
        while (eventQueue.isEmpty()) {
            pp->requestWaitForClick();
        }
        GEvent next = eventQueue.dequeue();
        if (!next.isValid())
            continue;
        if (next.eventCategory() == EV_MOUSE && GMouseEvent(next).getEventType() == MOUSE_CLICKED) {
            event = next;
            return;
        }
        if (next.eventCategory() == EV_ACTION) {
            event = next;
            return;
        }
    }
}

void waitForClick(GMouseEvent& event) {
    waitForKind(event, EV_MOUSE, waitForClick);
}

void waitForClick(GActionEvent& event) {
    waitForKind(event, EV_ACTION, waitForClick);
}

void waitForClick() {
    GMouseEvent click;
    waitForClick(click);
}
