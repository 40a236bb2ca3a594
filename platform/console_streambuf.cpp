#include "platform/console_streambuf.h"

#include <cstring>
#include <iostream>
#include <string>

#include "lib/error.h"
#include "platform/platform.h"
#include "platform/transport.h"

ConsoleStreambuf::ConsoleStreambuf() {
    setg(inBuffer, inBuffer, inBuffer);
    setp(outBuffer, outBuffer + BUFFER_SIZE);
}

ConsoleStreambuf::~ConsoleStreambuf() {}

ConsoleStreambuf::int_type ConsoleStreambuf::overflow(int_type ch) {
    std::string text;
    for (char* p = pbase(); p < pptr(); p++) {
        if (*p == '\n') {
            printToConsole(text);
            endConsoleLine();
            text.clear();
            openLine.clear();
        } else {
            text += *p;
        }
    }
    if (!text.empty()) {
        printToConsole(text);
        openLine += text;
    }
    setp(outBuffer, outBuffer + BUFFER_SIZE);
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

ConsoleStreambuf::int_type ConsoleStreambuf::underflow() {
    while (true) {
        std::string line;
        bool tooLong = false;
        try {
            // The wait itself may fail too (an event line that does not decode).
            line = getConsoleLine();
            tooLong = line.length() + 1 >= static_cast<size_t>(BUFFER_SIZE);
            if (tooLong)
                error("String too long");
        } catch (const ErrorException& ex) {
            // An exception leaving here would put the input stream into a failed state for
            // good; show the message, drop the line and wait for the next one instead. The
            // refused line was typed after a prompt, which is asked again.
            sync();
            printToConsole(ex.getMessage());
            endConsoleLine();
            if (tooLong && !openLine.empty())
                printToConsole(openLine);
            continue;
        }
        // The typed line ended the console's line.
        openLine.clear();
        size_t n = line.length();
        std::memcpy(inBuffer, line.data(), n);
        inBuffer[n] = '\n';
        inBuffer[n + 1] = '\0';
        setg(inBuffer, inBuffer, inBuffer + n + 1);
        return traits_type::to_int_type(inBuffer[0]);
    }
}

// A flush of the console is a flush of the connection: what was drawn and printed reaches the
// back end now. Writing to standard error flushes the console first (it is tied to it), so a
// failure shown there, or in a message box that waits for the user, comes after everything
// the program sent before it.
int ConsoleStreambuf::sync() {
    overflow(traits_type::eof());
    flushRequests();
    return 0;
}

void redirectConsole() {
    // Deliberately never deleted: the standard streams may use it until the very end.
    ConsoleStreambuf* buffer = new ConsoleStreambuf();
    std::cin.rdbuf(buffer);
    std::cout.rdbuf(buffer);
}
