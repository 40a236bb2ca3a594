#include "graphics/events.h"

#include "platform/platform.h"

namespace {

// The bridge to the back end, fetched once during static initialisation.
Platform* platform = getPlatform();

}  // namespace

// GTimer

GTimer::GTimer(double milliseconds) {
    platform->createTimer(this, milliseconds);
}

GTimer::~GTimer() {
    platform->deleteTimer(this);
}

void GTimer::start() {
    platform->startTimer(this);
}

void GTimer::stop() {
    platform->stopTimer(this);
}

// Handing out events

namespace {

template <typename Event>
bool nextEventOfKind(Event& event, int category) {
    // The GEvent type of this variable selects the general getNextEvent overload, so the typed
    // overloads do not call themselves.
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
    if (eventQueue.isEmpty())
        platform->requestNextEvent();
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
    while (eventQueue.isEmpty()) {
        platform->requestWaitForEvent();
    }
    event = eventQueue.dequeue();
}

void waitForEvent(GWindowEvent& event) {
    // The parameter type of waitForKind picks the GEvent overload of waitForEvent here.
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
    while (true) {
        while (eventQueue.isEmpty()) {
            platform->requestWaitForClick();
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
    // The general waitForClick also returns on action events, and waitForKind drops those and
    // waits again.
    waitForKind(event, EV_MOUSE, waitForClick);
}

void waitForClick(GActionEvent& event) {
    waitForKind(event, EV_ACTION, waitForClick);
}

void waitForClick() {
    GMouseEvent click;
    waitForClick(click);
}
