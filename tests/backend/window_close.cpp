/*
 * Sends a WM_DELETE_WINDOW message to the window with a given decimal id and reports whether the X
 * server accepted it. A temporary error handler notes a failed request in xFailed, which
 * askWindowToClose reads after its final XSync. Built without Xlib, both functions simply return
 * false.
 */
#include "tests/backend/window_close.h"

#ifdef CELLVANE_HAVE_XLIB
#include <X11/Xlib.h>
#endif

#include <cstdlib>

#ifdef CELLVANE_HAVE_XLIB

namespace {

bool xFailed = false;

// A window that is already gone is a failed request, not the end of the test process (which
// is what Xlib's own handler makes of it).
int noteXError(Display*, XErrorEvent*) {
    xFailed = true;
    return 0;
}

}  // namespace

bool canAskWindowsToClose() {
    return true;
}

bool askWindowToClose(const std::string& display, const std::string& windowId) {
    char* end = nullptr;
    unsigned long id = std::strtoul(windowId.c_str(), &end, 10);
    if (windowId.empty() || *end != '\0') {
        return false;
    }
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) {
        return false;
    }
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    xFailed = false;
    XErrorHandler before = XSetErrorHandler(noteXError);
    Status sent = XSendEvent(d, id, False, NoEventMask, &event);
    // XSendEvent only queues the request, so an error for a vanished window arrives during this
    // round trip. It has to finish while noteXError is still installed and before xFailed is read.
    XSync(d, False);
    XSetErrorHandler(before);
    XCloseDisplay(d);
    return sent != 0 && !xFailed;
}

#else

bool canAskWindowsToClose() {
    return false;
}

bool askWindowToClose(const std::string&, const std::string&) {
    return false;
}

#endif
