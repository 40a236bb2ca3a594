#include "os/os_files.h"

#include <cctype>

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Device names that Windows finds in every folder, whatever follows them after a dot.
bool isDeviceName(std::string base) {
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char& c : base)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (base == name)
            return true;
    }
    if (base.size() < 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0))
        return false;
    std::string number = base.substr(3);
    // A digit, or a superscript one, two or three in UTF-8.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') ||
           number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool altersComponent(const std::string& part, bool first) {
    if (part.empty() || part == "." || part == "..")
        return false;
    // A drive ("C:") may begin the path.
    if (first && part.size() == 2 && part[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(part[0])))
        return false;
    if (part.back() == '.' || part.back() == ' ')
        return true;
    for (char c : part) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || std::string("<>:\"|?*").find(c) != std::string::npos)
            return true;
    }
    return isDeviceName(part.substr(0, part.find('.')));
}

}  // namespace

bool windowsAltersName(const std::string& path) {
    size_t start = 0;
    bool first = true;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !isSeparator(path[end]))
            end++;
        if (altersComponent(path.substr(start, end - start), first))
            return true;
        first = false;
        start = end + 1;
    }
    return false;
}
