#include "tests/support/in_process_back_end.h"

#include <errno.h>
#include <fcntl.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <chrono>

#include "platform/transport.h"
#include "tests/support/test_helpers.h"

using test_helpers::writeAll;

namespace {

void throwFailure(const std::string& message) {
    throw BackEndFailure(message);
}

#ifdef _WIN32
// An anonymous pipe whose ends are C runtime descriptors over the pipe's handles, as the
// program's own pipes are; neither end is inherited by a child.
void makePipe(int& readEnd, int& writeEnd) {
    HANDLE readHandle = nullptr;
    HANDLE writeHandle = nullptr;
    // As large as a POSIX pipe, so that replies nobody reads yet fit as they do there.
    if (!CreatePipe(&readHandle, &writeHandle, nullptr, 65536))
        throw std::runtime_error("in-process back end: no pipe");
    readEnd = _open_osfhandle(reinterpret_cast<intptr_t>(readHandle), _O_BINARY);
    writeEnd = _open_osfhandle(reinterpret_cast<intptr_t>(writeHandle), _O_BINARY);
    if (readEnd < 0 || writeEnd < 0)
        throw std::runtime_error("in-process back end: no descriptor for a pipe");
}

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The bytes waiting in the pipe; -1 once its writer has gone (or the pipe is unusable).
long pendingBytes(int fd) {
    DWORD available = 0;
    if (!PeekNamedPipe(handleOf(fd), nullptr, 0, nullptr, &available, nullptr))
        return -1;
    return static_cast<long>(available);
}

void closeFd(int& fd) {
    if (fd >= 0)
        _close(fd);
    fd = -1;
}
#else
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
#endif

}  // namespace

InProcessBackEnd::InProcessBackEnd(BackEndScript script) : engine(std::move(script)) {
    makePipe(fromBackEndRead, fromBackEndWrite);
    makePipe(toBackEndRead, toBackEndWrite);
#ifndef _WIN32
    makePipe(wakeRead, wakeWrite);
    fcntl(toBackEndRead, F_SETFL, O_NONBLOCK);
#endif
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
    stopWorker();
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

#ifdef _WIN32
void InProcessBackEnd::stopWorker() {
    stopping = true;
}

// Anonymous pipes cannot be waited on together with anything else, so the thread asks what
// is in the request pipe every millisecond and takes exactly that much, which never blocks.
void InProcessBackEnd::run() {
    std::string partial;
    while (!stopping) {
        std::string out;
        bool ended = false;
        bool handled = false;
        {
            // Reading and handling under the lock: once the pipe is empty while the lock is
            // held, every line sent so far has been recorded.
            std::lock_guard<std::mutex> guard(lock);
            if (backEndClosed)
                return;
            char buffer[4096];
            while (!engine.isDead()) {
                long pending = pendingBytes(toBackEndRead);
                if (pending < 0) {
                    ended = true;
                    break;
                }
                if (pending == 0)
                    break;
                DWORD wanted = pending < static_cast<long>(sizeof buffer)
                                   ? static_cast<DWORD>(pending)
                                   : static_cast<DWORD>(sizeof buffer);
                DWORD got = 0;
                if (!ReadFile(handleOf(toBackEndRead), buffer, wanted, &got, nullptr) ||
                    got == 0) {
                    ended = true;
                    break;
                }
                handled = true;
                for (DWORD i = 0; i < got && !engine.isDead(); i++) {
                    if (buffer[i] == '\n') {
                        out += engine.handle(partial);
                        partial.clear();
                    } else {
                        partial += buffer[i];
                    }
                }
            }
        }
        writeAll(fromBackEndWrite, out);
        if (engine.isDead()) {
            closeBackEndEnds();
            return;
        }
        if (ended)
            return;
        if (!handled)
            Sleep(1);
    }
}

void InProcessBackEnd::waitUntilDrained() {
    while (true) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (backEndClosed || pendingBytes(toBackEndRead) <= 0)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
#else
void InProcessBackEnd::stopWorker() {
    writeAll(wakeWrite, "x");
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
#endif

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
    stopWorker();
    if (worker.joinable())
        worker.join();
    closeBackEndEnds();
}

void InProcessBackEnd::injectReply(const std::string& bytes) {
    std::lock_guard<std::mutex> guard(lock);
    if (!backEndClosed)
        writeAll(fromBackEndWrite, bytes);
}
