#pragma once

#include <string>

// The number and id forms of request arguments, appended to a line under construction. Both
// write exactly the bytes a default std::ostream writes for the same value, without a stream.

// A double as a default stream writes it: six significant digits, plain or with the stream's
// exponent form (100, 0.5, 0.333333, -0, 1e+06, inf, nan).
void appendReal(std::string& out, double x);

// An untyped pointer as a default stream writes it: "0x" and lower-case hexadecimal digits,
// "0" for the null pointer.
void appendId(std::string& out, const void* object);

// A decimal integer.
void appendInteger(std::string& out, long long n);
