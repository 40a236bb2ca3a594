/*
 * Links the program's transport to a scripted engine inside the test process through two pipes,
 * one for requests and one for replies. A worker thread reads request bytes, cuts them into lines,
 * hands each to the engine and writes back what it answers. The lock guards the engine's records,
 * the received bytes and the closed flag, so a look from the test first waits for an empty request
 * pipe and then copies under the lock. The pipes must exist before the transport is connected, and
 * the worker starts last.
 */
#include "tests/support/in_process_back_end.h"

#include <string>

#include "platform/event_decoding.h"
#include "platform/platform.h"
#include "platform/transport.h"
#include "tests/support/test_helpers.h"

using test_helpers::writeAll;

namespace {

// A guard against a stand-in that never reads what was sent (a hang), not a measure.
const double DRAIN_SECONDS = 60;

void throwFailure(const std::string& message) {
    throw BackEndFailure(message);
}

// A number as a reply writes it: no trailing zeros, no point for a whole number.
std::string replyNumber(double value) {
    std::string text = std::to_string(value);
    // std::to_string gives six decimals: 12.5 arrives as "12.500000" and leaves as "12.5", while 3
    // becomes "3." here and loses its point below.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

}  // namespace

InProcessBackEnd::InProcessBackEnd(BackEndScript script) : engine(std::move(script)) {
    makePipe(fromBackEndRead, fromBackEndWrite);
    makePipe(toBackEndRead, toBackEndWrite);
    prepareWorker();
    connectBackEnd(fromBackEndRead, toBackEndWrite);
    // Events are decoded as the program's start has them decoded.
    installEventDecoder();
    setFatalHandler(throwFailure);
    writeAll(fromBackEndWrite, engine.start());
    // A script may end the back end in its opening step; the worker started next then finds
    // backEndClosed set and handles nothing.
    if (engine.isDead())
        closeBackEndEnds();
    worker = std::thread(&InProcessBackEnd::run, this);
}

InProcessBackEnd::~InProcessBackEnd() {
    connectBackEnd(-1, -1);
    setFatalHandler(nullptr);
    // Closing the program's ends first unblocks a worker stuck writing a reply nobody reads.
    closeFd(fromBackEndRead);
    closeFd(toBackEndWrite);
    stopWorker();
    if (worker.joinable())
        worker.join();
    // Must follow the join, because the worker writes to fromBackEndWrite without holding the
    // lock.
    closeBackEndEnds();
    closeFd(wakeRead);
    closeFd(wakeWrite);
}

void InProcessBackEnd::closeBackEndEnds() {
    std::lock_guard<std::mutex> guard(lock);
    backEndClosed = true;
    closeFd(fromBackEndWrite);
    closeFd(toBackEndRead);
}

void InProcessBackEnd::run() {
    std::string partial;
    while (awaitRequestBytes()) {
        std::string out;
        bool ended = false;
        {
            // Reading and handling under the lock: once the pipe is empty while the lock is
            // held, every line sent so far has been recorded.
            std::lock_guard<std::mutex> guard(lock);
            if (backEndClosed)
                return;
            char buffer[4096];
            while (!engine.isDead()) {
                long n = readRequestBytes(buffer, sizeof buffer);
                if (n < 0)
                    ended = true;
                if (n <= 0)
                    break;
                received.append(buffer, static_cast<size_t>(n));
                // Once a line kills the engine, the rest of the buffer stays in received but is
                // not handled.
                for (long i = 0; i < n && !engine.isDead(); i++) {
                    if (buffer[i] == '\n') {
                        out += engine.handle(partial);
                        partial.clear();
                    } else {
                        // A line may be split over two reads, so partial outlives each pass of the
                        // outer loop.
                        partial += buffer[i];
                    }
                }
            }
        }
        // Written after the lock is released: a full reply pipe can block here, and the test needs
        // the lock to look at requests meanwhile.
        writeAll(fromBackEndWrite, out);
        if (engine.isDead()) {
            closeBackEndEnds();
            return;
        }
        if (ended)
            return;
    }
}

// What the program holds back until it waits is what the test waits for here, so it goes out
// first (unless the back end is dead: then nothing more can reach it).
void InProcessBackEnd::waitUntilDrained() {
    bool alive;
    {
        std::lock_guard<std::mutex> guard(lock);
        alive = !backEndClosed;
    }
    // The lock is free again by now, since a flush that fills the pipe needs the worker, which
    // takes that lock to empty it.
    if (alive)
        flushRequests();
    waitUntilPipeDrained();
}

void InProcessBackEnd::waitUntilPipeDrained() {
    test_helpers::waitUntil(
        [this] {
            std::lock_guard<std::mutex> guard(lock);
            // A count of -1 also ends the wait, and so does a closed back end, whose unread bytes
            // will stay unread.
            return backEndClosed || unreadRequestBytes() <= 0;
        },
        DRAIN_SECONDS, 1);
}

std::vector<std::string> InProcessBackEnd::requests() {
    waitUntilDrained();
    std::lock_guard<std::mutex> guard(lock);
    const std::vector<std::string>& all = engine.requests();
    // With taken at 2 and five lines recorded, this returns the last three.
    return std::vector<std::string>(all.begin() + static_cast<long>(taken), all.end());
}

std::vector<std::string> InProcessBackEnd::arrivedRequests() {
    waitUntilPipeDrained();
    std::lock_guard<std::mutex> guard(lock);
    return engine.requests();
}

std::vector<std::string> InProcessBackEnd::takeRequests() {
    std::vector<std::string> lines = requests();
    std::lock_guard<std::mutex> guard(lock);
    // Only the count moves, so arrivedRequests still returns the full list.
    taken = engine.requests().size();
    return lines;
}

std::string InProcessBackEnd::sentBytes() {
    waitUntilDrained();
    std::lock_guard<std::mutex> guard(lock);
    return received;
}

std::string InProcessBackEnd::transcript() {
    waitUntilDrained();
    std::lock_guard<std::mutex> guard(lock);
    return engine.transcript();
}

void InProcessBackEnd::kill() {
    stopWorker();
    if (worker.joinable())
        worker.join();
    closeBackEndEnds();
}

void InProcessBackEnd::injectReply(const std::string& bytes) {
    std::lock_guard<std::mutex> guard(lock);
    // Once the back end is closed, the bytes are dropped silently.
    if (!backEndClosed)
        writeAll(fromBackEndWrite, bytes);
}

SilentBackEnd::SilentBackEnd()
    : InProcessBackEnd(BackEndScript().on("start", {ScriptStep::HOLD, ""})) {}

void SilentBackEnd::replyLabelMetrics(double width, double height, double ascent, double descent) {
    reply("result:GDimension(" + replyNumber(width) + ", " + replyNumber(height) + ")");
    reply("result:" + replyNumber(ascent));
    reply("result:" + replyNumber(descent));
}

void SilentBackEnd::replyNewLabel(double width, double height, double ascent, double descent) {
    replyLabelMetrics(width, height, ascent, descent);
    replyLabelMetrics(width, height, ascent, descent);
}

std::string SilentBackEnd::id(const void* object) {
    return "\"" + idText(object) + "\"";
}

// Each search restarts at the line's beginning, so a name must be neither empty nor part of its
// own id, or the loop would not end. A name that begins another, as "@R" begins "@R2", must come
// after it in ids.
std::vector<std::string> SilentBackEnd::withIds(
    std::vector<std::string> lines,
    std::initializer_list<std::pair<std::string, const void*>> ids) {
    for (std::string& line : lines) {
        for (const auto& [name, object] : ids) {
            std::string::size_type at;
            while ((at = line.find(name)) != std::string::npos)
                line.replace(at, name.size(), id(object));
        }
    }
    return lines;
}

std::string SilentBackEnd::firstId(const std::string& line) {
    std::string::size_type open = line.find('"');
    if (open == std::string::npos)
        return "";
    std::string::size_type close = line.find('"', open + 1);
    // In f("ab") the quotes stand at 2 and 5, so four characters are returned.
    return close == std::string::npos ? "" : line.substr(open, close - open + 1);
}
