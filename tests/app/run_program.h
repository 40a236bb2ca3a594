#pragma once

// Runs the built program as a user would: in a fresh folder, with the scripted back end first
// on PATH as "java", typing the lines of a script. Collects what the console showed, the
// requests the program sent, its standard error and its exit status.

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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
    // When above 0, the back end is killed (SIGKILL, TerminateProcess) once it has received
    // that many "PYMConsole.getLine()" requests; a script with @hold keeps it from answering
    // the last of them, so that the program is waiting when the back end goes.
    int killBackEndAtGetLine = 0;
#ifdef _WIN32
    int timeoutSeconds = 300;  // under Wine every flushed request is a round trip
#else
    int timeoutSeconds = 60;  // a guard against a hang, not a measure of speed
#endif
};

// The run's own files in folder, under names that start with "run-".
struct RunFiles {
    explicit RunFiles(const fs::path& folder)
        : script(folder / "run-script"),
          transcript(folder / "run-transcript"),
          requests(folder / "run-requests"),
          standardError(folder / "run-stderr"),
          commandLine(folder / "run-command-line"),
          processId(folder / "run-back-end-pid") {}
    fs::path script, transcript, requests, standardError, commandLine, processId;

    // The back end's process id once it has received count "PYMConsole.getLine()" requests
    // (and has written its id), else -1.
    int backEndAtGetLine(int count) const {
        int seen = 0;
        for (const std::string& line : splitLines(readFile(requests)))
            seen += line == "PYMConsole.getLine()" ? 1 : 0;
        std::string id = readFile(processId);
        if (seen < count || id.empty() || id.back() != '\n')
            return -1;
        return std::atoi(id.c_str());
    }

    void collect(Outcome& outcome) const {
        outcome.transcript = readFile(transcript);
        outcome.requests = splitLines(readFile(requests));
        outcome.standardError = readFile(standardError);
        outcome.backEndCommandLine = readFile(commandLine);
    }
};

#ifdef _WIN32

// The same run on Windows: the program is started with CreateProcessA, and the scripted back
// end, built as java.exe, is found through the search path.
inline Outcome run(const fs::path& folder, const std::string& script,
                   const Options& options = Options()) {
    RunFiles files(folder);
    writeFile(files.script, script);
    std::string javaFolder = CELLVANE_FAKE_JAVA_DIR;
    for (char& c : javaFolder)
        c = c == '/' ? '\\' : c;
    std::string argv0 = options.argv0.empty() ? options.programPath : options.argv0;
    Outcome outcome;

    // The child inherits this process's environment with these changes.
    struct Variable {
        const char* name;
        std::string value;
    } variables[] = {
        {"PATH", options.withBackEnd ? javaFolder : std::string("C:\\nonexistent")},
        {"CELLVANE_SCRIPT", files.script.string()},
        {"CELLVANE_TRANSCRIPT", files.transcript.string()},
        {"CELLVANE_REQUEST_LOG", files.requests.string()},
        {"CELLVANE_COMMAND_LINE", files.commandLine.string()},
        {"CELLVANE_PID_FILE", files.processId.string()},
    };
    std::vector<std::string> saved;
    std::vector<bool> wasSet;
    for (const Variable& v : variables) {
        char buffer[32768];
        DWORD length = GetEnvironmentVariableA(v.name, buffer, sizeof buffer);
        wasSet.push_back(length > 0 && length < sizeof buffer);
        saved.push_back(wasSet.back() ? std::string(buffer, length) : "");
        SetEnvironmentVariableA(v.name, v.value.c_str());
    }

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE err = CreateFileA(files.standardError.string().c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                             nullptr);
    // Every process started from the program inherits the write end of this pipe, so the pipe
    // reads its end once the program and the back end it started have both gone.
    HANDLE goneRead = nullptr;
    HANDLE goneWrite = nullptr;
    CreatePipe(&goneRead, &goneWrite, &inheritable, 0);
    SetHandleInformation(goneRead, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = err;
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof process);
    std::string commandLine = "\"" + argv0 + "\"";
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    std::string folderName = folder.string();
    BOOL started = CreateProcessA(options.programPath.c_str(), line.data(), nullptr, nullptr,
                                  TRUE, 0, nullptr, folderName.c_str(), &startup, &process);
    for (size_t i = 0; i < saved.size(); i++)
        SetEnvironmentVariableA(variables[i].name, wasSet[i] ? saved[i].c_str() : nullptr);
    CloseHandle(err);
    CloseHandle(nul);
    CloseHandle(goneWrite);
    if (!started) {
        CloseHandle(goneRead);
        return outcome;
    }
    CloseHandle(process.hThread);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    bool toKill = options.killBackEndAtGetLine > 0;
    DWORD waited = WAIT_TIMEOUT;
    while (waited == WAIT_TIMEOUT && std::chrono::steady_clock::now() < deadline) {
        waited = WaitForSingleObject(process.hProcess, 5);
        int backEnd = toKill ? files.backEndAtGetLine(options.killBackEndAtGetLine) : -1;
        if (backEnd > 0) {
            HANDLE handle = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                        static_cast<DWORD>(backEnd));
            if (handle != nullptr) {
                TerminateProcess(handle, 9);
                WaitForSingleObject(handle, INFINITE);
                CloseHandle(handle);
            }
            toKill = false;
        }
    }
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 255);
        WaitForSingleObject(process.hProcess, INFINITE);
        outcome.timedOut = true;
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        outcome.exitStatus = static_cast<int>(code);
    }
    CloseHandle(process.hProcess);
    // The back end writes its files until the request stream ends; wait until it has gone.
    while (!outcome.timedOut && std::chrono::steady_clock::now() < deadline) {
        DWORD available = 0;
        if (!PeekNamedPipe(goneRead, nullptr, 0, nullptr, &available, nullptr))
            break;  // every writer has gone
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    CloseHandle(goneRead);
    files.collect(outcome);
    // Standard error is a text stream: on Windows its lines end in "\r\n".
    std::string text;
    for (size_t i = 0; i < outcome.standardError.size(); i++) {
        if (!(outcome.standardError[i] == '\r' && i + 1 < outcome.standardError.size() &&
              outcome.standardError[i + 1] == '\n'))
            text += outcome.standardError[i];
    }
    outcome.standardError = text;
    return outcome;
}

#else

// Runs the program in folder with the script (format of tests/support/README.md). The
// folder holds the run's own files, under names that start with "run-".
inline Outcome run(const fs::path& folder, const std::string& script,
                   const Options& options = Options()) {
    RunFiles files(folder);
    fs::path scriptFile = files.script;
    fs::path transcriptFile = files.transcript;
    fs::path requestFile = files.requests;
    fs::path errorFile = files.standardError;
    fs::path commandLineFile = files.commandLine;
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
        setenv("CELLVANE_PID_FILE", files.processId.c_str(), 1);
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
    bool toKill = options.killBackEndAtGetLine > 0;
    while (true) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        int backEnd = toKill ? files.backEndAtGetLine(options.killBackEndAtGetLine) : -1;
        if (backEnd > 0) {
            kill(backEnd, SIGKILL);
            toKill = false;
        }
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
    files.collect(outcome);
    return outcome;
}

#endif  // _WIN32

}  // namespace program_run
