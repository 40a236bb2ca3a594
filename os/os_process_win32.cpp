#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <signal.h>
#include <windows.h>

#include <cstdlib>

#include "lib/error.h"
#include "os/os_process.h"

namespace {

// The system's text for an error code, without its closing line break.
std::string systemMessage(DWORD code) {
    char* text = nullptr;
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length) : "";
    if (text != nullptr)
        LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    if (message.empty())
        message = "system error " + std::to_string(code);
    return message;
}

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// A descriptor for the handle, which it then owns; closes the handle and gives -1 on failure.
int descriptorFor(HANDLE handle) {
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0)
        CloseHandle(handle);
    return fd;
}

bool setInheritable(int fd, bool inheritable) {
    return SetHandleInformation(handleOf(fd), HANDLE_FLAG_INHERIT,
                                inheritable ? HANDLE_FLAG_INHERIT : 0) != 0;
}

// A pipe that ends in a read of zero bytes rather than a failure: the writer has gone.
bool isEndOfPipe(DWORD code) {
    return code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF || code == ERROR_NO_DATA;
}

}  // namespace

OsPipe osCreatePipe(const std::string& failureMessage) {
    // Both ends start inheritable, as the system creates them for a child, and are made
    // private at once: osSpawn lends a child only the two ends it is given.
    SECURITY_ATTRIBUTES attributes;
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = TRUE;
    HANDLE readHandle = nullptr;
    HANDLE writeHandle = nullptr;
    if (!CreatePipe(&readHandle, &writeHandle, &attributes, 0))
        error(failureMessage);
    if (!SetHandleInformation(readHandle, HANDLE_FLAG_INHERIT, 0) ||
        !SetHandleInformation(writeHandle, HANDLE_FLAG_INHERIT, 0)) {
        CloseHandle(readHandle);
        CloseHandle(writeHandle);
        error(failureMessage);
    }
    OsPipe result;
    result.readEnd = descriptorFor(readHandle);
    result.writeEnd = descriptorFor(writeHandle);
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
    std::string commandLine;
    for (const std::string& word : words)
        commandLine += (commandLine.empty() ? "" : " ") + word;
    // CreateProcessA may write into the command line, so it gets a copy of its own.
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handleOf(stdinFd);
    startup.hStdOutput = handleOf(stdoutFd);
    startup.hStdError = handleOf(stdoutFd);
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof process);

    // Only the child's two ends are inheritable, and only while it starts.
    if (!setInheritable(stdinFd, true) || !setInheritable(stdoutFd, true)) {
        DWORD code = GetLastError();
        setInheritable(stdinFd, false);
        setInheritable(stdoutFd, false);
        error(systemMessage(code));
    }
    BOOL started = CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process);
    DWORD code = GetLastError();
    setInheritable(stdinFd, false);
    setInheritable(stdoutFd, false);
    if (!started) {
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            error("\"" + words[0] + "\" was not found on the search path (PATH)");
        error(systemMessage(code));
    }
    // The program never waits for the back end.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(process.dwProcessId);
}

void osClose(int fd) {
    if (fd >= 0) {
        _close(fd);
    }
}

int osClosedStandardDescriptor() {
    return -1;
}

void osIgnoreBrokenPipe() {}

void osEndAsByBrokenPipe() {
    std::_Exit(1);
}

void osWriteAll(int fd, const std::string& data) {
    osWriteAll(fd, data.data(), data.size());
}

void osWriteAll(int fd, const char* data, size_t size) {
    HANDLE handle = handleOf(fd);
    size_t done = 0;
    while (done < size) {
        DWORD written = 0;
        DWORD count = static_cast<DWORD>(size - done);
        if (!WriteFile(handle, data + done, count, &written, nullptr))
            error(systemMessage(GetLastError()));
        done += written;
    }
    if (!FlushFileBuffers(handle)) {
        DWORD code = GetLastError();
        // A handle that cannot be flushed (a console, say) has still taken the bytes.
        if (code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA)
            error(systemMessage(code));
    }
}

void osWriteAllQuietly(int fd, const char* data, size_t size) {
    HANDLE handle = handleOf(fd);
    size_t done = 0;
    while (done < size) {
        DWORD written = 0;
        DWORD count = static_cast<DWORD>(size - done);
        if (!WriteFile(handle, data + done, count, &written, nullptr) || written == 0)
            return;
        done += written;
    }
    FlushFileBuffers(handle);
}

namespace {

// SIGINT comes from the console on a thread of its own, so it is left as it is: the handler
// must never run beside the program's own writes.
const int ENDING_SIGNALS[] = {SIGTERM, SIGABRT};
// The functions to call, in the order given; written before the handlers can run.
const int MOST_LAST_WORDS = 4;
void (*volatile lastWordsBeforeSignal[MOST_LAST_WORDS])() = {};
volatile sig_atomic_t lastWordsCount = 0;

extern "C" void sayLastWordsAndEnd(int sig) {
    for (int i = 0; i < lastWordsCount; i++)
        lastWordsBeforeSignal[i]();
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
        void (*previous)(int) = signal(sig, sayLastWordsAndEnd);
        if (previous == SIG_IGN)
            signal(sig, SIG_IGN);
    }
}

namespace {

// Looks whether the pipe has something to read (or has failed, its writer gone) until it has
// or the microseconds have passed, without sleeping. Each time, another thread that is ready to
// run on this processor goes first: the process that is to answer may be waiting for this one.
void pollUntilReadable(HANDLE handle, int microseconds) {
    LARGE_INTEGER frequency, now, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&end);
    end.QuadPart += frequency.QuadPart * microseconds / 1000000;
    do {
        DWORD available = 0;
        if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0)
            return;
        SwitchToThread();
        QueryPerformanceCounter(&now);
    } while (now.QuadPart < end.QuadPart);
}

}  // namespace

size_t osReadSome(int fd, char* buffer, size_t size, int pollMicroseconds) {
    if (pollMicroseconds > 0)
        pollUntilReadable(handleOf(fd), pollMicroseconds);
    // ReadFile on a pipe returns as soon as anything is there, however little.
    DWORD wanted = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(handleOf(fd), buffer, wanted, &got, nullptr)) {
        DWORD code = GetLastError();
        if (isEndOfPipe(code))
            return 0;
        error(systemMessage(code));
    }
    return got;
}

namespace {

// Anonymous pipes cannot be waited on: the two functions below ask what is there every few
// milliseconds and read it. Appends what the pipe holds now (at most a small block) to
// collected; false once the writer has gone or a read fails. waiting tells whether anything was
// there.
const DWORD PIPE_POLL_MS = 5;

bool readWhatIsWaiting(HANDLE handle, std::string& collected, bool& waiting) {
    DWORD available = 0;
    if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr))
        return false;
    waiting = available > 0;
    if (!waiting)
        return true;
    char buffer[512];
    DWORD got = 0;
    DWORD wanted = available < sizeof buffer ? available : sizeof buffer;
    if (!ReadFile(handle, buffer, wanted, &got, nullptr) || got == 0)
        return false;
    collected.append(buffer, got);
    return true;
}

}  // namespace

std::string osReadPending(int fd, int waitMs) {
    std::string collected;
    if (fd < 0)
        return collected;
    HANDLE handle = handleOf(fd);
    DWORD idle = 0;
    while (idle < static_cast<DWORD>(waitMs)) {
        bool waiting = false;
        if (!readWhatIsWaiting(handle, collected, waiting))
            return collected;
        if (waiting) {
            idle = 0;
        } else {
            Sleep(PIPE_POLL_MS);
            idle += PIPE_POLL_MS;
        }
    }
    return collected;
}

int osSpawnHandingOnConsole(const std::vector<std::string>& words, int stdinFd, int stdoutFd) {
    // A Windows child cannot be given handles at fixed numbers beyond its three standard
    // ones, so nothing is handed on: the back end keeps its own console.
    return osSpawn(words, stdinFd, stdoutFd);
}

bool osAwaitEnd(int fd, int timeoutMs, std::string* kept) {
    if (fd < 0)
        return true;
    HANDLE handle = handleOf(fd);
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    std::string received;
    while (GetTickCount64() < deadline) {
        bool waiting = false;
        if (!readWhatIsWaiting(handle, received, waiting))
            return true;  // the writer has gone
        if (kept != nullptr) {
            kept->append(received);
            if (kept->size() > OS_AWAIT_KEPT)
                kept->erase(0, kept->size() - OS_AWAIT_KEPT);
        }
        received.clear();
        if (!waiting)
            Sleep(PIPE_POLL_MS);
    }
    return false;
}

int osProcessorsAvailable() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        return 1;
    int count = 0;
    for (; process != 0; process &= process - 1)
        count++;
    return count > 0 ? count : 1;
}

int osAwaitExit(int, int) {
    return -1;
}

#endif  // _WIN32
