#pragma once

#include <string>

// The console window and the message box of the operating system.

// Hides the program's own console window. This system gives the program no window of its
// own, so there is nothing to hide; the call stays so that start-up reads the same everywhere.
void hideConsoleWindow();

// Shows a failure message to the user without waiting for any input. The text has already
// been written to standard error by the caller, which is where the user sees it here, so this
// adds nothing.
void showErrorBox(const std::string& text, const std::string& caption);
