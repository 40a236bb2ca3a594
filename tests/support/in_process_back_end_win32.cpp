// The in-process stand-ins' pipes and waits on Windows: anonymous pipes cannot be waited on
// together with anything else, so the thread asks what is in the request pipe every millisecond
// and takes exactly that much, which never blocks.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "tests/support/in_process_back_end.h"

namespace {

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The bytes waiting in the pipe; -1 once its writer has gone (or the pipe is unusable).
long pendingBytes(int fd) {
    DWORD available = 0;
    if (fd < 0 || !PeekNamedPipe(handleOf(fd), nullptr, 0, nullptr, &available, nullptr))
        return -1;
    return static_cast<long>(available);
}

}  // namespace

// An anonymous pipe whose ends are C runtime descriptors over the pipe's handles, as the
// program's own pipes are; neither end is inherited by a child.
void InProcessBackEnd::makePipe(int& readEnd, int& writeEnd) {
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

void InProcessBackEnd::closeFd(int& fd) {
    if (fd >= 0)
        _close(fd);
    fd = -1;
}

void InProcessBackEnd::prepareWorker() {}

void InProcessBackEnd::stopWorker() {
    std::lock_guard<std::mutex> guard(lock);
    stopping = true;
}

bool InProcessBackEnd::awaitRequestBytes() {
    while (true) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (stopping || backEndClosed)
                return false;
            if (pendingBytes(toBackEndRead) != 0)
                return true;
        }
        Sleep(1);
    }
}

long InProcessBackEnd::readRequestBytes(char* buffer, size_t size) {
    long pending = pendingBytes(toBackEndRead);
    if (pending <= 0)
        return pending;
    DWORD wanted = pending < static_cast<long>(size) ? static_cast<DWORD>(pending)
                                                     : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(handleOf(toBackEndRead), buffer, wanted, &got, nullptr) || got == 0)
        return -1;
    return static_cast<long>(got);
}

long InProcessBackEnd::unreadRequestBytes() {
    return pendingBytes(toBackEndRead);
}
