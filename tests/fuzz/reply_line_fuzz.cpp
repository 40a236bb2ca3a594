// Fuzz target: bytes from the back end through the transport's decoding.
//
// Each line of the input is decoded as a size reply (parseDimension), as signed numbers
// (scanSignedReal, scanSignedInteger) and as an event payload (parseEvent); then the whole
// input, followed by a closing result line, is read by awaitResult from a pipe, which splits
// it into lines, drops other lines and hands event lines to the installed event decoder; every
// wait must take exactly one result line.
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
#include "platform/reply_text.h"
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

// Each wait consumes exactly one result line, also when an event line before it fails to
// decode (the failure is raised once the result line is read, so that the next wait does not
// take it for its own answer). So the input's result lines plus the closing one take exactly
// that many waits, the last returning the closing text, and nothing may be left in the pipe.
void readThroughTransport(const std::string& input, int resultLines) {
    int fds[2];
    if (pipe(fds) != 0)
        finding("pipe failed");
    int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::string bytes = input + "\n" + LAST_RESULT + "\n";
    if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        finding("short write to the pipe");
    close(fds[1]);
    connectBackEnd(fds[0], sink);
    installEventDecoder();
    for (int wait = 0; wait <= resultLines; wait++) {
        std::string result;
        bool failed = false;
        try {
            result = awaitResult();
        } catch (const ErrorException&) {
            failed = true;
        }
        if (wait == resultLines && !failed && "result:" + result != LAST_RESULT)
            finding("the last wait did not get the last result line");
    }
    char extra;
    if (read(fds[0], &extra, 1) != 0)
        finding("bytes left after the last result line");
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
        ready = true;
    }

    int resultLines = 0;
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = input.size();
        std::string line = input.substr(start, end - start);
        decodeLine(line);
        if (line.compare(0, 6, "event:") == 0)
            decodeLine(line.substr(6));
        if (line.compare(0, 7, "result:") == 0)
            resultLines++;
        start = end + 1;
    }
    readThroughTransport(input, resultLines);
    return 0;
}
