/*
 * Starts the program with a changed environment and redirected standard handles, then watches it
 * through two handles kept by start. The process handle tells when the program ends and with which
 * code; a pipe inherited by its descendants tells when they have gone. Standard output is
 * discarded, so results come from standard error and from the files of the scripted back end. The
 * destructor ends and waits for what still runs before it closes the handles.
 */
#include "tests/support/program_runner.h"

#include <windows.h>

#include <chrono>
#include <stdexcept>
#include <thread>

// The program started with CreateProcessA; the scripted back end, built as java.exe, is found
// through the search path.

namespace harness {

const double RUN_TIMEOUT_SECONDS = 300;  // under Wine every flushed request is a round trip

using test_helpers::readFile;
using test_helpers::writeFile;

namespace {

std::string windowsPath(std::string path) {
    for (char& c : path)
        c = c == '/' ? '\\' : c;
    return path;
}

}  // namespace

ProgramRun::ProgramRun(const fs::path& folder, RunOptions options)
    : folder(folder), options(std::move(options)) {}

ProgramRun::~ProgramRun() {
    if (process != nullptr && !done) {
        kill();
        // TerminateProcess only begins the end of a process, so the wait is needed before going
        // on. The process handle is closed last because both calls use it.
        waitForExit(10);
    }
    if (goneRead != nullptr) {
        waitForBackEnd(10);
        CloseHandle(goneRead);
    }
    if (process != nullptr)
        CloseHandle(process);
}

void ProgramRun::start() {
    // Refused before any file is written or variable changed, so that a test fails openly instead
    // of running under conditions it did not ask for.
    if (options.backEnd == BackEnd::REAL || !options.wrapper.empty() || options.dropPrivileges ||
        options.standardInput != Stdin::NOTHING)
        throw std::runtime_error("not supported on Windows: the real back end, a wrapper, "
                                 "dropped privileges, typed standard input");
    writeFile(own / "script", options.script);
    writeFile(own / "transcript", "");
    std::string path = options.path;
    // The path replaces the inherited one entirely. For a run without a back end it names a folder
    // that is not meant to exist, so that it offers no "java".
    if (path.empty())
        path = options.backEnd == BackEnd::SCRIPTED ? windowsPath(fakeJavaDir())
                                                    : std::string("C:\\nonexistent");
    std::vector<std::pair<std::string, std::string>> variables = {
        {"PATH", path},
        {"CELLVANE_SCRIPT", (own / "script").string()},
        {"CELLVANE_TRANSCRIPT", (own / "transcript").string()},
        {"CELLVANE_REQUEST_LOG", (own / "requests").string()},
        {"CELLVANE_COMMAND_LINE", (own / "command-line").string()},
        {"CELLVANE_PID_FILE", (own / "back-end-pid").string()},
    };
    variables.insert(variables.end(), options.env.begin(), options.env.end());

    // The child inherits this process's environment with these changes, undone at once.
    std::vector<std::string> saved;
    std::vector<bool> wasSet;
    for (const auto& [name, value] : variables) {
        char buffer[32768];
        DWORD length = GetEnvironmentVariableA(name.c_str(), buffer, sizeof buffer);
        // A length of 0 means that the name was not found, and a length of at least the buffer's
        // size that the value did not fit. A name not set before is removed again after the start,
        // not left behind empty.
        wasSet.push_back(length > 0 && length < sizeof buffer);
        saved.push_back(wasSet.back() ? std::string(buffer, length) : "");
        SetEnvironmentVariableA(name.c_str(), value.c_str());
    }

    // Handles made with these attributes can pass to the program, which also needs the TRUE given
    // to CreateProcessA.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE err = CreateFileA((own / "stderr").string().c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    // One handle serves as standard input and standard output, hence both access rights.
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                             nullptr);
    // Every process started from the program inherits the write end of this pipe, so the pipe
    // reads its end once the program and everything it started have gone.
    HANDLE goneWrite = nullptr;
    CreatePipe(&goneRead, &goneWrite, &inheritable, 0);
    // CreatePipe made both ends inheritable, but only the write end should travel with the
    // program.
    SetHandleInformation(goneRead, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    // Without this flag the three handles below would be ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = err;
    PROCESS_INFORMATION info;
    ZeroMemory(&info, sizeof info);
    std::string program = programPath();
    // The file to run is given separately, so this line only sets the name the program sees: argv0
    // "cv" gives "cv" in quotes while the built program still starts. The quotes keep a path with
    // blanks in one piece.
    std::string commandLine = "\"" + (options.argv0.empty() ? program : options.argv0) + "\"";
    // CreateProcessA takes a writable buffer, so the line is copied and given its closing zero.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    std::string folderName = folder.string();
    startTime = now();
    BOOL made = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               folderName.c_str(), &startup, &info);
    // The environment is restored and the handles are closed before the result is checked, so a
    // failed start also passes through here.
    for (size_t i = 0; i < saved.size(); i++)
        SetEnvironmentVariableA(variables[i].first.c_str(), wasSet[i] ? saved[i].c_str() : nullptr);
    CloseHandle(err);
    CloseHandle(nul);
    // While this process held a write end, the pipe would never count as abandoned and
    // waitForBackEnd would use up its whole time.
    CloseHandle(goneWrite);
    if (!made)
        throw std::runtime_error("cannot start " + program);
    CloseHandle(info.hThread);
    process = info.hProcess;
}

bool ProgramRun::waitForExit(double limit) {
    if (done)
        return true;
    if (process == nullptr)
        return false;
    // The limit becomes whole milliseconds, so 0.5 waits 500.
    if (WaitForSingleObject(process, static_cast<DWORD>(limit * 1000)) != WAIT_OBJECT_0)
        return false;
    done = true;
    seconds = now() - startTime;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    // A program ended through kill reports 255 here, and signalNumber stays 0.
    status = static_cast<int>(code);
    return true;
}

int ProgramRun::waitForBackEnd(double limit) {
    if (goneRead == nullptr)
        return 0;
    // The pipe fails to be peeked once every writer has gone.
    bool gone = test_helpers::waitUntil(
        [&] {
            DWORD available = 0;
            // Peeking returns at once, whereas a read would block for as long as some process held
            // the write end.
            return !PeekNamedPipe(goneRead, nullptr, 0, nullptr, &available, nullptr);
        },
        limit);
    return gone ? 0 : 1;
}

// Standard error is a text stream there: its lines end in "\r\n".
std::string ProgramRun::standardError() const {
    std::string text = readFile(own / "stderr");
    std::string lines;
    for (size_t i = 0; i < text.size(); i++) {
        // Only a '\r' right before a '\n' is dropped: "a\r\nb\rc" becomes "a\nb\rc". The bound
        // keeps a '\r' at the very end.
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lines += text[i];
    }
    return lines;
}

void ProgramRun::kill() {
    if (process != nullptr && !done)
        TerminateProcess(process, 255);
}

void ProgramRun::killScriptedBackEnd() {
    int id = scriptedBackEndId();
    if (id <= 0)
        return;
    // SYNCHRONIZE is the right that the wait below needs. No handle is given for a process that
    // has already gone, and then there is nothing to do.
    HANDLE handle = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (handle == nullptr)
        return;
    TerminateProcess(handle, 9);
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
}

}  // namespace harness
