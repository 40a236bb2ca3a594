#pragma once

#include <string>

// Console readers on std::cin and std::cout. When std::cin has ended (no further line can be
// read) each of them fails through error() with "<name>: end of input" instead of waiting or
// retrying for ever; the back-end console never ends, so the program itself never meets this.

// Writes the prompt exactly as given (no line break added), reads one line and returns it
// without its line break. An empty line gives the empty string.
// Fails with "getLine: end of input" when no line can be read.
std::string getLine(const std::string& prompt = "");

// Prompts and reads a line until the line holds exactly one int (whitespace around it allowed,
// sign accepted, as stream extraction reads it). After a bad line writes
// "Illegal integer format. Try again." and a line break and asks again; an empty prompt is
// replaced by "Enter an integer: " from then on.
// Fails with "promptInteger: end of input" when no line can be read.
int promptInteger(const std::string& prompt = "");

// As promptInteger for a double; the retry message is "Illegal numeric format. Try again."
// and the default prompt "Enter a number: ".
// Fails with "promptReal: end of input" when no line can be read.
double promptReal(const std::string& prompt = "");
