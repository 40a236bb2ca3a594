#pragma once

#include <string>

// The console window and the message box of the operating system.

// Hides the program's own console window when the program has a console of its own (on
// Windows: it is the only process on that console, as when started by a double-click); a
// console the user typed the command into stays. Where the program has no window of its own
// (POSIX), there is nothing to hide.
void hideConsoleWindow();

// Shows a failure message to the user. The caller has already written the text to standard
// error. On Windows a top-most error message box shows it and the call returns once the user
// has closed it; on POSIX standard error is where the user sees it, so this adds nothing.
void showErrorBox(const std::string& text, const std::string& caption);
