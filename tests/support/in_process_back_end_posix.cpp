// The in-process stand-ins' pipes and waits on POSIX: the thread polls the request pipe and a
// pipe of its own that wakes it to stop.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "tests/support/in_process_back_end.h"
#include "tests/support/test_helpers.h"

void InProcessBackEnd::makePipe(int& readEnd, int& writeEnd) {
    int fds[2];
    if (!test_helpers::openPipe(fds))
        throw std::runtime_error("in-process back end: no pipe");
    readEnd = fds[0];
    writeEnd = fds[1];
}

void InProcessBackEnd::closeFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

void InProcessBackEnd::prepareWorker() {
    makePipe(wakeRead, wakeWrite);
    // Without this, the worker's read loop would block on an empty pipe while holding the lock,
    // and a test waiting for that lock would hang with it.
    fcntl(toBackEndRead, F_SETFL, O_NONBLOCK);
}

// The byte is never read back, so the wake pipe stays readable and every later wait ends at once
// too.
void InProcessBackEnd::stopWorker() {
    test_helpers::writeAll(wakeWrite, "x");
}

bool InProcessBackEnd::awaitRequestBytes() {
    while (true) {
        // poll skips a negative descriptor, so once the back end's ends are closed only the wake
        // pipe can end the wait.
        struct pollfd fds[2] = {{toBackEndRead, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        // A stop request wins over request bytes that are waiting at the same time.
        return ready > 0 && !(fds[1].revents & POLLIN);
    }
}

long InProcessBackEnd::readRequestBytes(char* buffer, size_t size) {
    while (true) {
        ssize_t n = read(toBackEndRead, buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return 0;  // nothing more for now
        return n == 0 ? -1 : static_cast<long>(n);
    }
}

long InProcessBackEnd::unreadRequestBytes() {
    int pending = 0;
    if (toBackEndRead < 0 || ioctl(toBackEndRead, FIONREAD, &pending) != 0)
        return -1;
    return pending;
}
