#ifdef _WIN32

#include <windows.h>

#include "os/os_console.h"

void hideConsoleWindow() {
    // A console that holds only this process was made for it (a double-click); one that also
    // holds the shell the user typed into stays visible.
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1)
        return;
    HWND window = GetConsoleWindow();
    if (window != nullptr)
        ShowWindow(window, SW_HIDE);
}

void showErrorBox(const std::string& text, const std::string& caption) {
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_TOPMOST);
}

// The back end reads the Windows console as plain lines and leaves its modes alone, and there
// is no stop signal.
void noteTerminalState() {}

void restoreTerminalIfLeft() {}

void handOnTerminalSignals(int backEndPid) {
    (void)backEndPid;
}

#endif  // _WIN32
