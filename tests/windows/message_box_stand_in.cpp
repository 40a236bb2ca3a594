// Stands in for the system's message box in a test build of the program, which cannot show a
// real one (it needs a display, and a user to close it). The program calls MessageBoxA through
// its import slot; defined here, the slot holds the stand-in and the linker takes no other.
// Each box is appended to the file "message-box.txt" in the working directory: its caption,
// its text and its style bits (as a decimal number), a line each.

#include <windows.h>

#include <cstdio>

namespace {

int WINAPI recordMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT style) {
    FILE* file = std::fopen("message-box.txt", "ab");
    if (file != nullptr) {
        std::fprintf(file, "%s\n%s\n%u\n", caption, text, style);
        std::fclose(file);
    }
    return IDOK;
}

}  // namespace

extern "C" {
decltype(&MessageBoxA) __imp_MessageBoxA = recordMessageBox;
}
