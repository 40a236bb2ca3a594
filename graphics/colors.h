#pragma once

#include <string>

// Colours are held as "#RRGGBB" text (six upper-case hexadecimal digits) or as the empty text
// for no colour. A packed colour is red * 65536 + green * 256 + blue; -1 stands for no colour.

// Converts a colour text into a packed colour.
// - The empty text gives -1.
// - A text starting with '#' is one hexadecimal number (any count of digits, blanks allowed
//   around it): "#FFF" gives 0x000FFF. Anything else after the '#' fails with
//   "setColor: Illegal color - " + text.
// - Any other text is a colour name, compared after dropping whitespace and '_' and folding to
//   lower case ("Light Gray", "LIGHT_GRAY" and "lightgray" are one name). The names are black,
//   darkgray, gray, lightgray, white, red, yellow, green, cyan, blue, magenta, orange, pink;
//   any other fails with "setColor: Undefined color - " + text.
int parseColor(const std::string& text);

// "#" and the low 24 bits as red, green, blue, two upper-case hexadecimal digits each
// ("#0A0B0C"); -1 gives the empty text. Higher bits are ignored.
std::string formatColor(int value);
