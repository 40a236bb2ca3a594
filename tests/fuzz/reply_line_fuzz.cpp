// Fuzz target: bytes from the back end through the transport's decoding.
//
// Each line of the input is decoded as a size reply (parseDimension), as signed numbers
// (scanSignedReal, scanSignedInteger) and as an event payload (parseEvent); then the whole
// input, followed by a closing result line, is read by awaitResult from a pipe, which splits
// it into lines, drops other lines and hands event lines to the installed event decoder.
// Anything but an ErrorException escaping, a hang, or a sanitizer report is a finding.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "graphics/events.h"
#include "lib/error.h"
#include "lib/token_scanner.h"
#include "platform/transport.h"

namespace {

const std::string LAST_RESULT = "result:end of fuzz input";

// Pipes hold at least this much; the whole input is written before it is read.
const size_t MAX_INPUT = 60000;

[[noreturn]] void finding(const std::string& what) {
    std::cerr << "FINDING: " << what << std::endl;
    std::abort();
}

void fatal(const std::string& message) {
    finding("transport failure: " + message);
}

void decodeLine(const std::string& line) {
    try {
        parseDimension(line);
    } catch (const ErrorException&) {
    }
    try {
        TokenScanner scanner(line);
        scanner.numberMode();
        scanner.skipSpaces();
        scanSignedReal(scanner);
        scanSignedInteger(scanner);
    } catch (const ErrorException&) {
    }
    try {
        parseEvent(line);
    } catch (const ErrorException&) {
    }
}

void readThroughTransport(const std::string& input) {
    int fds[2];
    if (pipe(fds) != 0)
        finding("pipe failed");
    int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::string bytes = input + "\n" + LAST_RESULT + "\n";
    if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        finding("short write to the pipe");
    close(fds[1]);
    connectBackEnd(fds[0], sink);
    // Each call consumes at least one line, so the closing result line ends the loop.
    while (true) {
        try {
            if ("result:" + awaitResult() == LAST_RESULT)
                break;
        } catch (const ErrorException&) {
            // A malformed event line leaves the wait; the next wait goes on behind it.
        }
    }
    connectBackEnd(-1, -1);
    close(fds[0]);
    close(sink);
    eventQueue.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MAX_INPUT)
        return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    // That event ends the process by design.
    if (input.find("lastWindowClosed") != std::string::npos)
        return 0;

    static bool ready = false;
    if (!ready) {
        setFatalHandler(fatal);
        installEventDecoder();
        ready = true;
    }

    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = input.size();
        std::string line = input.substr(start, end - start);
        decodeLine(line);
        if (line.compare(0, 6, "event:") == 0)
            decodeLine(line.substr(6));
        start = end + 1;
    }
    readThroughTransport(input);
    return 0;
}
