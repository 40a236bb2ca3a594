#pragma once

// Runs the built program as a user would: in a fresh folder, with the scripted back end first
// on PATH as "java", typing the lines of a script. Collects what the console showed, the
// requests the program sent, its standard error and its exit status.

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_helpers.h"

namespace program_run {

namespace fs = std::filesystem;

using test_helpers::readFile;
using test_helpers::TempFolder;

inline void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

struct Outcome {
    int exitStatus = -1;  // -1 when killed by a signal or timed out
    bool timedOut = false;
    std::string transcript;  // the console as the user saw it
    std::vector<std::string> requests;
    std::string standardError;
    std::string backEndCommandLine;
};

struct Options {
    std::string programPath = CELLVANE_BINARY;
    std::string argv0;        // empty: the program path
    bool withBackEnd = true;  // false: PATH holds no "java" at all
    int timeoutSeconds = 60;  // a guard against a hang, not a measure of speed
};

// Runs the program in folder with the script (format of tests/support/README.md). The
// folder holds the run's own files, under names that start with "run-".
inline Outcome run(const fs::path& folder, const std::string& script,
                   const Options& options = Options()) {
    fs::path scriptFile = folder / "run-script";
    fs::path transcriptFile = folder / "run-transcript";
    fs::path requestFile = folder / "run-requests";
    fs::path errorFile = folder / "run-stderr";
    fs::path commandLineFile = folder / "run-command-line";
    writeFile(scriptFile, script);
    std::string path = options.withBackEnd ? std::string(CELLVANE_FAKE_JAVA_DIR) + ":/usr/bin:/bin"
                                           : std::string("/nonexistent");
    std::string argv0 = options.argv0.empty() ? options.programPath : options.argv0;

    // Every process started from the program inherits the write end of this pipe, so the pipe
    // reads its end once the program and the back end it started have both gone.
    int gone[2];
    if (pipe(gone) != 0)
        return Outcome();
    pid_t child = fork();
    if (child == 0) {
        close(gone[0]);
        if (chdir(folder.c_str()) != 0)
            _exit(120);
        setenv("PATH", path.c_str(), 1);
        setenv("CELLVANE_SCRIPT", scriptFile.c_str(), 1);
        setenv("CELLVANE_TRANSCRIPT", transcriptFile.c_str(), 1);
        setenv("CELLVANE_REQUEST_LOG", requestFile.c_str(), 1);
        setenv("CELLVANE_COMMAND_LINE", commandLineFile.c_str(), 1);
        FILE* err = freopen(errorFile.c_str(), "w", stderr);
        if (err == nullptr)
            _exit(121);
        FILE* in = freopen("/dev/null", "r", stdin);
        if (in == nullptr)
            _exit(122);
        execl(options.programPath.c_str(), argv0.c_str(), static_cast<char*>(nullptr));
        _exit(123);
    }
    close(gone[1]);
    Outcome outcome;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    int status = 0;
    while (true) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            outcome.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!outcome.timedOut && WIFEXITED(status))
        outcome.exitStatus = WEXITSTATUS(status);
    // The back end writes its files until the request stream ends; wait until it has gone.
    while (!outcome.timedOut) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd waitFor{gone[0], POLLIN, 0};
        if (poll(&waitFor, 1, static_cast<int>(left.count())) <= 0)
            break;
        char byte;
        if (read(gone[0], &byte, 1) <= 0)
            break;
    }
    close(gone[0]);
    outcome.transcript = readFile(transcriptFile);
    outcome.requests = splitLines(readFile(requestFile));
    outcome.standardError = readFile(errorFile);
    outcome.backEndCommandLine = readFile(commandLineFile);
    return outcome;
}

}  // namespace program_run
