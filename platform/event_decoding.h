#pragma once

#include <string>

#include "lib/collections/queue.h"
#include "platform/event_records.h"

class TokenScanner;

// Events decoded from the back end's event lines, in arrival order, waiting to be handed out.
extern Queue<GEvent> eventQueue;

// Decodes the text after "event:" ("mouseClicked(\"id\", time, modifiers, x, y)" and so on).
// Names the window, interactor or timer through the bridge's tables (null when unknown).
// "windowClosed" for a known window also closes that window (the request the window's own
// close sends). "lastWindowClosed" ends the process with status 0 at once. An unknown name
// gives an invalid GEvent. A malformed payload fails with the message of the scanner or of the
// number conversion.
GEvent parseEvent(const std::string& payload);

// Payload readers: the scanner stands after the event name; type is the event type to build.
GEvent parseMouseEvent(TokenScanner& scanner, int type);
GEvent parseKeyEvent(TokenScanner& scanner, int type);
GEvent parseActionEvent(TokenScanner& scanner, int type);
GEvent parseTimerEvent(TokenScanner& scanner, int type);
GEvent parseWindowEvent(TokenScanner& scanner, int type);

// Makes the transport hand every event line to parseEvent and queue the result
// (setEventLineHandler, transport.h). Idempotent. Whoever starts or connects the back end calls
// it right after, before the first wait, so that events are decoded from the first reply on:
// the program's start-up after startBackEnd, the in-process stand-ins of the tests after
// connectBackEnd.
void installEventDecoder();

// Ends the process with the given status at once, sending nothing more. Every exit of the
// graphics library goes through here.
[[noreturn]] void endGraphicsProgram(int status);
