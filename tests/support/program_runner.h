#pragma once

// Runs the built program the way a user starts it, in a folder of its own, with a back end
// that plays a script of typed lines: the scripted back end (first on PATH as "java"), the real
// one (headless unless told otherwise), or none at all. A test may interfere while it runs:
// limits, lost privileges, a wrapper such as a memory checker, signals to the program or to its
// back end. Afterwards it gives what the console showed, the requests the program sent (scripted
// back end), its standard error, its exit status, and whether anything it started is left.
//
// The run's own files (script, transcript, request log) live in a folder of the runner's, so the
// program's folder holds only what the test and the program put there.
//
// On Windows only what the program's whole-run tests need is there: the scripted back end or
// none, the program's name, extra environment entries, and waiting for its end.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_helpers.h"

namespace harness {

namespace fs = std::filesystem;

// Paths fixed by the build.
std::string programPath();  // the built program
std::string fakeJavaDir();  // folder holding the scripted back end named "java"
std::string backEndJar();   // the real back end's archive; may not exist

bool fileExists(const std::string& path);
// Whether an executable of that name is found on the test's PATH.
bool onPath(const std::string& name);

// The command prompt and the greeting, as the console shows them.
extern const std::string PROMPT;
extern const std::string WELCOME;

// The reply the program printed to the given command: the text between that command's echoed
// line and the next prompt ("<command not reached>" when it was never typed).
std::string replyTo(const std::string& transcript, const std::string& command);
// Lines of text that contain needle.
int countLinesWith(const std::string& text, const std::string& needle);

// How long a whole run may take before it counts as hung: a guard, not a measure of speed
// (defined for each system beside its runner).
extern const double RUN_TIMEOUT_SECONDS;

// Seconds on a steady clock.
double now();

#ifndef _WIN32
// The user and group the program runs as when a test that runs as root drops privileges, so that
// permissions apply to it.
const uid_t UNPRIVILEGED_ID = 65534;
// Why tests that drop privileges cannot run here, or "" when they can: as root they need to drop
// to the unprivileged user, which a restricted container may refuse.
std::string permissionTestObstacle();

// Processes whose parent is pid.
std::vector<pid_t> childrenOf(pid_t pid);
bool processAlive(pid_t pid);  // exists and is not a zombie
// Resident memory of the process in kB; -1 when it is gone.
long residentKb(pid_t pid);
#endif

enum class BackEnd {
    SCRIPTED,  // tests/support's scripted back end as "java", first on PATH
    REAL,      // the build's pym.jar copied into the folder, the real java on PATH
    NONE,      // PATH holds no "java" at all
};

// Where the program's standard input comes from.
enum class Stdin {
    NOTHING,  // /dev/null, as a launcher gives it
    FILE,     // a file holding RunOptions::input (read as typed lines)
    PIPE,     // a pipe the runner writes RunOptions::input to, then closes
};

struct RunOptions {
    // The script: for the scripted back end in its format (tests/support/README.md), for the
    // real one its typed lines.
    std::string script;
    BackEnd backEnd = BackEnd::SCRIPTED;
    // The real back end shows no windows; false: it opens them on the DISPLAY the test sets.
    bool headless = true;
    // More options for the real back end's JVM (such as "-Dpym.snapshot=shots").
    std::string javaOptions;
    // The program's name as it is started (argv[0]); empty: its path.
    std::string argv0;
    // PATH of the program; empty: as the back end needs it.
    std::string path;
    // Extra environment entries (name, value).
    std::vector<std::pair<std::string, std::string>> env;
    // A command that runs the program, such as a memory checker with its options; the
    // program's path is appended. Found on the program's PATH.
    std::vector<std::string> wrapper;
    // Run as the unprivileged user when the test runs as root (the folder is given to it).
    bool dropPrivileges = false;
    // The program's standard input, and the bytes it gives (not on Windows).
    Stdin standardInput = Stdin::NOTHING;
    std::string input;
};

// One run of the program; the program starts with start().
class ProgramRun {
  public:
    ProgramRun(const fs::path& folder, RunOptions options);
    // Kills whatever still runs of the program and of what it started.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    void start();

    // Waits for the program to end; false if it is still running after the time.
    bool waitForExit(double seconds);
    // Once the program has ended: waits for everything it started to end too. Returns how many
    // of those processes still run after the time (they are then killed; on Windows the count
    // is 1 for any number).
    int waitForBackEnd(double seconds);
    // Ends the program at once.
    void kill();

#ifndef _WIN32
    pid_t pid() const { return child; }
    // Sends the signal to the program.
    void signal(int sig);
    // The program's first child process (its back end), or -1 when there is none.
    pid_t backEndPid() const;
#endif

    bool exited() const { return done; }
    // Exit status, or -1 when ended by a signal.
    int exitStatus() const { return status; }
    int termSignal() const { return signalNumber; }
    // Seconds from start to end.
    double elapsed() const { return seconds; }

    // The console as the user saw it (the real back end writes it only as it ends).
    std::string transcript() const;
    // Every request line (scripted back end only).
    std::vector<std::string> requests() const;
    std::string standardOutput() const;
    std::string standardError() const;
    // The back end's command line as it was started (scripted back end only).
    std::string backEndCommandLine() const;
    // The scripted back end's process id once it has written it at its start, else -1.
    int scriptedBackEndId() const;
    // Ends the scripted back end's process at once, as the system ends a process from outside
    // (SIGKILL, TerminateProcess), and waits until it is gone.
    void killScriptedBackEnd();

  private:
    fs::path folder;
    RunOptions options;
    test_helpers::TempFolder own{"cellvane-run"};
#ifdef _WIN32
    void* process = nullptr;  // handles
    void* goneRead = nullptr;
#else
    std::vector<pid_t> holdersOfTheRun() const;

    int goneRead = -1;
    pid_t child = -1;
#endif
    bool done = false;
    int status = -1;
    int signalNumber = 0;
    double seconds = 0;
    double startTime = 0;
};

// A whole run: starts the program, waits (at most the given seconds) for its end and then for
// what it started.
struct Outcome {
    bool ended = false;   // false: still running after the time, then killed
    int exitStatus = -1;  // -1 when ended by a signal
    int signal = 0;
    double seconds = 0;
    std::string transcript;
    std::vector<std::string> requests;
    std::string standardOutput;
    std::string standardError;
    std::string backEndCommandLine;
    // Processes the run started still running 10 s after the program ended.
    int leftBehind = 0;
};
Outcome runProgram(const fs::path& folder, const RunOptions& options,
                   double timeoutSeconds = RUN_TIMEOUT_SECONDS);

}  // namespace harness
