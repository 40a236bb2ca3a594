#ifndef _WIN32

#include "platform/os_console.h"

void hideConsoleWindow() {}

void showErrorBox(const std::string& text, const std::string& caption) {
    (void)text;
    (void)caption;
}

#endif  // _WIN32
