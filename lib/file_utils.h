#pragma once

#include <fstream>
#include <istream>
#include <string>
#include <vector>

// Path texts: both "/" and "\" count as directory separators.

// The part after the last separator; the whole path when there is none.
std::string getFileNamePart(const std::string& path);

// The part before the last separator; "/" when the only leading separator is the first
// character; the empty text when there is no separator.
std::string getDirectoryPart(const std::string& path);

// The path without the extension that starts at the last "." after the last separator;
// unchanged when there is no such dot.
std::string stripExtension(const std::string& path);

// The extension with its dot; the empty text when there is none.
std::string getExtension(const std::string& path);

// With an extension starting with "*", the star is dropped and the extension replaces any
// existing one. Otherwise the extension is added only when the path has none.
std::string applyDefaultExtension(const std::string& path, const std::string& extension);

// Clears the stream's state and opens it on the name (for reading or writing); returns
// whether the stream did not fail. The name is UTF-8 (on Windows it is opened through the
// system's wide-character calls); on POSIX the native path is the path itself.
bool openFile(std::ifstream& stream, const std::string& filename);
bool openFile(std::ofstream& stream, const std::string& filename);

// Writes the prompt and reads a file name line from std::cin until openFile succeeds, and
// returns that name. After a failure writes "Unable to open that file.  Try again." and a line
// break; an empty prompt becomes "Input file: " (or "Output file: ") from then on.
// Fails with "promptForFile: end of input" when std::cin has ended.
std::string promptForFile(std::ifstream& stream, const std::string& prompt = "");
std::string promptForFile(std::ofstream& stream, const std::string& prompt = "");

// Empties the list, then appends every line read until a read fails. The template serves any
// default-constructible, assignable list type with add(line), such as the library's Vector
// (which has no clear(): the list is emptied by assigning a fresh one).
void readAllLines(std::istream& is, std::vector<std::string>& lines);

template <typename List>
void readAllLines(std::istream& is, List& lines) {
    lines = List();
    std::string line;
    while (std::getline(is, line)) {
        lines.add(line);
    }
}

// Whether the whole file name matches the whole pattern, case-sensitive: "*" matches any run
// (also empty), "?" any one character, "[...]" one character of a set with ranges such as a-c,
// inverted by a leading "^"; any other character matches itself.
// Fails with "matchFilenamePattern: missing ]" when a set is not closed.
bool matchFilenamePattern(const std::string& filename, const std::string& pattern);

// Search-path helpers. The path is split into directory names at ";" when it holds one,
// otherwise at ":". Each directory name followed by "/" and the file name is tried with
// openFile in order (an empty directory name tries the file name as it is). The first name
// that opens is returned; the empty text when none does.
std::string openOnPath(std::ifstream& stream, const std::string& path, const std::string& filename);
std::string openOnPath(std::ofstream& stream, const std::string& path, const std::string& filename);
// As the input form, but only reports the name (the stream it opened is closed again).
std::string findOnPath(const std::string& path, const std::string& filename);
