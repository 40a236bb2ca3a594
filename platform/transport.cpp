#include "platform/transport.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "lib/error.h"
#include "lib/string_utils.h"
#include "os/os_console.h"
#include "os/os_process.h"
#include "platform/held_requests.h"

namespace {

const char* const BACK_END_COMMAND = "java -jar pym.jar ";
// What a user who cannot start the back end needs to know.
const char* const BACK_END_NEEDS =
    "The graphics back end needs Java 17 or later, with its \"java\" command on the search path "
    "(PATH).";

// How long a failed write waits for the back end's last words before reporting.
const int LAST_WORDS_WAIT_MS = 200;

// How long the program's end waits for the back end's exit status once its reply pipe has
// closed (it is then ending already).
const int BACK_END_EXIT_WAIT_MS = 1000;

// The back end's exit status when a piped session ended because the reader of its output has
// gone (as "| head -1" leaves it); any other failure ends it with status 1.
const int BACK_END_READER_GONE = 141;

// How long a read looks for the back end's reply before the program sleeps in it: the back end
// answers most requests within a few microseconds, and a thread that sleeps in the read takes
// longer than that to wake. Only where the program may run on POLLING_PROCESSORS processors or
// more: on fewer, the processor the program looks on is one that the back end's own threads
// (its compilers, above all, early in a session) need, and piped sessions ran slower for it.
const int REPLY_POLL_MICROSECONDS = 50;
const int POLLING_PROCESSORS = 3;

// Bytes read from the reply pipe at most at once. A reply line is short; a burst of event
// lines or the replies to several requests fit as well.
const size_t REPLY_BUFFER_SIZE = 4096;

struct Connection {
    int fromBackEnd = -1;  // read end of fromPYM
    int toBackEnd = -1;    // write end of toPYM
    int pid = -1;
    int pollMicroseconds = 0;   // how long a read looks for a reply before it sleeps
    bool owned = false;         // the descriptors were opened by startBackEnd
    bool failed = false;        // set once the fatal path has begun
    std::string lastOtherLine;  // last line that was neither a result nor an event
    // Bytes read from the reply pipe and not yet handed out: replyBuffer[replyStart,
    // replyEnd) holds the start of the next line and every line after it, in arrival order.
    char replyBuffer[REPLY_BUFFER_SIZE];
    size_t replyStart = 0;
    size_t replyEnd = 0;
};

Connection& connection() {
    static Connection state;
    return state;
}

std::string& programNameStorage() {
    static std::string name;
    return name;
}

EventLineHandler eventHandler = nullptr;
FatalHandler fatalHandler = nullptr;

bool isOtherLine(const std::string& line) {
    return !line.empty() && !startsWith(line, "result:") && !startsWith(line, "event:");
}

// The back end's last words are kept to explain a fatal failure on one line of standard error;
// a longer line is cut (never inside a UTF-8 sequence) and says how long it was.
const size_t LAST_LINE_KEPT = 200;

void noteOtherLine(const std::string& line) {
    if (!isOtherLine(line))
        return;
    if (line.size() <= LAST_LINE_KEPT) {
        connection().lastOtherLine = line;
        return;
    }
    size_t cut = LAST_LINE_KEPT;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        cut--;
    connection().lastOtherLine =
        line.substr(0, cut) + "... (" + std::to_string(line.size()) + " bytes in all)";
}

// The same for every line of bytes read at the end.
void noteOtherLines(const std::string& bytes) {
    std::string line;
    for (char c : bytes) {
        if (c == '\n' || c == '\r') {
            noteOtherLine(line);
            line.clear();
        } else {
            line += c;
        }
    }
    noteOtherLine(line);
}

[[noreturn]] void fail(const std::string& what) {
    static bool exiting = false;
    if (exiting) {
        std::_Exit(1);  // a failure while exit handlers run after the first one
    }
    Connection& state = connection();
    std::string message = what;
    if (!state.lastOtherLine.empty()) {
        message += "; its last message was: " + state.lastOtherLine;
    }
    if (fatalHandler != nullptr) {
        fatalHandler(message);  // a test's handler may throw; the connection stays usable
    }
    // With failed set, requests made from here on (the exit handlers' flush of the console
    // streams) are dropped instead of failing again; so is whatever is held, which the dead
    // connection cannot take (before any read and any write the held requests were written).
    state.failed = true;
    dropHeldRequests();
    exiting = true;
    // Shown as the top-level handler shows a failure: on standard error and, where the
    // program's own console is hidden, in the system's message box, closed by the user.
    std::cerr << message << std::endl;
    showErrorBox(message, "Error!");
    std::exit(1);
}

// Where the back end's end shows (its reply pipe closed, a request refused, its exit awaited),
// before that is reported as a failure: a back end that ended because the session's reader has
// gone leaves the program to end as a line tool whose reader has gone, without a message and
// as ended by SIGPIPE.
void endIfReaderGone(int backEndStatus) {
    if (backEndStatus == BACK_END_READER_GONE)
        osEndAsByBrokenPipe();
}

// The exit status of the back end that startBackEnd started, once it has ended (it is ending
// when its pipes are found closed); -1 when there is none or it did not exit by itself.
int endedBackEndStatus() {
    Connection& state = connection();
    return state.owned ? osAwaitExit(state.pid, BACK_END_EXIT_WAIT_MS) : -1;
}

// Forgets the current connection, closing the descriptors that startBackEnd opened. What is
// held goes to it first, as it would at the end of the program.
void dropConnection() {
    Connection& state = connection();
    sayLastWords();
    dropHeldRequests();
    holdRequestsFor(-1);
    if (state.owned) {
        osClose(state.fromBackEnd);
        osClose(state.toBackEnd);
    }
    state = Connection();
}

std::vector<std::string> splitAtBlanks(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    for (char c : commandLine) {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

}  // namespace

int replyPollMicroseconds(int processors) {
    return processors >= POLLING_PROCESSORS ? REPLY_POLL_MICROSECONDS : 0;
}

void setProgramName(const std::string& name) {
    programNameStorage() = name;
}

const std::string& getProgramName() {
    return programNameStorage();
}

void startBackEnd() {
    OsPipe fromPYM = osCreatePipe("Can't create fromPYM");
    OsPipe toPYM;
    try {
        toPYM = osCreatePipe("Can't create toPYM");
    } catch (...) {
        osClose(fromPYM.readEnd);
        osClose(fromPYM.writeEnd);
        throw;
    }
    osIgnoreBrokenPipe();

    std::string commandLine = BACK_END_COMMAND + getProgramName();
    Connection& state = connection();
    dropConnection();
    state.fromBackEnd = fromPYM.readEnd;
    state.toBackEnd = toPYM.writeEnd;
    state.owned = true;
    state.pollMicroseconds = replyPollMicroseconds(osProcessorsAvailable());
    holdRequestsFor(state.toBackEnd);
    std::string failure;
    try {
        state.pid =
            osSpawnHandingOnConsole(splitAtBlanks(commandLine), toPYM.readEnd, fromPYM.writeEnd);
    } catch (const ErrorException& ex) {
        failure = ex.getMessage();
    }
    // Without these copies, the end of the back end is seen as the end of the reply pipe.
    osClose(toPYM.readEnd);
    osClose(fromPYM.writeEnd);
    if (state.pid < 0) {
        fail("Can't start the graphics back end \"" + commandLine + "\": " + failure + ". " +
             BACK_END_NEEDS);
    }
}

int backEndProcessId() {
    return connection().pid;
}

void connectBackEnd(int fromBackEndFd, int toBackEndFd) {
    osIgnoreBrokenPipe();
    Connection& state = connection();
    dropConnection();
    state.fromBackEnd = fromBackEndFd;
    state.toBackEnd = toBackEndFd;
    state.pollMicroseconds = replyPollMicroseconds(osProcessorsAvailable());
    holdRequestsFor(toBackEndFd);
}

void awaitBackEndEnd(int timeoutMs) {
    flushRequests();
    Connection& state = connection();
    if (!state.owned)
        return;
    osClose(state.toBackEnd);
    state.toBackEnd = -1;
    holdRequestsFor(-1);
    state.failed = true;  // nothing more is sent
    std::string last(state.replyBuffer + state.replyStart, state.replyBuffer + state.replyEnd);
    if (!osAwaitEnd(state.fromBackEnd, timeoutMs, &last))
        return;
    // A back end that ends with a failure status could not finish what it owed the session
    // (a piped session's text that cannot be written): the program must not end as if all
    // was well. Its last words say why.
    int status = osAwaitExit(state.pid, BACK_END_EXIT_WAIT_MS);
    endIfReaderGone(status);
    if (status > 0) {
        noteOtherLines(last);
        fail("The graphics back end ended with status " + std::to_string(status));
    }
}

void sendRequest(const std::string& text) {
    std::string line = text;
    sendRequestLine(line);
}

namespace {

// Writes the bytes to the back end; a failed write goes to the fatal handler.
void writeToBackEnd(const char* data, size_t size) {
    Connection& state = connection();
    try {
        osWriteAll(state.toBackEnd, data, size);
    } catch (const ErrorException& ex) {
        // The back end is most likely gone; whatever it wrote before going explains why.
        std::string pending(state.replyBuffer + state.replyStart,
                            state.replyBuffer + state.replyEnd);
        state.replyStart = state.replyEnd = 0;
        pending += osReadPending(state.fromBackEnd, LAST_WORDS_WAIT_MS);
        endIfReaderGone(endedBackEndStatus());
        noteOtherLines(pending);
        fail("Writing to the graphics back end failed: " + ex.getMessage());
    }
}

}  // namespace

void sendRequestLine(std::string& text) {
    Connection& state = connection();
    if (state.failed)
        return;
    if (state.toBackEnd < 0)
        fail("The graphics back end is not started (no request can be sent)");
    size_t size = text.size() + 1;
    if (!heldRoomFor(size))
        flushRequests();
    if (size > HELD_CAPACITY) {
        // A line longer than the whole buffer goes out on its own, after what was held.
        text += '\n';
        struct Restore {
            std::string& text;
            ~Restore() { text.pop_back(); }
        } restore{text};
        writeToBackEnd(text.data(), text.size());
        return;
    }
    holdRequestLine(text);
}

void flushRequests() {
    Connection& state = connection();
    if (!requestsHeld())
        return;
    if (state.failed || state.toBackEnd < 0) {
        dropHeldRequests();
        return;
    }
    writeHeldRequests(writeToBackEnd);
}

std::string readReplyLine() {
    Connection& state = connection();
    if (state.fromBackEnd < 0)
        fail("The graphics back end is not started (no reply can be read)");
    std::string line;
    while (true) {
        if (state.replyStart == state.replyEnd) {
            // The program is about to wait: the back end must have every request first.
            flushRequests();
            size_t got = 0;
            try {
                got = osReadSome(state.fromBackEnd, state.replyBuffer, REPLY_BUFFER_SIZE,
                                 state.pollMicroseconds);
            } catch (const ErrorException& ex) {
                noteOtherLine(line);
                fail("Reading from the graphics back end failed: " + ex.getMessage());
            }
            if (got == 0) {
                endIfReaderGone(endedBackEndStatus());
                noteOtherLine(line);
                fail("The graphics back end has ended (its reply pipe is closed)");
            }
            state.replyStart = 0;
            state.replyEnd = got;
        }
        const char* begin = state.replyBuffer + state.replyStart;
        const char* end = state.replyBuffer + state.replyEnd;
        const char* stop = begin;
        while (stop != end && *stop != '\n' && *stop != '\r')
            ++stop;
        line.append(begin, stop);
        if (stop != end) {
            // The line end is used up; what follows it stays for the next read.
            state.replyStart = static_cast<size_t>(stop + 1 - state.replyBuffer);
            return line;
        }
        state.replyStart = state.replyEnd;
    }
}

std::string awaitResult() {
    // A failed decoding is raised only once this wait's result line has been read: left in
    // the pipe, that line would be taken as the answer to the next waiting request.
    std::exception_ptr failure;
    while (true) {
        std::string line = readReplyLine();
        if (startsWith(line, "result:")) {
            if (failure)
                std::rethrow_exception(failure);
            return line.substr(7);
        }
        if (startsWith(line, "event:")) {
            if (eventHandler != nullptr) {
                try {
                    eventHandler(line.substr(6));
                } catch (const ErrorException&) {
                    if (!failure)
                        failure = std::current_exception();
                }
            }
        } else {
            noteOtherLine(line);
        }
    }
}

void awaitOk() {
    std::string result = awaitResult();
    if (result != "ok")
        error(result);
}

void setEventLineHandler(EventLineHandler handler) {
    eventHandler = handler;
}

void setFatalHandler(FatalHandler handler) {
    fatalHandler = handler;
}
