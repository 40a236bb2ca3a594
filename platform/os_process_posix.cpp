#ifndef _WIN32

#include "platform/os_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <unistd.h>

#include "lib/error.h"

extern char** environ;

namespace {

std::string systemMessage(int code) {
    return strerror(code);
}

// Moves a descriptor to number 3 or above, keeping close-on-exec.
int moveAboveStandard(int fd) {
    if (fd > 2)
        return fd;
    // The original is closed even when the copy fails, so the caller has nothing left to release
    // but the returned number. close() may change errno, hence the saved value.
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int saved = errno;
    close(fd);
    errno = saved;
    return moved;
}

}  // namespace

OsPipe osCreatePipe(const std::string& failureMessage) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        error(failureMessage);
    OsPipe result;
    // With descriptor 0 closed in the program, pipe2 may return 0 and 3; the read end then moves
    // to 4, the lowest free number from 3 up.
    result.readEnd = moveAboveStandard(fds[0]);
    result.writeEnd = moveAboveStandard(fds[1]);
    // One end may have failed while the other is open; osClose skips the -1 and releases the
    // other.
    if (result.readEnd < 0 || result.writeEnd < 0) {
        osClose(result.readEnd);
        osClose(result.writeEnd);
        error(failureMessage);
    }
    return result;
}

int osSpawn(const std::vector<std::string>& words, int stdinFd, int stdoutFd) {
    if (words.empty())
        error("empty command line");
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies; the originals (3 or above) close at exec.
    posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 2);

    // The program ignores SIGPIPE; the child starts with the default action again.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int code = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (code != 0)
        error(systemMessage(code));
    return pid;
}

void osClose(int fd) {
    if (fd >= 0)
        close(fd);
}

void osIgnoreBrokenPipe() {
    signal(SIGPIPE, SIG_IGN);
}

void osWriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error(systemMessage(errno));
        }
        done += static_cast<size_t>(n);
    }
}

// Returns after the first read that succeeds and does not try to fill the buffer. size must be at
// least 1, because a read of no bytes also gives 0 and would look like the end of the pipe.
size_t osReadSome(int fd, char* buffer, size_t size) {
    while (true) {
        ssize_t n = read(fd, buffer, size);
        if (n >= 0)
            return static_cast<size_t>(n);
        if (errno != EINTR)
            error(systemMessage(errno));
    }
}

std::string osReadPending(int fd, int waitMs) {
    std::string collected;
    if (fd < 0)
        return collected;
    while (true) {
        struct pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return collected;
        char buffer[512];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return collected;
        collected.append(buffer, static_cast<size_t>(n));
    }
}

#endif  // _WIN32
