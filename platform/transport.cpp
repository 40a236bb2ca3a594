#include "platform/transport.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <vector>

#include "lib/error.h"
#include "lib/string_utils.h"
#include "lib/token_scanner.h"
#include "platform/os_process.h"

namespace {

const char* const BACK_END_COMMAND = "java -jar pym.jar ";

// How long a failed write waits for the back end's last words before reporting.
const int LAST_WORDS_WAIT_MS = 200;

struct Connection {
    int fromBackEnd = -1;  // read end of fromPYM
    int toBackEnd = -1;    // write end of toPYM
    int pid = -1;
    bool owned = false;         // the descriptors were opened by startBackEnd
    bool failed = false;        // set once the fatal path has begun
    std::string lastOtherLine;  // last line that was neither a result nor an event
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

[[noreturn]] void fail(const std::string& what) {
    static bool exiting = false;
    if (exiting) {
        _exit(1);  // a failure while exit handlers run after the first one
    }
    Connection& state = connection();
    std::string message = what;
    if (!state.lastOtherLine.empty()) {
        message += "; its last message was: " + state.lastOtherLine;
    }
    if (fatalHandler != nullptr) {
        fatalHandler(message);  // a test's handler may throw; the connection stays usable
    }
    std::cerr << message << std::endl;
    // Exit handlers may still flush the console streams; with failed set, further requests
    // are dropped instead of failing again.
    state.failed = true;
    exiting = true;
    std::exit(1);
}

// Forgets the current connection, closing the descriptors that startBackEnd opened.
void dropConnection() {
    Connection& state = connection();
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
    std::string failure;
    try {
        state.pid = osSpawn(splitAtBlanks(commandLine), toPYM.readEnd, fromPYM.writeEnd);
    } catch (const ErrorException& ex) {
        failure = ex.getMessage();
    }
    // Without these copies, the end of the back end is seen as the end of the reply pipe.
    osClose(toPYM.readEnd);
    osClose(fromPYM.writeEnd);
    if (state.pid < 0) {
        fail("Can't start the graphics back end \"" + commandLine + "\": " + failure);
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
}

void sendRequest(const std::string& text) {
    Connection& state = connection();
    if (state.failed)
        return;
    if (state.toBackEnd < 0)
        fail("The graphics back end is not started (no request can be sent)");
    try {
        osWriteAll(state.toBackEnd, text + "\n");
    } catch (const ErrorException& ex) {
        // The back end is most likely gone; whatever it wrote before going explains why.
        std::string pending = osReadPending(state.fromBackEnd, LAST_WORDS_WAIT_MS);
        std::string line;
        for (char c : pending) {
            if (c == '\n' || c == '\r') {
                noteOtherLine(line);
                line.clear();
            } else {
                line += c;
            }
        }
        noteOtherLine(line);
        fail("Writing to the graphics back end failed: " + ex.getMessage());
    }
}

std::string readReplyLine() {
    Connection& state = connection();
    if (state.fromBackEnd < 0)
        fail("The graphics back end is not started (no reply can be read)");
    std::string line;
    while (true) {
        char c;
        bool got = false;
        try {
            got = osReadByte(state.fromBackEnd, c);
        } catch (const ErrorException& ex) {
            noteOtherLine(line);
            fail("Reading from the graphics back end failed: " + ex.getMessage());
        }
        if (!got) {
            noteOtherLine(line);
            fail("The graphics back end has ended (its reply pipe is closed)");
        }
        if (c == '\n' || c == '\r')
            return line;
        line += c;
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

GDimension parseDimension(const std::string& text) {
    TokenScanner scanner(text);
    scanner.numberMode();
    scanner.skipSpaces();
    scanner.expectToken("GDimension");
    scanner.expectToken("(");
    double width = scanSignedReal(scanner);
    scanner.expectToken(",");
    double height = scanSignedReal(scanner);
    scanner.expectToken(")");
    return GDimension(width, height);
}

double scanSignedReal(TokenScanner& scanner) {
    std::string token = scanner.readToken();
    if (token == "-")
        token += scanner.readToken();
    return stringToReal(token);
}

int scanSignedInteger(TokenScanner& scanner) {
    std::string token = scanner.readToken();
    if (token == "-")
        token += scanner.readToken();
    return stringToInteger(token);
}

void setEventLineHandler(EventLineHandler handler) {
    eventHandler = handler;
}

void setFatalHandler(FatalHandler handler) {
    fatalHandler = handler;
}

HashMap<std::string, GWindow*>& windowTable() {
    static HashMap<std::string, GWindow*> table;
    return table;
}

HashMap<std::string, GTimer*>& timerTable() {
    static HashMap<std::string, GTimer*> table;
    return table;
}

HashMap<std::string, GObject*>& sourceTable() {
    static HashMap<std::string, GObject*> table;
    return table;
}
