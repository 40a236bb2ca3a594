#pragma once

// Runs the built program the way a user starts it, in a folder of its own, and lets a test
// interfere with it while it runs: limits, lost privileges, a back end that is stopped or
// killed, the program itself killed.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace hardening {

// Paths fixed by the build.
std::string programPath();     // the built program
std::string fakeJavaDir();     // folder holding the scripted back end named "java"
std::string realBackEndJar();  // the real back end's archive; may not exist

bool fileExists(const std::string& path);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
std::vector<std::string> splitLines(const std::string& text);
// Lines of text that contain needle.
int countLinesWith(const std::string& text, const std::string& needle);

// The user and group a test runs the program as when it runs as root, so that permissions
// apply to the program.
const uid_t UNPRIVILEGED_ID = 65534;

// Why permission tests cannot run here, or "" when they can: as root they need to drop to an
// unprivileged user, which a restricted container may refuse.
std::string permissionTestObstacle();

// Gives the whole tree to the unprivileged user, modes unchanged (only when running as root).
void giveTreeToUnprivileged(const std::string& dir);

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return dir; }
    std::string operator/(const std::string& name) const { return dir + "/" + name; }

  private:
    std::string dir;
};

struct SessionOptions {
    // Typed lines for the scripted back end (README of tests/support), written to a script
    // file in the folder. Ignored by the real back end, which gets realScript instead.
    std::vector<std::string> script;
    // PATH of the program; empty: the scripted back end's folder, then the inherited PATH.
    std::string path;
    // Extra environment entries (name, value).
    std::vector<std::pair<std::string, std::string>> env;
    // Run with the real back end (build's pym.jar copied into the folder, real java on PATH,
    // headless, typed lines from the script file).
    bool realBackEnd = false;
    // More options for the real back end's JVM.
    std::string javaOptions;
    // Limit on the size of files the program (and its back end) may write; SIGXFSZ is
    // ignored so that a write beyond it fails instead of killing the writer. -1: none.
    long fileSizeLimit = -1;
    // Run as the unprivileged user when the test runs as root.
    bool dropPrivileges = false;
    // A command that runs the program, such as a memory checker with its options; the
    // program's path is appended. Found on PATH as the program's PATH says.
    std::vector<std::string> wrapper;
    // Record every request line in the folder's "requests" file (scripted back end only).
    bool requestLog = false;
};

// One run of the program. The transcript is the console text as the user saw it.
class ProgramSession {
  public:
    ProgramSession(const std::string& folder, SessionOptions options);
    // Kills whatever still runs of the program (never its back end, which must end alone).
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    void start();
    pid_t pid() const { return child; }

    // Waits for the program to end; false if it is still running after the time.
    bool waitForExit(double seconds);
    // Sends the signal to the program.
    void signal(int sig);

    // The program's child process (its back end), or -1 when there is none yet.
    pid_t backEndPid() const;

    bool exited() const { return done; }
    // Exit status, or -1 when ended by a signal.
    int exitStatus() const { return status; }
    int termSignal() const { return signalNumber; }
    // Seconds from start to end.
    double elapsed() const { return seconds; }

    std::string stderrText() const;
    std::string transcript() const;
    std::string requests() const;

  private:
    std::string folder;
    SessionOptions options;
    pid_t child = -1;
    bool done = false;
    int status = -1;
    int signalNumber = 0;
    double seconds = 0;
    double startTime = 0;
};

// Runs a whole session, waits (at most the given seconds) for its end, then for its back end.
struct RunResult {
    bool ended = false;
    int status = -1;
    int signal = 0;
    double seconds = 0;
    std::string stderrText;
    std::string transcript;
    // Processes of the run (its back end) still running 10 s after the program ended.
    int leftBehind = 0;
};
RunResult runSession(const std::string& folder, const SessionOptions& options,
                     double timeoutSeconds = 120);

// The command prompt, as the transcript shows it.
extern const std::string PROMPT;

// The reply the program printed to the given command: the text between that command's
// echoed line and the next prompt ("<command not reached>" when it was never typed).
std::string replyTo(const std::string& transcript, const std::string& command);

// Seconds on a steady clock.
double now();

// Processes whose parent is pid.
std::vector<pid_t> childrenOf(pid_t pid);
bool processAlive(pid_t pid);  // exists and is not a zombie
// Resident memory of the process in kB, from /proc; -1 when it is gone.
long residentKb(pid_t pid);

}  // namespace hardening
