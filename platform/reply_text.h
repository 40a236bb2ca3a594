#pragma once

#include <string>

#include "lib/geometry.h"

class TokenScanner;

// The value forms of the back end's replies and event lines, read back: the mirror of
// request_text.h. Numbers are read as the token scanner splits them (a minus sign is a token of
// its own) and converted by stringToReal / stringToInteger, so values and failure messages are
// those of the scanner and of the conversions. A real reply on its own is stringToReal of its
// text.

// Decodes "GDimension(w, h)" (blanks around tokens ignored, a minus sign allowed before each
// number); text after ")" is not read. Fails with the messages of expectToken and
// stringToReal.
GDimension parseDimension(const std::string& text);

// Reads a token, joins a following token to a lone "-", and converts with stringToReal /
// stringToInteger (failing with their messages).
double scanSignedReal(TokenScanner& scanner);
int scanSignedInteger(TokenScanner& scanner);
