#pragma once

#include <string>

#include "lib/collections/queue.h"

class GWindow;
class GObject;
class TokenScanner;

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

// A timer kept by the back end. It holds no state of its own in the program: the back end knows
// it by its address. Not copyable.
class GTimer {
  public:
    // Sends "GTimer.create(" with the delay in milliseconds; the timer does not tick yet.
    explicit GTimer(double milliseconds);
    // Sends "GTimer.deleteTimer(".
    virtual ~GTimer();

    GTimer(const GTimer&) = delete;
    GTimer& operator=(const GTimer&) = delete;

    // "GTimer.startTimer(": the back end sends a tick event at the pace of the delay.
    void start();
    // "GTimer.stopTimer(".
    void stop();
};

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

// Events decoded from the back end's event lines, in arrival order, waiting to be handed out.
extern Queue<GEvent> eventQueue;

// Decodes the text after "event:" ("mouseClicked(\"id\", time, modifiers, x, y)" and so on).
// Names the window, interactor or timer through the bridge's tables (null when unknown).
// "windowClosed" for a known window also closes that window. "lastWindowClosed" ends the
// process with status 0 at once. An unknown name gives an invalid GEvent. A malformed payload
// fails with the message of the scanner or of the number conversion.
GEvent parseEvent(const std::string& payload);

// Payload readers: the scanner stands after the event name; type is the event type to build.
GEvent parseMouseEvent(TokenScanner& scanner, int type);
GEvent parseKeyEvent(TokenScanner& scanner, int type);
GEvent parseActionEvent(TokenScanner& scanner, int type);
GEvent parseTimerEvent(TokenScanner& scanner, int type);
GEvent parseWindowEvent(TokenScanner& scanner, int type);

// Makes sure the transport hands every event line to parseEvent and queues the result.
// Idempotent. The program's start-up calls it right after starting the back end, so events
// are decoded from the first reply on; the window and timer constructors and the event
// functions call it as well, for programs that start the back end themselves.
void installEventDecoder();

// Ends the process with the given status at once, sending nothing more. Every exit of the
// graphics library goes through here.
[[noreturn]] void endGraphicsProgram(int status);

// Without waiting: the oldest queued event, or else whatever "GEvent.getNextEvent()" makes the
// back end report. False, with the argument unchanged, when no event is pending.
bool getNextEvent(GEvent& event);
// As above, dropping events of other kinds until one of the argument's kind comes (true) or none
// is left (false).
bool getNextEvent(GWindowEvent& event);
bool getNextEvent(GActionEvent& event);
bool getNextEvent(GTimerEvent& event);
bool getNextEvent(GMouseEvent& event);
bool getNextEvent(GKeyEvent& event);

// Blocks ("GEvent.waitForEvent()") until an event is available and hands out the oldest.
void waitForEvent(GEvent& event);
// As above, dropping events of other kinds until one of the argument's kind comes.
void waitForEvent(GWindowEvent& event);
void waitForEvent(GActionEvent& event);
void waitForEvent(GTimerEvent& event);
void waitForEvent(GMouseEvent& event);
void waitForEvent(GKeyEvent& event);

// Blocks ("GEvent.waitForClick()") until a mouse click or an action event comes; every other
// event before it is dropped.
void waitForClick(GEvent& event);
// As above, until a mouse click (respectively an action event) comes.
void waitForClick(GMouseEvent& event);
void waitForClick(GActionEvent& event);
// Waits for a mouse click and discards it.
void waitForClick();
