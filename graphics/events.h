#pragma once

// The event records, the queue and the decoding of event lines come from the platform layer;
// here are the timers and the functions that hand the queued events out.
#include "platform/event_decoding.h"
#include "platform/event_records.h"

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
