/*
 * Starts a child program with its standard streams on two pipes and lets a test exchange lines
 * with it. A reader thread moves what the child writes into one growing string, while the test's
 * thread takes lines from that string by advancing an index, so the full output stays available.
 * The lock guards the string, the index and the end-of-output flag; the process id, exit status
 * and input descriptor are used without it, by the test's thread alone.
 */
#include "tests/support/child_process.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "tests/support/test_helpers.h"

namespace {

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void leaveTheTestsTerminal() {
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    // A process just forked leads no process group, which setsid requires in order to succeed.
    setsid();
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, Options options) {
    int in[2];
    int out[2];
    if (pipe(in) != 0)
        throw std::runtime_error(std::string("pipe: ") + strerror(errno));
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        throw std::runtime_error(std::string("pipe: ") + strerror(errno));
    }
    // A child that stops reading must fail the test's write, not end the test process.
    signal(SIGPIPE, SIG_IGN);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        leaveTheTestsTerminal();
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        // The child must not keep the write end of its own input, or it would never see that input
        // end.
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        if (!options.folder.empty() && chdir(options.folder.c_str()) != 0)
            _exit(126);
        if (options.javaOptions.empty())
            unsetenv("JDK_JAVA_OPTIONS");
        else
            setenv("JDK_JAVA_OPTIONS", options.javaOptions.c_str(), 1);
        for (const auto& [name, value] : options.env)
            setenv(name.c_str(), value.c_str(), 1);
        execvp(args[0], args.data());
        // A failure after the fork does not reach the constructor's caller as an exception: it
        // shows as exit status 127 here, or 126 for the folder.
        _exit(127);
    }
    close(in[0]);
    // With this copy left open, the reader thread would never meet the end of the output.
    close(out[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        throw std::runtime_error(std::string("fork: ") + strerror(errno));
    }
    toChild = in[1];
    fromChild = out[0];
    reader = std::thread([this] { collect(); });
}

ChildProcess::~ChildProcess() {
    closeInput();
    if (!ended) {
        // Asked first, so that a server can clean up after itself; then forced.
        kill(pid, SIGTERM);
        if (waitExit(3000) < 0)
            reap(true);
    }
    // The reader is joined before its descriptor is closed, so it never reads from a closed or
    // reused number.
    if (reader.joinable())
        reader.join();
    close(fromChild);
}

void ChildProcess::collect() {
    char chunk[65536];
    while (true) {
        ssize_t n = read(fromChild, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // Taken only after the read, so a silent child does not keep the test out of the received
        // text.
        std::lock_guard<std::mutex> guard(lock);
        if (n <= 0) {
            outputEnded = true;
            grown.notify_all();
            return;
        }
        received.append(chunk, static_cast<size_t>(n));
        grown.notify_all();
    }
}

bool ChildProcess::send(const std::string& line) {
    return sendBytes(line + "\n");
}

bool ChildProcess::sendBytes(const std::string& bytes) {
    return toChild >= 0 && test_helpers::writeAll(toChild, bytes);
}

void ChildProcess::closeInput() {
    if (toChild >= 0) {
        close(toChild);
        toChild = -1;
    }
}

bool ChildProcess::readLine(std::string& line, int timeoutMs) {
    std::unique_lock<std::mutex> guard(lock);
    auto whole = [&] { return received.find('\n', readUpTo) != std::string::npos; };
    // An unfinished last line is not returned: for "a\r\nb" the first call gives "a" and sets the
    // index to 3, the next gives false, and "b" is seen only through output().
    grown.wait_for(guard, std::chrono::milliseconds(std::max(0, timeoutMs)),
                   [&] { return whole() || outputEnded; });
    size_t end = received.find('\n', readUpTo);
    if (end == std::string::npos)
        return false;
    line = received.substr(readUpTo, end - readUpTo);
    readUpTo = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

std::string ChildProcess::awaitResult(int timeoutMs, std::vector<std::string>* events) {
    // One deadline covers all the lines, so a stream of events cannot prolong the wait.
    long long deadline = nowMs() + timeoutMs;
    std::string line;
    while (readLine(line, static_cast<int>(std::max(0LL, deadline - nowMs())))) {
        if (line.rfind("result:", 0) == 0)
            return line.substr(7);
        if (line.rfind("event:", 0) == 0 && events != nullptr)
            events->push_back(line.substr(6));
    }
    return "<no result>";
}

std::string ChildProcess::output() {
    std::lock_guard<std::mutex> guard(lock);
    return received;
}

bool ChildProcess::waitUntilInputRead(int timeoutMs) {
    // The bytes still waiting in the pipe, which the system counts for either end.
    bool usable = true;
    bool read = test_helpers::waitUntil(
        [&] {
            int unread = 0;
            usable = toChild >= 0 && ioctl(toChild, FIONREAD, &unread) == 0;
            // An unusable pipe ends the wait at once, and the result is then false.
            return !usable || unread == 0;
        },
        timeoutMs / 1000.0);
    return read && usable;
}

bool ChildProcess::reap(bool block) {
    // A process can be collected only once, so the first result is kept.
    if (ended)
        return true;
    int raw = 0;
    pid_t got = waitpid(pid, &raw, block ? 0 : WNOHANG);
    if (got != pid)
        return false;
    ended = true;
    // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

bool ChildProcess::running() {
    return !reap(false);
}

int ChildProcess::waitExit(int timeoutMs) {
    if (!test_helpers::waitUntil([&] { return reap(false); }, timeoutMs / 1000.0, 10)) {
        kill(pid, SIGKILL);
        reap(true);
        return -1;
    }
    return status;
}
