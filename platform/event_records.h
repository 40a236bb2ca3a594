#pragma once

#include <string>

class GWindow;
class GObject;
class GTimer;

// Event records as the back end's event lines describe them. A record only points at the
// window, interactor or timer it names; those classes live in the graphics layer.

// The kinds of event (the event class of a GEvent).
enum EventCategory {
    EV_NONE = 0,
    EV_WINDOW = 1,
    EV_ACTION = 2,
    EV_TIMER = 3,
    EV_MOUSE = 4,
    EV_KEY = 5,
};

// Event types, numbered from 0 within each kind.
enum WindowEventType { WINDOW_CLOSED = 0, WINDOW_RESIZED = 1 };
enum ActionEventType { ACTION_PERFORMED = 0 };
enum TimerEventType { TIMER_TICKED = 0 };
enum MouseEventType {
    MOUSE_PRESSED = 0,
    MOUSE_RELEASED = 1,
    MOUSE_CLICKED = 2,
    MOUSE_MOVED = 3,
    MOUSE_DRAGGED = 4,
};
enum KeyEventType { KEY_PRESSED = 0, KEY_RELEASED = 1, KEY_TYPED = 2 };

// An event record. All event data lives here; the subclasses only add constructors and the
// getters suited to their kind. Events are plain values, copied freely.
class GEvent {
  public:
    // An empty event: class EV_NONE, every field zero or null, not valid.
    GEvent();

    int eventCategory() const { return eventClass; }
    int getModifiers() const { return modifiers; }
    void setModifiers(int value) { modifiers = value; }
    double getTime() const { return time; }
    void setTime(double value) { time = value; }
    bool isValid() const { return valid; }

    // "GEvent(NULL)" for EV_NONE, the text of the matching subclass for the five kinds,
    // "GEvent(?)" for any other class.
    virtual std::string toString() const;

  protected:
    // A valid event of the class and type; every other field zero or null.
    GEvent(int category, int type);

    // Fails with "<getter>: Event is not valid" when the event is not valid.
    void checkValid(const std::string& getter) const;
    // The event type; fails with "getEventType: Event is not valid" when the event is not valid.
    int checkedEventType() const;
    // Takes over every field of the other event when it is valid and of the given class;
    // otherwise leaves this event as it is. Returns whether it copied.
    bool convertFrom(const GEvent& other, int category);

    int eventClass;
    int eventType;
    int modifiers;
    double time;
    bool valid;
    GWindow* window;
    GObject* source;
    std::string actionText;
    double x;
    double y;
    int keyCharValue;
    int keyCodeValue;
    GTimer* timer;
};

// Each subclass has an empty constructor (an invalid event of no kind), a constructor from the
// event's data (a valid event), and a conversion from a general GEvent. The conversion copies
// everything when the source is valid and of the subclass's kind; otherwise the result is an
// invalid, empty event (of class EV_NONE, except GKeyEvent, which reports EV_KEY).
// Getters documented "fails" throw "<name>: Event is not valid" on an invalid event.

class GWindowEvent : public GEvent {
  public:
    GWindowEvent();
    GWindowEvent(int type, GWindow* window);
    GWindowEvent(const GEvent& event);

    // Fails with "getEventType: Event is not valid".
    int getEventType() const { return checkedEventType(); }
    GWindow* eventWindow() const { return window; }

    // "GWindowEvent:WINDOW_CLOSED()" and so on; "GWindowEvent(?)" when invalid.
    std::string toString() const override;
};

class GActionEvent : public GEvent {
  public:
    GActionEvent();
    GActionEvent(int type, GObject* source, const std::string& actionCommand);
    GActionEvent(const GEvent& event);

    // Fails with "getEventType: Event is not valid".
    int getEventType() const { return checkedEventType(); }
    GObject* eventSource() const { return source; }
    // Fails with "getEventType: Event is not valid".
    std::string actionCommand() const;

    // "GActionEvent:ACTION_PERFORMED(" + command + ")"; "GActionEvent(?)" when invalid.
    std::string toString() const override;
};

class GTimerEvent : public GEvent {
  public:
    GTimerEvent();
    GTimerEvent(int type, GTimer* timer);
    GTimerEvent(const GEvent& event);

    // Fails with "getEventType: Event is not valid".
    int getEventType() const { return checkedEventType(); }
    GTimer* eventTimer() const { return timer; }

    // "GTimerEvent:TIMER_TICKED()"; "GTimerEvent(?)" when invalid.
    std::string toString() const override;
};

class GMouseEvent : public GEvent {
  public:
    GMouseEvent();
    GMouseEvent(int type, GWindow* window, double x, double y);
    GMouseEvent(const GEvent& event);

    // Fails with "getEventType: Event is not valid".
    int getEventType() const { return checkedEventType(); }
    GWindow* eventWindow() const { return window; }
    // Fail with "getX: Event is not valid" and "getY: Event is not valid".
    double getX() const;
    double getY() const;

    // "GMouseEvent:MOUSE_CLICKED(10, 20)" and so on; "GMouseEvent(?)" when invalid.
    std::string toString() const override;
};

class GKeyEvent : public GEvent {
  public:
    GKeyEvent();
    GKeyEvent(int type, GWindow* window, int keyChar, int keyCode);
    GKeyEvent(const GEvent& event);

    // Fails with "getEventType: Event is not valid".
    int getEventType() const { return checkedEventType(); }
    GWindow* eventWindow() const { return window; }
    // The key character's low byte. Fails with "getKey: Event is not valid".
    char keyChar() const;
    // Fails with "getKey: Event is not valid".
    int keyCode() const;

    // "GKeyEvent:" + type name + "('a')"; the character shown is the key code for pressed and
    // released keys and the key char for typed keys; a value that is not a printable character
    // is written as a backslash and its octal digits ("('\12')"). "GKeyEvent(?)" when invalid.
    std::string toString() const override;
};
