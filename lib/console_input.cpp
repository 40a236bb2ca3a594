#include "lib/console_input.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "lib/error.h"

namespace {

// One line from std::cin after writing the prompt; fails through error() at end of input so
// that retry loops cannot spin on a closed stream.
std::string readPromptedLine(const std::string& prompt, const std::string& caller) {
    std::cout << prompt << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) {
        error(caller + ": end of input");
    }
    return line;
}

// Extracts one value and accepts the line only if nothing but whitespace follows it.
template <typename T>
bool readWholeLine(const std::string& line, T& value) {
    std::istringstream in(line);
    in >> value;
    if (in.fail()) {
        return false;
    }
    int ch;
    while ((ch = in.peek()) != EOF && std::isspace(ch)) {
        in.get();
    }
    return in.peek() == EOF;
}

template <typename T>
T promptFor(std::string prompt, const std::string& caller, const char* retryMessage,
            const char* defaultPrompt) {
    while (true) {
        std::string line = readPromptedLine(prompt, caller);
        T value;
        if (readWholeLine(line, value)) {
            return value;
        }
        std::cout << retryMessage << std::endl;
        if (prompt.empty()) {
            prompt = defaultPrompt;
        }
    }
}

}  // namespace

std::string getLine(const std::string& prompt) {
    return readPromptedLine(prompt, "getLine");
}

int promptInteger(const std::string& prompt) {
    return promptFor<int>(prompt, "promptInteger", "Illegal integer format. Try again.",
                          "Enter an integer: ");
}

double promptReal(const std::string& prompt) {
    return promptFor<double>(prompt, "promptReal", "Illegal numeric format. Try again.",
                             "Enter a number: ");
}
