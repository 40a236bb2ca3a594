#pragma once

#include <iosfwd>
#include <string>

// Decimal digits with a leading "-" for negative values.
std::string integerToString(int n);

// Reads a decimal integer as a default input stream does (optional sign, digits), with
// whitespace allowed around it. The whole text must be consumed and the value must fit an int;
// otherwise fails with "stringToInteger: Illegal integer format (" + str + ")".
int stringToInteger(const std::string& str);

// Writes the number as a default output stream with upper-case letters: six significant
// digits, plain notation for decimal exponents -4..5, otherwise scientific (1.23457E+06).
// Infinities and not-a-number come out as the stream writes them ("INF", "NAN").
std::string realToString(double d);

// Writes the number as realToString does, but with the fewest significant digits (six at
// least, seventeen at most) that stringToReal reads back as the very same double:
// 1234567.891 gives "1234567.891", 0.1 gives "0.1", 1000000 still gives "1E+06". A text written
// by realToString that reads back exactly is written the same way here. Infinities and
// not-a-number, which read back as nothing, come out as realToString writes them.
std::string realToExactString(double d);

// Reads a floating-point number as a default input stream does (sign, digits, point, fraction,
// exponent), with whitespace allowed around it. The whole text must be consumed; otherwise
// fails with "stringToReal: Illegal floating-point format (" + str + ")".
double stringToReal(const std::string& str);

// Copies with ASCII letters folded; every other byte (including bytes above 127) unchanged.
std::string toUpperCase(const std::string& str);
std::string toLowerCase(const std::string& str);

// True when str begins with prefix, compared exactly; an empty prefix gives true.
bool startsWith(const std::string& str, const std::string& prefix);

// Copy without leading and trailing space, tab, line feed, vertical tab, form feed and
// carriage return. Inner whitespace stays.
std::string trim(const std::string& str);

// Writes str in double quotes. \a \b \t \n \v \f \r use their letter escapes, a backslash is
// doubled, a double quote becomes \042, other printable ASCII (32..126) stands for itself and
// every other byte is a backslash followed by its code as three octal digits, so that a digit
// written right after an escape is never taken as part of it.
void writeEscapedQuoted(std::ostream& out, const std::string& str);
// The same text appended to out.
void appendEscapedQuoted(std::string& out, const std::string& str);
