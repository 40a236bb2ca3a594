#pragma once

#include <string>
#include <vector>

// Process and pipe services of the operating system, used by the transport (and by start-up,
// which looks at the standard descriptors first).
// Failures call error() with the system's description of the cause.
//
// A pipe end is a C runtime descriptor on every system. On Windows it wraps the pipe's
// handle, and the calls below work on that handle: a pipe end is inheritable only while a child
// is being started with it as a standard handle, SIGPIPE does not exist (a write to a pipe
// without reader fails), and the program is found through the Windows search path.

struct OsPipe {
    int readEnd = -1;
    int writeEnd = -1;
};

// Creates a pipe whose two ends are close-on-exec and numbered 3 or above (so that they never
// collide with the standard descriptors a child gets). Fails with failureMessage.
OsPipe osCreatePipe(const std::string& failureMessage);

// Starts words[0], looked up on PATH as a shell does, with words as its arguments, the
// program's environment and working directory, standard input = stdinFd and standard output =
// standard error = stdoutFd. The child gets the default SIGPIPE action back. Returns the
// child's process id; does not wait for it. Fails with the system's description of the cause;
// a program that is not found fails with "\"NAME\" was not found on the search path (PATH)".
int osSpawn(const std::vector<std::string>& words, int stdinFd, int stdoutFd);

// As osSpawn, and the child also receives the program's own standard input and standard output
// as its descriptors 3 and 4, with a copy of stdinFd as descriptor 5: a child that finds its
// descriptor 5 to be the same pipe as its standard input knows that 3 and 4 were handed on on
// purpose (and are not descriptors it opened itself). Descriptors the program inherited at 3, 4
// or 5 still reach the child, at other numbers. When the program's standard input or output is
// closed, nothing extra is handed on.
int osSpawnHandingOnConsole(const std::vector<std::string>& words, int stdinFd, int stdoutFd);

// The lowest of the standard descriptors 0, 1 and 2 that is closed, or -1 when all three are
// open. Always -1 on Windows, where the back end is not handed the program's console.
int osClosedStandardDescriptor();

// Closes the descriptor; -1 is ignored.
void osClose(int fd);

// From now on a write to a pipe without reader fails with an error instead of killing the
// process by SIGPIPE.
void osIgnoreBrokenPipe();

// Ends the program at once as a write to a pipe without reader ends a line tool: by SIGPIPE
// with its default action (on Windows, which has no such signal, with status 1). Runs no exit
// handlers.
[[noreturn]] void osEndAsByBrokenPipe();

// Writes every byte of data (retrying after interrupts and partial writes). Fails with the
// system's description of the cause.
void osWriteAll(int fd, const std::string& data);
void osWriteAll(int fd, const char* data, size_t size);

// The same for the program's last moments: stops at the first failure, never fails, allocates
// nothing and may be called from a signal handler.
void osWriteAllQuietly(int fd, const char* data, size_t size);

// From now on, when SIGTERM, SIGINT, SIGHUP, SIGQUIT or SIGABRT is about to end the program,
// lastWords (which must be safe to call from a signal handler) is called first, and then the
// signal ends the program as it would have. A signal the program ignores stays ignored. On
// Windows only SIGTERM and SIGABRT, which the C runtime delivers on the thread that raised
// them. Installs the handlers once; a later call adds its function, called after those given
// before it (a function given again is still called once; at most four are kept).
void osCallBeforeEndingSignals(void (*lastWords)());

// Reads whatever is there, at least one byte and at most size bytes, waiting until something
// comes. Returns the number of bytes read, 0 at the end of the pipe. Fails with the system's
// description of the cause. When nothing is there yet, it first looks again and again for up to
// pollMicroseconds before it sleeps in the read (0: it sleeps at once), letting another thread
// that is ready to run on the same processor go first each time: an answer that comes within
// that time is taken without this thread being put to sleep and woken.
size_t osReadSome(int fd, char* buffer, size_t size, int pollMicroseconds = 0);

// How many processors this process may run on: its affinity, which a launcher such as taskset
// may have narrowed, not the machine's count. At least 1.
int osProcessorsAvailable();

// Collects what the descriptor delivers until its end, a failure, or a pause of waitMs
// milliseconds without data. Never fails.
std::string osReadPending(int fd, int waitMs);

// Reads and drops what the descriptor delivers until its end (true) or until timeoutMs
// milliseconds have passed in all (false). Never fails; -1 gives true at once. When kept is
// given, it receives the last bytes read (at most OS_AWAIT_KEPT of them).
const size_t OS_AWAIT_KEPT = 4096;
bool osAwaitEnd(int fd, int timeoutMs, std::string* kept = nullptr);

// Waits up to timeoutMs milliseconds for the child process pid to end, and collects it.
// Returns its exit status when it ended by itself within the time, -1 otherwise (still
// running, ended by a signal, not a child of this process; always on Windows, whose back end
// is never handed the program's console). Never fails.
int osAwaitExit(int pid, int timeoutMs);
