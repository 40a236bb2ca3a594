#pragma once

// Small helpers that tests of every layer share: the one temporary-folder class, the one set of
// file helpers and the one wait for a condition. Library test_helpers, which every test links;
// the system's parts are in test_helpers_posix.cpp and test_helpers_win32.cpp.

#include <errno.h>
#include <unistd.h>  // read and write; on Windows the C runtime's, over its descriptors

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "lib/error.h"

namespace test_helpers {

// The message of the ErrorException the action throws, or "(no failure)" when it returns.
// Other exceptions pass through.
template <typename Action>
std::string failureOf(Action&& action) {
    try {
        action();
    } catch (const ErrorException& ex) {
        return ex.getMessage();
    }
    return "(no failure)";
}

// Calls the condition until it holds or the time is up, pausing between calls (pauseMs
// milliseconds): true when it held. The time is a guard against a hang, never a measure of
// speed; the condition is asked once more when the time is up, so that a wait that was slow
// to be scheduled still sees what happened meanwhile.
template <typename Condition>
bool waitUntil(Condition&& condition, double seconds, int pauseMs = 5) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(seconds));
    while (!condition()) {
        if (Clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return true;
}

// Ends the test process with a message when it is still alive after the given seconds: the guard
// of a test whose failure would be a hang (a wait for a reply to a request that was never
// written, say). Gone with the object.
class HangGuard {
  public:
    HangGuard(double seconds, std::string what)
        : watcher([this, seconds, what] {
              std::unique_lock<std::mutex> hold(lock);
              if (!ended.wait_for(hold, std::chrono::duration<double>(seconds),
                                  [this] { return done; })) {
                  std::fprintf(stderr, "hung for %g s: %s\n", seconds, what.c_str());
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          }) {}
    ~HangGuard() {
        {
            std::lock_guard<std::mutex> hold(lock);
            done = true;
        }
        ended.notify_all();
        watcher.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

  private:
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread watcher;
};

// A pipe whose two ends (fds[0] reads, fds[1] writes) a child does not inherit; on Windows an
// anonymous pipe in binary mode. False when none can be made.
bool openPipe(int fds[2]);

// Runs the function on the first `count` of the processors the test may run on (as taskset
// narrows a program) and gives what it returns, 0 to 255: in a child process on POSIX, in this
// process, narrowed meanwhile, on Windows. -1 when the test has fewer processors than that or
// cannot be narrowed.
int onProcessors(int count, int (*function)());

// Writes all of the data, going on after interruptions. False when the descriptor refuses
// (its reader has gone, for one).
inline bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Everything the descriptor gives until its end; from a non-blocking descriptor, everything
// there is for now.
inline std::string readAll(int fd) {
    std::string data;
    char buffer[4096];
    while (true) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return data;
        data.append(buffer, static_cast<size_t>(n));
    }
}

// The bytes of a file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the bytes as the whole file, making the folders above it first. Throws when the file
// cannot be written, so that a test never goes on with a fixture it did not get.
inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// The lines of a text without their line feeds; a last line without one counts too.
inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// A line's characters, one UTF-8 sequence each: a text picture gives each one column.
inline std::vector<std::string> characters(const std::string& line) {
    std::vector<std::string> out;
    for (size_t i = 0; i < line.size(); i++) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80 && !out.empty())
            out.back() += line[i];
        else
            out.push_back(std::string(1, line[i]));
    }
    return out;
}

// A run of characters that are not blank, and the columns of its first and last.
struct TextRun {
    size_t first;
    size_t last;
    std::string text;
};

// The runs of characters that are not blank in a line of a text picture, in order.
inline std::vector<TextRun> textRuns(const std::string& line) {
    std::vector<std::string> cells = characters(line);
    std::vector<TextRun> runs;
    for (size_t c = 0; c < cells.size();) {
        if (cells[c] == " ") {
            c++;
            continue;
        }
        TextRun run{c, c, ""};
        while (c < cells.size() && cells[c] != " ") {
            run.text += cells[c];
            run.last = c++;
        }
        runs.push_back(run);
    }
    return runs;
}

// Makes a fresh, empty folder under the temporary folder, named the prefix, a dash and six
// random characters. Throws std::system_error when it cannot.
std::filesystem::path makeTempFolder(const std::string& prefix);

// A fresh, empty folder under the temporary folder, removed with all it holds when the object
// goes (the permissions of its folders restored first, for tests that take them away).
class TempFolder {
  public:
    // The folder's name is the prefix, a dash and six random characters.
    explicit TempFolder(const std::string& prefix = "cellvane-test")
        : path(makeTempFolder(prefix)) {}
    ~TempFolder() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(path, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // A path inside the folder.
    std::filesystem::path operator/(const std::string& name) const { return path / name; }

    std::filesystem::path path;
};

}  // namespace test_helpers
