#ifndef _WIN32

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "lib/error.h"
#include "os/os_process.h"

extern char** environ;

namespace {

std::string systemMessage(int code) {
    return strerror(code);
}

// Why the program could not be started: a program that is not there is said in those words.
std::string startFailure(const std::string& program, int code) {
    if (code == ENOENT && program.find('/') == std::string::npos)
        return "\"" + program + "\" was not found on the search path (PATH)";
    return systemMessage(code);
}

// Moves a descriptor to number 3 or above, keeping close-on-exec.
int moveAboveStandard(int fd) {
    if (fd > 2)
        return fd;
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
    result.readEnd = moveAboveStandard(fds[0]);
    result.writeEnd = moveAboveStandard(fds[1]);
    if (result.readEnd < 0 || result.writeEnd < 0) {
        osClose(result.readEnd);
        osClose(result.writeEnd);
        error(failureMessage);
    }
    return result;
}

namespace {

// The lowest number the temporary copies made for a spawn take, above every number the child
// is given on purpose.
const int SPARE_FD_BASE = 10;

struct Spawned {
    int pid = -1;
    int code = 0;
};

// Starts the child with the descriptor moves already added to actions.
Spawned spawnWith(const std::vector<std::string>& words, posix_spawn_file_actions_t& actions) {
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    // The program ignores SIGPIPE; the child starts with the default action again.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    Spawned result;
    result.code = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    result.pid = result.code == 0 ? pid : -1;
    return result;
}

}  // namespace

int osSpawn(const std::vector<std::string>& words, int stdinFd, int stdoutFd) {
    if (words.empty())
        error("empty command line");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies; the originals (3 or above) close at exec.
    posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 2);
    Spawned child = spawnWith(words, actions);
    posix_spawn_file_actions_destroy(&actions);
    if (child.pid < 0)
        error(startFailure(words[0], child.code));
    return child.pid;
}

int osSpawnHandingOnConsole(const std::vector<std::string>& words, int stdinFd, int stdoutFd) {
    if (words.empty())
        error("empty command line");
    // Every source is first copied above the numbers being filled, so that filling one never
    // overwrites another (the pipe ends themselves may well be 3, 4 or 5).
    std::vector<int> spares;
    auto spare = [&spares](int fd, int command) {
        int copy = fcntl(fd, command, SPARE_FD_BASE);
        if (copy >= 0)
            spares.push_back(copy);
        return copy;
    };
    int input = spare(0, F_DUPFD_CLOEXEC);
    int output = spare(1, F_DUPFD_CLOEXEC);
    int requests = spare(stdinFd, F_DUPFD_CLOEXEC);
    int replies = spare(stdoutFd, F_DUPFD_CLOEXEC);
    bool handOn = input >= 0 && output >= 0;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (requests < 0 || replies < 0) {
        handOn = false;
        requests = stdinFd;
        replies = stdoutFd;
    }
    if (handOn) {
        // Inherited descriptors at the numbers about to be filled move up, still inherited.
        for (int fd = 3; fd <= 5; fd++) {
            int flags = fcntl(fd, F_GETFD);
            if (flags >= 0 && (flags & FD_CLOEXEC) == 0)
                spare(fd, F_DUPFD);
        }
    }
    posix_spawn_file_actions_adddup2(&actions, requests, 0);
    posix_spawn_file_actions_adddup2(&actions, replies, 1);
    posix_spawn_file_actions_adddup2(&actions, replies, 2);
    if (handOn) {
        posix_spawn_file_actions_adddup2(&actions, input, 3);
        posix_spawn_file_actions_adddup2(&actions, output, 4);
        posix_spawn_file_actions_adddup2(&actions, requests, 5);
    }
    Spawned child = spawnWith(words, actions);
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : spares)
        close(fd);
    if (child.pid < 0)
        error(startFailure(words[0], child.code));
    return child.pid;
}

int osClosedStandardDescriptor() {
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
            return fd;
    }
    return -1;
}

void osClose(int fd) {
    if (fd >= 0)
        close(fd);
}

void osIgnoreBrokenPipe() {
    signal(SIGPIPE, SIG_IGN);
}

void osEndAsByBrokenPipe() {
    signal(SIGPIPE, SIG_DFL);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipeSignal, nullptr);
    raise(SIGPIPE);
    std::_Exit(1);  // not reached: the signal ends the process
}

void osWriteAll(int fd, const std::string& data) {
    osWriteAll(fd, data.data(), data.size());
}

void osWriteAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error(systemMessage(errno));
        }
        done += static_cast<size_t>(n);
    }
}

void osWriteAllQuietly(int fd, const char* data, size_t size) {
    int saved = errno;  // a signal handler leaves errno as it found it
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    errno = saved;
}

namespace {

const int ENDING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT};
// The functions to call, in the order given; written before the handlers can run.
const int MOST_LAST_WORDS = 4;
void (*volatile lastWordsBeforeSignal[MOST_LAST_WORDS])() = {};
volatile sig_atomic_t lastWordsCount = 0;

extern "C" void sayLastWordsAndEnd(int sig) {
    for (int i = 0; i < lastWordsCount; i++)
        lastWordsBeforeSignal[i]();
    // Held until this handler returns, then delivered with its default action.
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void osCallBeforeEndingSignals(void (*lastWords)()) {
    bool installed = lastWordsCount > 0;
    for (int i = 0; i < lastWordsCount; i++) {
        if (lastWordsBeforeSignal[i] == lastWords)
            return;
    }
    if (lastWordsCount < MOST_LAST_WORDS) {
        lastWordsBeforeSignal[lastWordsCount] = lastWords;
        lastWordsCount = lastWordsCount + 1;
    }
    if (installed)
        return;
    for (int sig : ENDING_SIGNALS) {
        struct sigaction previous;
        if (sigaction(sig, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = sayLastWordsAndEnd;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

namespace {

long long nanosecondsNow() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Looks whether fd has something to read (data, its end or a failure) until it has or the
// microseconds have passed, without sleeping. Each time, another thread that is ready to run on
// this processor goes first: the process that is to answer may be waiting for this one.
void pollUntilReadable(int fd, int microseconds) {
    long long end = nanosecondsNow() + microseconds * 1000LL;
    do {
        struct pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, 0);
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return;
        sched_yield();
    } while (nanosecondsNow() < end);
}

}  // namespace

size_t osReadSome(int fd, char* buffer, size_t size, int pollMicroseconds) {
    if (pollMicroseconds > 0)
        pollUntilReadable(fd, pollMicroseconds);
    while (true) {
        ssize_t n = read(fd, buffer, size);
        if (n >= 0)
            return static_cast<size_t>(n);
        if (errno != EINTR)
            error(systemMessage(errno));
    }
}

int osProcessorsAvailable() {
    // A machine with more processors than a set holds is asked with larger sets.
    for (int processors = 1024; processors <= (1 << 16); processors *= 2) {
        cpu_set_t* set = CPU_ALLOC(processors);
        if (set == nullptr)
            return 1;
        size_t size = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(size, set);
        int got = sched_getaffinity(0, size, set);
        int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
        int failure = errno;
        CPU_FREE(set);
        if (got == 0)
            return count > 0 ? count : 1;
        if (failure != EINVAL)
            return 1;
    }
    return 1;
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

namespace {

// Appends the bytes to kept, keeping only the last OS_AWAIT_KEPT of them.
void keepLast(std::string* kept, const char* data, size_t size) {
    if (kept == nullptr)
        return;
    kept->append(data, size);
    if (kept->size() > OS_AWAIT_KEPT)
        kept->erase(0, kept->size() - OS_AWAIT_KEPT);
}

long long millisecondsSince(const struct timespec& start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
}

}  // namespace

bool osAwaitEnd(int fd, int timeoutMs, std::string* kept) {
    if (fd < 0)
        return true;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (true) {
        long long elapsed = millisecondsSince(start);
        if (elapsed >= timeoutMs)
            return false;
        struct pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(timeoutMs - elapsed));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return true;  // nothing more can be read from it
        if (ready == 0)
            return false;
        char buffer[512];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        keepLast(kept, buffer, static_cast<size_t>(n));
    }
}

int osAwaitExit(int pid, int timeoutMs) {
    if (pid <= 0)
        return -1;
    // A descriptor that turns readable as the process ends, so that the wait wakes then
    // (Linux 5.3 on); without one it looks again every millisecond.
    int ended = -1;
#ifdef SYS_pidfd_open
    ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int result = -1;
    while (true) {
        int status = 0;
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == pid)
            result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        long long left = timeoutMs - millisecondsSince(start);
        if (got != 0 || left <= 0)
            break;
        if (ended >= 0) {
            struct pollfd p = {ended, POLLIN, 0};
            poll(&p, 1, static_cast<int>(left));
        } else {
            struct timespec pauseLength = {0, 1000000};  // 1 ms
            nanosleep(&pauseLength, nullptr);
        }
    }
    osClose(ended);
    return result;
}

#endif  // _WIN32
