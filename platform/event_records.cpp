/*
 * Builds event values of five kinds, converts general events to a specific kind, and renders them
 * as text. A constructor given event data marks the event valid through the shared base
 * constructor and then fills in its kind's fields. A conversion starts from an empty event and
 * takes over the source only if the source is valid and of the right kind, so a mismatch shows up
 * as an invalid event, not an exception. Checked getters throw on such an event, while the text
 * form shows a question mark instead.
 */
#include "platform/event_records.h"

#include <cctype>
#include <initializer_list>
#include <sstream>

#include "lib/error.h"

namespace {

// The name of a type code, or "" for a code without a name.
std::string typeName(int type, std::initializer_list<const char*> names) {
    // The code is used as an index, so each caller must list its names in the numeric order of the
    // matching enum.
    if (type < 0 || type >= static_cast<int>(names.size()))
        return "";
    return names.begin()[type];
}

std::string numberText(double value) {
    std::ostringstream out;
    // Default stream formatting keeps six significant digits: 10.0 gives "10" and 1234567 gives
    // "1.23457e+06".
    out << value;
    return out.str();
}

// "('a')" for a printable character, "('\12')" (octal) for any other value.
std::string keyCharacterPart(int value) {
    // The range test must come before isprint, whose behaviour is undefined for values that fit
    // neither an unsigned char nor EOF.
    if (value >= 0 && value <= 255 && std::isprint(value)) {
        return std::string("('") + static_cast<char>(value) + "')";
    }
    std::ostringstream out;
    out << "('\\" << std::oct << value << "')";
    return out.str();
}

}  // namespace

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
    // An event stored as a plain GEvent has lost its subclass, so virtual dispatch alone cannot
    // find the right text. The class code picks a subclass, and a temporary of it is built whose
    // own override does the work.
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
    // Validity is tested as well as the class because an invalid GKeyEvent still carries EV_KEY.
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
    // The result can be ignored: the base part was already set up empty, and a refused conversion
    // leaves it so.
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
    // Only this getter masks; toString uses the whole stored number. A stored 321 gives 'A' (65)
    // here but prints as octal 501 for a typed key.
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
    // Zero remains for a type code outside the three, which prints as "GKeyEvent:('\0')".
    int shown = 0;
    if (eventType == KEY_PRESSED || eventType == KEY_RELEASED) {
        shown = keyCodeValue;
    } else if (eventType == KEY_TYPED) {
        shown = keyCharValue;
    }
    return "GKeyEvent:" + name + keyCharacterPart(shown);
}
