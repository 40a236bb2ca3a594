/*
 * Converts colours between text and packed integers, in both directions. A text that starts with
 * '#' is read as a hexadecimal number, and other non-empty text is reduced to a canonical name and
 * looked up in a table shared by all calls. The reverse direction writes a packed value as '#' and
 * six digits.
 */
#include "graphics/colors.h"

#include <cctype>
#include <sstream>

#include "lib/collections/map.h"
#include "lib/error.h"

namespace {

// Filled on the first name lookup.
Map<std::string, int> colorTable;

void fillColorTable() {
    colorTable.put("black", 0x000000);
    colorTable.put("darkgray", 0x595959);
    colorTable.put("gray", 0x999999);
    colorTable.put("lightgray", 0xBFBFBF);
    colorTable.put("white", 0xFFFFFF);
    colorTable.put("red", 0xFF0000);
    colorTable.put("yellow", 0xFFFF00);
    colorTable.put("green", 0x00FF00);
    colorTable.put("cyan", 0x00FFFF);
    colorTable.put("blue", 0x0000FF);
    colorTable.put("magenta", 0xFF00FF);
    colorTable.put("orange", 0xFFC800);
    colorTable.put("pink", 0xFFAFAF);
}

std::string canonicalColorName(const std::string& name) {
    std::string result;
    for (char ch : name) {
        // The cast to unsigned char matters: the character functions are undefined for negative
        // values other than EOF.
        if (ch == '_' || std::isspace(static_cast<unsigned char>(ch)))
            continue;
        result += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return result;
}

}  // namespace

int parseColor(const std::string& text) {
    if (text.empty())
        return -1;
    if (text[0] == '#') {
        // The sentinel shows that exactly one number, and nothing else, followed the '#'.
        std::istringstream in(text.substr(1) + "@");
        int value = 0;
        char next = '\0';
        in >> std::hex >> value >> next;
        // A lone "#" and a number too big for an int both fail in the extraction, while "#12G"
        // reads 0x12 and then finds 'G'.
        if (in.fail() || next != '@')
            error("setColor: Illegal color - " + text);
        return value;
    }
    std::string name = canonicalColorName(text);
    if (colorTable.isEmpty())
        fillColorTable();
    if (!colorTable.containsKey(name))
        error("setColor: Undefined color - " + text);
    return colorTable.get(name);
}

std::string formatColor(int value) {
    // Tested before the masking below, which would turn -1 into "#FFFFFF", the text for white.
    if (value == -1)
        return "";
    static const char* const DIGITS = "0123456789ABCDEF";
    std::string result = "#";
    for (int shift = 16; shift >= 0; shift -= 8) {
        // For 0xFFC800 the three rounds take 0xFF, 0xC8 and 0x00.
        int byte = (value >> shift) & 0xFF;
        result += DIGITS[byte >> 4];
        result += DIGITS[byte & 0xF];
    }
    return result;
}
