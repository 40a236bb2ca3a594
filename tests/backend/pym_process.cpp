/*
 * Runs a child process over two pipes for the tests and adds small file helpers. The constructor
 * forks and executes the program, send feeds its input, and its output gathers in buffer, from
 * which readLine cuts lines and awaitResult picks out the result. waitExit reaps the child and
 * sets ended, which keeps the destructor from signalling a process id that is no longer the
 * child's.
 */
#include "tests/backend/pym_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Read from the steady clock, so a change of the system time cannot stretch or cut short a
// deadline.
long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PymProcess::PymProcess(const std::vector<std::string>& argv, const std::string& javaOptions,
                       const std::string& dir, bool noInput) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        ADD_FAILURE() << "pipe: " << strerror(errno);
        return;
    }
    // Without this, writing to a child that has ended would kill the test process; now write fails
    // and send stops. The setting covers the whole process and passes through exec to the child.
    signal(SIGPIPE, SIG_IGN);
    pid = fork();
    if (pid == 0) {
        int nothing = noInput ? open("/dev/null", O_RDONLY) : -1;
        dup2(noInput ? nothing : in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        // The child must drop its copy of in[1] above all: while it held that write end, its own
        // input would never reach end of file after closeInput.
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        if (!dir.empty() && chdir(dir.c_str()) != 0) {
            // A failure after the fork can only be told by exit status: 126 for the folder, 127
            // for the program. _exit skips the exit handlers and stream buffers copied from the
            // test process.
            _exit(126);
        }
        if (!javaOptions.empty()) {
            setenv("JDK_JAVA_OPTIONS", javaOptions.c_str(), 1);
        } else {
            unsetenv("JDK_JAVA_OPTIONS");
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // If the parent kept out[1] open, reading would not report end of output once the child is
    // gone.
    close(in[0]);
    close(out[1]);
    toChild = in[1];
    fromChild = out[0];
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << strerror(errno);
    }
}

PymProcess::~PymProcess() {
    closeInput();
    if (pid > 0 && !ended) {
        // Asked first, so that a server can clean up after itself; then forced.
        kill(pid, SIGTERM);
        if (waitExit(3000) < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    if (fromChild >= 0) {
        close(fromChild);
    }
}

void PymProcess::send(const std::string& line) {
    std::string text = line + "\n";
    size_t done = 0;
    // A pipe may accept only part of the text, so the rest is offered again. After closeInput the
    // line is silently dropped.
    while (toChild >= 0 && done < text.size()) {
        ssize_t n = write(toChild, text.data() + done, text.size() - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
}

void PymProcess::closeInput() {
    if (toChild >= 0) {
        close(toChild);
        toChild = -1;
    }
}

bool PymProcess::readLine(std::string& line, int timeoutMs) {
    long long deadline = nowMs() + timeoutMs;
    while (true) {
        // The buffer is searched before the clock, so a line already received is returned even
        // with a timeout of 0. One read may bring several lines: "a\r\nb\n" gives "a" now and "b"
        // on the next call.
        size_t nl = buffer.find('\n');
        if (nl != std::string::npos) {
            line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return true;
        }
        long long left = deadline - nowMs();
        if (left <= 0 || fromChild < 0) {
            return false;
        }
        pollfd p{fromChild, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left));
        if (r <= 0) {
            continue;
        }
        char chunk[4096];
        ssize_t n = read(fromChild, chunk, sizeof chunk);
        if (n <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

std::string PymProcess::awaitResult(int timeoutMs, std::vector<std::string>* events) {
    long long deadline = nowMs() + timeoutMs;
    std::string line;
    // All lines share one deadline, so a chatty child cannot extend the wait.
    while (readLine(line, static_cast<int>(std::max(0LL, deadline - nowMs())))) {
        if (line.rfind("result:", 0) == 0) {
            return line.substr(7);
        }
        if (line.rfind("event:", 0) == 0 && events != nullptr) {
            events->push_back(line.substr(6));
        }
    }
    return "<no result>";
}

int PymProcess::waitExit(int timeoutMs) {
    if (pid <= 0) {
        return -1;
    }
    long long deadline = nowMs() + timeoutMs;
    while (true) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            ended = true;
            // A signal is reported as a shell does: SIGKILL, number 9, gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (nowMs() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            ended = true;
            return -1;
        }
        usleep(10000);
    }
}

std::string pymJar() {
    return PYM_JAR;
}

std::string makeTempFolder() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/pym-test-XXXXXX";
    char* made = mkdtemp(pattern);
    return made == nullptr ? std::string() : std::string(made);
}

void removeFolder(const std::string& dir) {
    // Anything outside the test prefix is left alone, including the empty name makeTempFolder
    // returns on failure.
    if (dir.rfind("/tmp/pym-test-", 0) == 0) {
        std::string command = "rm -rf '" + dir + "'";
        if (system(command.c_str()) != 0) {
            ADD_FAILURE() << "could not remove " << dir;
        }
    }
}

std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}
