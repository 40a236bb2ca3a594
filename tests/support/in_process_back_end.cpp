#include "tests/support/in_process_back_end.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>

#include "platform/transport.h"
#include "tests/support/test_helpers.h"

using test_helpers::writeAll;

namespace {

void throwFailure(const std::string& message) {
    throw BackEndFailure(message);
}

void makePipe(int& readEnd, int& writeEnd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("in-process back end: no pipe");
    readEnd = fds[0];
    writeEnd = fds[1];
}

void closeFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

}  // namespace

InProcessBackEnd::InProcessBackEnd(BackEndScript script) : engine(std::move(script)) {
    makePipe(fromBackEndRead, fromBackEndWrite);
    makePipe(toBackEndRead, toBackEndWrite);
    makePipe(wakeRead, wakeWrite);
    fcntl(toBackEndRead, F_SETFL, O_NONBLOCK);
    connectBackEnd(fromBackEndRead, toBackEndWrite);
    setFatalHandler(throwFailure);
    writeAll(fromBackEndWrite, engine.start());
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
    writeAll(wakeWrite, "x");
    if (worker.joinable())
        worker.join();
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
    while (true) {
        struct pollfd fds[2] = {{toBackEndRead, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        {
            std::lock_guard<std::mutex> guard(lock);
            if (backEndClosed)
                return;
        }
        int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[1].revents & POLLIN))
            return;

        std::string out;
        bool ended = false;
        {
            // Reading and handling under the lock: once the pipe is empty while the lock is
            // held, every line sent so far has been recorded.
            std::lock_guard<std::mutex> guard(lock);
            char buffer[4096];
            while (true) {
                ssize_t n = read(toBackEndRead, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    break;  // nothing more for now
                if (n == 0) {
                    ended = true;
                    break;
                }
                for (ssize_t i = 0; i < n && !engine.isDead(); i++) {
                    if (buffer[i] == '\n') {
                        out += engine.handle(partial);
                        partial.clear();
                    } else {
                        partial += buffer[i];
                    }
                }
                if (engine.isDead())
                    break;
            }
        }
        writeAll(fromBackEndWrite, out);
        if (engine.isDead()) {
            closeBackEndEnds();
            return;
        }
        if (ended)
            return;
    }
}

void InProcessBackEnd::waitUntilDrained() {
    while (true) {
        {
            std::lock_guard<std::mutex> guard(lock);
            int pending = 0;
            if (backEndClosed || ioctl(toBackEndRead, FIONREAD, &pending) != 0 || pending == 0) {
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::vector<std::string> InProcessBackEnd::requests() {
    waitUntilDrained();
    std::lock_guard<std::mutex> guard(lock);
    const std::vector<std::string>& all = engine.requests();
    return std::vector<std::string>(all.begin() + static_cast<long>(taken), all.end());
}

std::vector<std::string> InProcessBackEnd::takeRequests() {
    std::vector<std::string> lines = requests();
    std::lock_guard<std::mutex> guard(lock);
    taken = engine.requests().size();
    return lines;
}

std::string InProcessBackEnd::transcript() {
    waitUntilDrained();
    std::lock_guard<std::mutex> guard(lock);
    return engine.transcript();
}

void InProcessBackEnd::kill() {
    writeAll(wakeWrite, "x");
    if (worker.joinable())
        worker.join();
    closeBackEndEnds();
}

void InProcessBackEnd::injectReply(const std::string& bytes) {
    std::lock_guard<std::mutex> guard(lock);
    if (!backEndClosed)
        writeAll(fromBackEndWrite, bytes);
}
