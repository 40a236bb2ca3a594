#pragma once

#include <string>

// Whether this build can ask windows to close (it needs the X client library).
bool canAskWindowsToClose();

// Asks the top-level window with the given id on the display to close, as a window manager
// does when the user presses the window's close button: a WM_DELETE_WINDOW message. False
// when the display cannot be reached or the message cannot be sent.
bool askWindowToClose(const std::string& display, const std::string& windowId);
