#pragma once

#include <string>

// The console window and the message box of the operating system, and the terminal the
// program runs on.

// Hides the program's own console window when the program has a console of its own (on
// Windows: it is the only process on that console, as when started by a double-click); a
// console the user typed the command into stays. Where the program has no window of its own
// (POSIX), there is nothing to hide.
void hideConsoleWindow();

// Shows a failure message to the user. The caller has already written the text to standard
// error. On Windows a top-most error message box shows it and the call returns once the user
// has closed it; on POSIX standard error is where the user sees it, so this adds nothing.
void showErrorBox(const std::string& text, const std::string& caption);

// The back end takes over the terminal the program runs on (its settings, its alternate screen,
// a scroll region) and gives it back as it ends; these make sure the terminal is never left
// broken when it cannot, and that the session can be suspended. On Windows the back end's
// console changes nothing that would have to be put back, so they do nothing there.

// Notes the settings of the program's controlling terminal; called before the back end
// starts. Without a controlling terminal nothing is noted and the calls below do nothing.
void noteTerminalState();

// Puts the terminal back when its settings are not those noted (the back end ended without
// giving it back, as when it is killed): the main screen, no scroll region, the cursor shown,
// plain text, the cursor keys in their normal mode, and the noted settings, with the cursor
// at the start of a fresh line; the keys typed for the session and never read are dropped.
// Does nothing when the settings are as noted, or when the program is not in the terminal's
// foreground.
void restoreTerminalIfLeft();

// From now on the program's terminal signals are shared with the back end:
// - A SIGTSTP that reaches the program (kill -TSTP) is passed on to the back end. While the back
//   end holds the terminal (its settings are not those noted), the back end gives the terminal
//   back and then stops the session, the program included; otherwise the program stops at once,
//   as a program without a handler does.
// - When a signal ends the program (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT: see
//   osCallBeforeEndingSignals) while the back end holds the terminal and the program is in the
//   terminal's foreground, the terminal is given back before the program ends: the back end is
//   asked to give it back (SIGTERM: it leaves its screen with the session's lines and puts its
//   settings back, as at any end) and is waited for, TERMINAL_GIVE_BACK_MS at most; whatever it
//   has not put back by then, restoreTerminalIfLeft puts back.
void handOnTerminalSignals(int backEndPid);
const int TERMINAL_GIVE_BACK_MS = 1000;
