// The benchmark's minimal client of the back end. Its first argument names the mode:
//
//   bench_replay record LOG MEMORY REAL_JAVA ARGS...
//     Stands in for "java" on PATH: starts REAL_JAVA ARGS... with its own pipes, passes every
//     request line from its standard input on and every reply line back, and writes each
//     request line to LOG, prefixed "w " when a result answered it and "- " otherwise (the
//     program sends nothing while it waits, so a result answers the last request passed on).
//     Writes the back end's resident size and thread count to MEMORY at its first and its
//     second "PYMConsole.getLine()": after the start, and after the first typed command.
//
//   bench_replay first TEXT PROGRAM ARGS...
//     Starts PROGRAM ARGS... (a path, not looked up) with its standard input and output on
//     pipes, and prints the milliseconds from before the start until TEXT first appears on
//     its output (for the program, the first prompt, which in a piped session is written
//     there). Then closes its input, which ends a piped session, and waits for its end.
//     Fails with status 1 when the output ends without TEXT.
//
//   bench_replay exit INPUT PROGRAM ARGS...
//     Starts PROGRAM ARGS... (a path, not looked up) with its standard input the file INPUT
//     and its standard output and standard error /dev/null, as `PROGRAM < INPUT > /dev/null`
//     would, and prints the milliseconds from before the start until its exit, then the
//     processor time (user and system, milliseconds) of the program and of every process it
//     started, all threads, once all of them have ended (this client collects those the program
//     leaves behind). Fails with status 1 when it ends with another status than 0.
//
//   bench_replay cpu INPUT PROGRAM ARGS...
//     The same, but prints the processor time the program itself used (user and system, in
//     milliseconds with a fraction), read from /proc once it has ended and before it is
//     reaped: the time of its one thread, without that of the back end it started.
//
//   bench_replay idle INPUT SECONDS PROGRAM ARGS...
//     Starts PROGRAM ARGS... (a path, not looked up) with its standard input and output on
//     pipes, types the lines of the file INPUT into it, and once its prompt has come for the
//     line after the last (the program waits at a prompt), waits SECONDS more and prints the
//     resident size and thread count of the back end it started. Then ends its input and
//     waits for its end. Fails with status 1 when the output ends first.
//
//   bench_replay replay LOG REAL_JAVA ARGS...
//     Starts the back end the same way and sends it the recorded lines as a client that does
//     nothing else would: each line in one write, and after a line marked "w" buffered reads
//     until its result, each read waiting as the program's reads wait (looking for the reply
//     before sleeping where the program does, platform/transport.h). Stops at
//     "event:lastWindowClosed" or the end of the log, and prints the milliseconds from before
//     the start to the last line sent, and those from the first typed line's arrival to the
//     last line sent (the first command's time alone).
//
//   bench_replay replay-cpu LOG INPUT REAL_JAVA ARGS...
//     The same replay as a piped session typing the lines of the file INPUT (the back end gets
//     them as a piped session of the program hands them on, and answers its pauses at once),
//     with the lines written as the program writes them (those that wait for nothing together
//     with the next one that waits), and prints the processor time this client used (user and
//     system, milliseconds with a fraction) from the first typed line's arrival to the last
//     line sent: the least a program needs for the first command's round trips.
//
//   bench_replay replay-cpu-sleeping LOG INPUT REAL_JAVA ARGS...
//     The same, but every read of a reply sleeps at once until the reply comes.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/error.h"
#include "os/os_process.h"
#include "platform/transport.h"

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
};

// Starts the back end with its own pipes. With typedLines, it also gets the descriptors a piped
// session of the program hands on (3: the typed lines, the file typedLines; 4: the session's
// text, /dev/null; 5: its standard input once more, which says that 3 and 4 are meant), so that
// it runs the session as it runs a piped one: pauses answered at once.
Child start(char** argv, const char* typedLines = nullptr) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        std::perror("bench_replay: pipe");
        std::exit(2);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    if (typedLines != nullptr) {
        // From descriptor 0 (the pipes' own numbers may be among 3 to 5).
        posix_spawn_file_actions_adddup2(&actions, 0, 5);
        posix_spawn_file_actions_addopen(&actions, 3, typedLines, O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 4, "/dev/null", O_WRONLY, 0);
    }
    Child child;
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv, environ) != 0) {
        std::perror("bench_replay: spawn");
        std::exit(2);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    child.toChild = in[1];
    child.fromChild = out[0];
    return child;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One read, tried again when a signal interrupts it.
ssize_t readSome(int fd, char* buffer, size_t size) {
    while (true) {
        ssize_t n = read(fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// How long a read of the back end's replies looks for them before it sleeps: as the program's
// reads do here, or (sleeping) not at all.
int replyPolling(bool sleeping = false) {
    return sleeping ? 0 : replyPollMicroseconds(osProcessorsAvailable());
}

// Reads lines through a buffer of its own; a reader of the back end's replies is given how long
// each read looks for them before it sleeps (replyPolling).
class LineReader {
  public:
    explicit LineReader(int fd, int pollMicroseconds = 0)
        : fd(fd), pollMicroseconds(pollMicroseconds) {}

    bool next(std::string& line) {
        line.clear();
        while (true) {
            while (start < end) {
                char c = buffer[start++];
                if (c == '\n')
                    return true;
                line += c;
            }
            ssize_t n = pollMicroseconds > 0 ? readPolling() : readSome(fd, buffer, sizeof buffer);
            if (n <= 0)
                return !line.empty();
            start = 0;
            end = static_cast<size_t>(n);
        }
    }

  private:
    ssize_t readPolling() {
        try {
            return static_cast<ssize_t>(osReadSome(fd, buffer, sizeof buffer, pollMicroseconds));
        } catch (const ErrorException&) {
            return -1;
        }
    }

    int fd;
    int pollMicroseconds;
    char buffer[1 << 16];
    size_t start = 0, end = 0;
};

std::string memoryOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line, rss = "?", threads = "?";
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0)
            rss = line.substr(6);
        if (line.compare(0, 8, "Threads:") == 0)
            threads = line.substr(8);
    }
    auto squeeze = [](std::string s) {
        size_t a = s.find_first_not_of(" \t");
        return a == std::string::npos ? s : s.substr(a);
    };
    return squeeze(rss) + " " + squeeze(threads);
}

int record(const char* logPath, const char* memoryPath, char** javaArgv) {
    Child child = start(javaArgv);
    std::mutex lock;
    std::vector<std::pair<std::string, bool>> lines;
    std::thread replies([&] {
        LineReader reader(child.fromChild);
        std::string line;
        while (reader.next(line)) {
            if (line.compare(0, 7, "result:") == 0) {
                std::lock_guard<std::mutex> hold(lock);
                if (!lines.empty())
                    lines.back().second = true;
            }
            line += '\n';
            if (!writeAll(1, line.data(), line.size()))
                break;
        }
    });
    std::ofstream memory(memoryPath);
    int getLines = 0;
    LineReader requests(0);
    std::string line;
    while (requests.next(line)) {
        if (line == "PYMConsole.getLine()" && ++getLines <= 2)
            memory << memoryOf(child.pid) << std::endl;
        {
            std::lock_guard<std::mutex> hold(lock);
            lines.emplace_back(line, false);
        }
        line += '\n';
        if (!writeAll(child.toChild, line.data(), line.size()))
            break;
    }
    close(child.toChild);
    int status = 0;
    waitpid(child.pid, &status, 0);
    replies.join();
    std::ofstream log(logPath);
    for (const auto& entry : lines)
        log << (entry.second ? "w " : "- ") << entry.first << '\n';
    return 0;
}

// The lines of a log of record mode, each with its line end and whether a result answered it.
std::vector<std::pair<std::string, bool>> readLog(const char* logPath) {
    std::vector<std::pair<std::string, bool>> lines;
    std::ifstream log(logPath);
    std::string line;
    while (std::getline(log, line)) {
        if (line.size() >= 2)
            lines.emplace_back(line.substr(2) + "\n", line[0] == 'w');
    }
    return lines;
}

// The processor time this process has used so far, in milliseconds.
double ownProcessorMs() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

int replayCpu(const char* logPath, const char* input, char** javaArgv, bool sleeping) {
    std::vector<std::pair<std::string, bool>> lines = readLog(logPath);
    Child child = start(javaArgv, input);
    LineReader reader(child.fromChild, replyPolling(sleeping));
    std::string reply, batch;
    bool closed = false;
    double firstCommand = -1;
    for (const auto& entry : lines) {
        batch += entry.first;
        if (!entry.second)
            continue;
        if (closed || !writeAll(child.toChild, batch.data(), batch.size()))
            break;
        batch.clear();
        while (reader.next(reply)) {
            if (reply.compare(0, 7, "result:") == 0) {
                if (firstCommand < 0 && entry.first == "PYMConsole.getLine()\n")
                    firstCommand = ownProcessorMs();
                break;
            }
            if (reply.compare(0, 22, "event:lastWindowClosed") == 0) {
                closed = true;
                break;
            }
        }
    }
    if (!closed && !batch.empty())
        writeAll(child.toChild, batch.data(), batch.size());
    double finished = ownProcessorMs();
    std::printf("%.3f\n", firstCommand < 0 ? 0.0 : finished - firstCommand);
    std::fflush(stdout);
    close(child.toChild);
    int status = 0;
    waitpid(child.pid, &status, 0);
    return 0;
}

int replay(const char* logPath, char** javaArgv) {
    std::vector<std::pair<std::string, bool>> lines = readLog(logPath);
    auto begin = std::chrono::steady_clock::now();
    Child child = start(javaArgv);
    LineReader reader(child.fromChild, replyPolling());
    std::string reply;
    bool closed = false;
    bool typed = false;
    auto firstCommand = begin;
    for (const auto& entry : lines) {
        if (closed || !writeAll(child.toChild, entry.first.data(), entry.first.size()))
            break;
        if (!entry.second)
            continue;
        while (reader.next(reply)) {
            if (reply.compare(0, 7, "result:") == 0) {
                if (!typed && entry.first == "PYMConsole.getLine()\n") {
                    typed = true;
                    firstCommand = std::chrono::steady_clock::now();
                }
                break;
            }
            if (reply.compare(0, 22, "event:lastWindowClosed") == 0) {
                closed = true;
                break;
            }
        }
    }
    auto finished = std::chrono::steady_clock::now();
    if (!typed)
        firstCommand = finished;
    auto ms = [](std::chrono::steady_clock::duration d) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    std::printf("%lld %lld\n", ms(finished - begin), ms(finished - firstCommand));
    std::fflush(stdout);
    close(child.toChild);
    int status = 0;
    waitpid(child.pid, &status, 0);
    return 0;
}

int firstOutput(const char* text, char** argv) {
    auto begin = std::chrono::steady_clock::now();
    Child child = start(argv);
    std::string seen;
    char buffer[4096];
    bool found = false;
    ssize_t n;
    while (!found && (n = readSome(child.fromChild, buffer, sizeof buffer)) > 0) {
        seen.append(buffer, static_cast<size_t>(n));
        found = seen.find(text) != std::string::npos;
    }
    auto at = std::chrono::steady_clock::now();
    close(child.toChild);
    while (readSome(child.fromChild, buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    waitpid(child.pid, &status, 0);
    if (!found) {
        std::fprintf(stderr, "bench_replay: %s never wrote \"%s\"\n", argv[0], text);
        return 1;
    }
    std::printf("%lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(at - begin).count()));
    return 0;
}

// The processor time in nanoseconds that the process's main thread has run, from
// /proc/PID/schedstat (which a process that has ended but is not yet reaped still has); -1
// when it cannot be read.
long long runNanoseconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = -1;
    if (!(in >> ns))
        return -1;
    return ns;
}

// The processor time in milliseconds (user and system) of the ended processes collected so far.
double collectedProcessorMs() {
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Waits for every process left to this one (its children and, as their subreaper, whatever
// they left behind), so that their processor time is counted.
void collectAll() {
    int status = 0;
    while (waitpid(-1, &status, 0) > 0 || errno == EINTR) {
    }
}

int untilExit(const char* input, char** argv, bool cpu) {
    // Processes the program leaves running (the back end, until it ends) come to this one.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    double collectedBefore = collectedProcessorMs();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    auto begin = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
        std::perror("bench_replay: spawn");
        return 2;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Waited for without reaping, so that its figures can still be read.
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    auto at = std::chrono::steady_clock::now();
    long long ns = runNanoseconds(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_replay: %s < %s ended with status %d\n", argv[0], input,
                     status);
        return 1;
    }
    collectAll();
    if (cpu) {
        if (ns < 0) {
            std::fprintf(stderr, "bench_replay: no processor time for %s\n", argv[0]);
            return 1;
        }
        std::printf("%.3f\n", ns / 1e6);
        return 0;
    }
    std::printf("%lld %.1f\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(at - begin).count()),
                collectedProcessorMs() - collectedBefore);
    return 0;
}

// The first child process of pid (the back end the program started), or -1.
pid_t firstChild(pid_t pid) {
    std::ifstream self("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                       "/children");
    long child = -1;
    if (self >> child)
        return static_cast<pid_t>(child);
    return -1;
}

int idleMemory(const char* input, const char* seconds, char** argv) {
    std::ifstream file(input, std::ios::binary);
    std::string typed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t lines = 0;
    for (char c : typed)
        lines += c == '\n';
    Child child = start(argv);
    std::thread typist([&] { writeAll(child.toChild, typed.data(), typed.size()); });
    const std::string prompt = "Enter command: ";
    size_t prompts = 0;
    std::string tail;
    char buffer[1 << 16];
    ssize_t n = 0;
    while (prompts < lines + 1 && (n = readSome(child.fromChild, buffer, sizeof buffer)) > 0) {
        std::string seen = tail + std::string(buffer, static_cast<size_t>(n));
        size_t after = 0;
        for (size_t at = seen.find(prompt); at != std::string::npos;
             at = seen.find(prompt, after)) {
            prompts++;
            after = at + prompt.size();
        }
        // A prompt cut in two by the reads is found with the next read.
        size_t keep = prompt.size() - 1;
        tail = seen.substr(std::max(after, seen.size() > keep ? seen.size() - keep : 0));
    }
    typist.join();
    std::string memory;
    if (prompts >= lines + 1) {
        std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(seconds)));
        pid_t backEnd = firstChild(child.pid);
        memory = backEnd > 0 ? memoryOf(backEnd) : "";
    }
    close(child.toChild);
    while (readSome(child.fromChild, buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    waitpid(child.pid, &status, 0);
    if (memory.empty()) {
        std::fprintf(stderr, "bench_replay: %s: no back end waiting at a prompt after %s\n",
                     argv[0], input);
        return 1;
    }
    std::printf("%s\n", memory.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "record" && argc > 4)
        return record(argv[2], argv[3], argv + 4);
    if (mode == "replay" && argc > 3)
        return replay(argv[2], argv + 3);
    if (mode == "replay-cpu" && argc > 4)
        return replayCpu(argv[2], argv[3], argv + 4, false);
    if (mode == "replay-cpu-sleeping" && argc > 4)
        return replayCpu(argv[2], argv[3], argv + 4, true);
    if (mode == "first" && argc > 3)
        return firstOutput(argv[2], argv + 3);
    if (mode == "exit" && argc > 3)
        return untilExit(argv[2], argv + 3, false);
    if (mode == "idle" && argc > 4)
        return idleMemory(argv[2], argv[3], argv + 4);
    if (mode == "cpu" && argc > 3)
        return untilExit(argv[2], argv + 3, true);
    std::fprintf(
        stderr,
        "usage: bench_replay record LOG MEMORY JAVA ARGS... | replay LOG JAVA ARGS... | "
        "replay-cpu[-sleeping] LOG INPUT JAVA ARGS... | first TEXT PROGRAM ARGS... | exit INPUT "
        "PROGRAM ARGS... | "
        "cpu INPUT PROGRAM ARGS... | idle INPUT SECONDS PROGRAM ARGS...\n");
    return 2;
}
