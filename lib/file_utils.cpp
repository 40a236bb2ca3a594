/*
 * Takes file names apart as plain text, opens streams by name, by prompt or along a search path,
 * and matches names against wildcard patterns. The public functions are thin wrappers over the
 * helpers in the unnamed namespace, where templates serve input and output streams alike. Every
 * open goes through openStream, whose result decides whether a prompt is repeated or the next
 * directory is tried. A name that cannot be opened is reported by return value or asked for again,
 * while a malformed pattern or the end of console input goes through error().
 */
#include "lib/file_utils.h"

#include <filesystem>
#include <iostream>

#include "lib/error.h"

namespace {

std::string::size_type lastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

// Index of the dot that starts the extension, or npos.
std::string::size_type extensionStart(const std::string& path) {
    std::string::size_type dot = path.rfind('.');
    std::string::size_type sep = lastSeparator(path);
    // A dot before the last separator belongs to a directory: in "dir.d/file" the dot is at 3 and
    // the separator at 5, so there is no extension.
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) {
        return std::string::npos;
    }
    return dot;
}

// The name is UTF-8 on every system: on Windows the stream then opens it through the wide
// calls, so that it names the same file as elsewhere.
template <typename Stream>
bool openStream(Stream& stream, const std::string& filename) {
    stream.clear();
    // The stream must not be open already, since open fails on a stream that still has a file.
    stream.open(std::filesystem::u8path(filename));
    return !stream.fail();
}

// Returns the name as typed once it opens. The prompt is taken by value because an empty one is
// replaced after the first failed attempt.
template <typename Stream>
std::string promptUntilOpen(Stream& stream, std::string prompt, const char* defaultPrompt) {
    while (true) {
        std::cout << prompt << std::flush;
        std::string filename;
        if (!std::getline(std::cin, filename)) {
            error("promptForFile: end of input");
        }
        if (openStream(stream, filename)) {
            return filename;
        }
        stream.clear();
        std::cout << "Unable to open that file.  Try again." << std::endl;
        if (prompt.empty()) {
            prompt = defaultPrompt;
        }
    }
}

std::vector<std::string> splitSearchPath(const std::string& path) {
    // One semicolon anywhere makes it the only separator, so "C:/a;D:/b" keeps its drive colons
    // and gives "C:/a" and "D:/b".
    char separator = path.find(';') != std::string::npos ? ';' : ':';
    std::vector<std::string> dirs;
    std::string::size_type start = 0;
    while (true) {
        std::string::size_type end = path.find(separator, start);
        // For the last entry end is npos, and substr cuts the oversized length at the end of the
        // string. An empty path therefore yields one empty entry.
        dirs.push_back(path.substr(start, end - start));
        if (end == std::string::npos) {
            return dirs;
        }
        start = end + 1;
    }
}

// The first directory in path order that opens wins, and the stream stays open on it. An empty
// entry tries the filename as given. With an output stream a successful open may create or
// truncate the file.
template <typename Stream>
std::string openAlongPath(Stream& stream, const std::string& path, const std::string& filename) {
    for (const std::string& dir : splitSearchPath(path)) {
        std::string candidate = dir.empty() ? filename : dir + "/" + filename;
        if (openStream(stream, candidate)) {
            return candidate;
        }
    }
    return "";
}

// Matches name from ni against pattern from pi, and both must run out together. Plain characters,
// question marks and bracket sets each consume one character in the loop; only a star recurses.
bool matchFrom(const std::string& name, std::size_t ni, const std::string& pattern,
               std::size_t pi) {
    const std::size_t nameLength = name.size();
    const std::size_t patternLength = pattern.size();
    while (true) {
        if (pi == patternLength) {
            return ni == nameLength;
        }
        char pc = pattern[pi];
        if (pc == '*') {
            // A run of stars matches what one star does; skipping the run avoids needless
            // repeated tries.
            while (pi < patternLength && pattern[pi] == '*') {
                pi++;
            }
            // Tries every length for the star, including the whole rest, so k may equal
            // nameLength. For "ab.c" and "*.c" the tries at 0 and 1 fail and the one at 2 matches
            // ".c".
            for (std::size_t k = ni; k <= nameLength; k++) {
                if (matchFrom(name, k, pattern, pi)) {
                    return true;
                }
            }
            return false;
        }
        if (ni == nameLength) {
            return false;
        }
        // Unsigned, so that bytes above 127 sort after ASCII in the range tests below.
        unsigned char nc = static_cast<unsigned char>(name[ni]);
        if (pc == '[') {
            pi++;
            if (pi == patternLength) {
                error("matchFilenamePattern: missing ]");
            }
            bool invert = false;
            if (pattern[pi] == '^') {
                invert = true;
                pi++;
            }
            bool member = false;
            while (pi < patternLength && pattern[pi] != ']') {
                unsigned char first = static_cast<unsigned char>(pattern[pi]);
                // A range such as "0-9" takes three pattern characters and includes both ends; one
                // whose first end is greater than its last matches nothing.
                if (pi + 2 < patternLength && pattern[pi + 1] == '-') {
                    unsigned char last = static_cast<unsigned char>(pattern[pi + 2]);
                    if (nc >= first && nc <= last) {
                        member = true;
                    }
                    pi += 3;
                } else {
                    if (nc == first) {
                        member = true;
                    }
                    pi++;
                }
            }
            if (pi == patternLength) {
                error("matchFilenamePattern: missing ]");
            }
            // Rejects a non-member of a plain set and a member of an inverted one. Here pi is on
            // the closing bracket, which the shared step below passes.
            if (member == invert) {
                return false;
            }
        } else if (pc != '?' && static_cast<unsigned char>(pc) != nc) {
            return false;
        }
        ni++;
        pi++;
    }
}

}  // namespace

std::string getFileNamePart(const std::string& path) {
    std::string::size_type sep = lastSeparator(path);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string getDirectoryPart(const std::string& path) {
    std::string::size_type sep = lastSeparator(path);
    if (sep == std::string::npos) {
        return "";
    }
    // Keeps the root: "/a" gives "/" rather than the empty string, which stands for a path without
    // a separator.
    if (sep == 0) {
        return "/";
    }
    return path.substr(0, sep);
}

std::string stripExtension(const std::string& path) {
    std::string::size_type dot = extensionStart(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string getExtension(const std::string& path) {
    std::string::size_type dot = extensionStart(path);
    return dot == std::string::npos ? "" : path.substr(dot);
}

std::string applyDefaultExtension(const std::string& path, const std::string& extension) {
    // A leading star forces the extension: "a.txt" with "*.cpp" becomes "a.cpp", whereas with
    // ".cpp" it stays "a.txt".
    if (!extension.empty() && extension[0] == '*') {
        return stripExtension(path) + extension.substr(1);
    }
    if (extensionStart(path) == std::string::npos) {
        return path + extension;
    }
    return path;
}

bool openFile(std::ifstream& stream, const std::string& filename) {
    return openStream(stream, filename);
}

bool openFile(std::ofstream& stream, const std::string& filename) {
    return openStream(stream, filename);
}

std::string promptForFile(std::ifstream& stream, const std::string& prompt) {
    return promptUntilOpen(stream, prompt, "Input file: ");
}

std::string promptForFile(std::ofstream& stream, const std::string& prompt) {
    return promptUntilOpen(stream, prompt, "Output file: ");
}

void readAllLines(std::istream& is, std::vector<std::string>& lines) {
    lines.clear();
    std::string line;
    // A final line without a line break still counts, and a closing line break adds no empty line:
    // "a\nb" and "a\nb\n" both give two lines.
    while (std::getline(is, line)) {
        lines.push_back(line);
    }
}

bool matchFilenamePattern(const std::string& filename, const std::string& pattern) {
    return matchFrom(filename, 0, pattern, 0);
}

std::string openOnPath(std::ifstream& stream, const std::string& path,
                       const std::string& filename) {
    return openAlongPath(stream, path, filename);
}

std::string openOnPath(std::ofstream& stream, const std::string& path,
                       const std::string& filename) {
    return openAlongPath(stream, path, filename);
}

std::string findOnPath(const std::string& path, const std::string& filename) {
    // Opening for input serves as the existence test, so nothing is created; the result is empty
    // when no candidate opens.
    std::ifstream stream;
    std::string found = openAlongPath(stream, path, filename);
    stream.close();
    return found;
}
