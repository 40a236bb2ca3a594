#include "platform/event_decoding.h"

#include <cstdio>
#include <cstdlib>

#include "lib/string_utils.h"
#include "lib/token_scanner.h"
#include "os/os_console.h"
#include "platform/object_tables.h"
#include "platform/platform.h"
#include "platform/reply_text.h"
#include "platform/transport.h"

Queue<GEvent> eventQueue;

namespace {

void queueEventLine(const std::string& payload) {
    eventQueue.enqueue(parseEvent(payload));
}

std::string readId(TokenScanner& scanner) {
    return scanner.decodeQuoted(scanner.readToken());
}

int readCode(TokenScanner& scanner) {
    return stringToInteger(scanner.readToken());
}

// Reads the opening shared by the window, timer, mouse and key events: "(" id "," time.
double readIdAndTime(TokenScanner& scanner, std::string& id) {
    scanner.expectToken("(");
    id = readId(scanner);
    scanner.expectToken(",");
    return scanSignedReal(scanner);
}

}  // namespace

void installEventDecoder() {
    setEventLineHandler(queueEventLine);
}

void endGraphicsProgram(int status) {
    std::fflush(nullptr);
    // The back end restores the terminal as it ends; the shell must not get it back before.
    awaitBackEndEnd(BACK_END_END_WAIT_MS);
    restoreTerminalIfLeft();
    // No destructors and no buffered console text: nothing more may reach the back end.
    std::_Exit(status);
}

GEvent parseMouseEvent(TokenScanner& scanner, int type) {
    std::string id;
    double time = readIdAndTime(scanner, id);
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
    std::string id;
    double time = readIdAndTime(scanner, id);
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
    std::string id;
    double time = readIdAndTime(scanner, id);
    scanner.expectToken(")");
    GTimerEvent event(type, timerTable().get(id));
    event.setTime(time);
    return event;
}

GEvent parseWindowEvent(TokenScanner& scanner, int type) {
    std::string id;
    double time = readIdAndTime(scanner, id);
    scanner.expectToken(")");
    GWindowEvent event(type, windowTable().get(id));
    event.setTime(time);
    return event;
}

namespace {

// "windowClosed": the window's own close follows, so the back end is told to close the window
// it reported.
GEvent parseClosedWindowEvent(TokenScanner& scanner, int type) {
    GWindowEvent event = parseWindowEvent(scanner, type);
    if (event.eventWindow() != nullptr)
        getPlatform()->closeWindow(event.eventWindow());
    return event;
}

// "lastWindowClosed": the program ends; nothing more is read, queued or sent.
GEvent endOnLastWindowClosed(TokenScanner&, int) {
    endGraphicsProgram(0);
}

// Every event name the back end sends, with the reader of its payload and the event type it
// builds. A name outside the table gives an invalid event.
struct EventName {
    const char* name;
    GEvent (*read)(TokenScanner& scanner, int type);
    int type;
};

const EventName EVENT_NAMES[] = {
    {"mousePressed", parseMouseEvent, MOUSE_PRESSED},
    {"mouseReleased", parseMouseEvent, MOUSE_RELEASED},
    {"mouseClicked", parseMouseEvent, MOUSE_CLICKED},
    {"mouseMoved", parseMouseEvent, MOUSE_MOVED},
    {"mouseDragged", parseMouseEvent, MOUSE_DRAGGED},
    {"keyPressed", parseKeyEvent, KEY_PRESSED},
    {"keyReleased", parseKeyEvent, KEY_RELEASED},
    {"keyTyped", parseKeyEvent, KEY_TYPED},
    {"actionPerformed", parseActionEvent, ACTION_PERFORMED},
    {"timerTicked", parseTimerEvent, TIMER_TICKED},
    {"windowClosed", parseClosedWindowEvent, WINDOW_CLOSED},
    {"windowResized", parseWindowEvent, WINDOW_RESIZED},
    {"lastWindowClosed", endOnLastWindowClosed, 0},
};

}  // namespace

GEvent parseEvent(const std::string& payload) {
    TokenScanner scanner(payload);
    scanner.skipSpaces();
    scanner.numberMode();
    scanner.quoteMode();
    std::string name = scanner.readToken();
    for (const EventName& entry : EVENT_NAMES) {
        if (name == entry.name)
            return entry.read(scanner, entry.type);
    }
    return GEvent();
}
