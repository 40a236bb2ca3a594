/*
 * Runs the program under test as a child process and watches it through /proc. start() writes the
 * script and input files, builds the environment for the chosen kind of back end, then forks and
 * execs; waitForExit() reaps the child and records how it ended, and waitForBackEnd() waits for
 * whatever it left running. Two pieces of state carry this: child with done, which tell whether
 * the pid may still be signalled, and goneRead, the read end of a pipe whose write end the run's
 * processes inherit. start() has to come before the waits, and the destructor collects what is
 * left.
 */
#include "tests/support/program_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/child_process.h"

// The program started with fork and exec, watched through /proc.

namespace harness {

const double RUN_TIMEOUT_SECONDS = 60;

using test_helpers::readFile;
using test_helpers::writeFile;

// Takes PATH apart at the colons. With "/usr/bin:/bin" the entries span 0 to 8 and 9 to 13, then
// start becomes 14, past the size, and the loop ends. Empty entries are skipped, so an unset PATH
// finds nothing.
bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find(':', start);
        if (end == std::string::npos)
            end = rest.size();
        std::string dir = rest.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Returns an empty text when permission tests can run, otherwise the reason why they cannot.
// Without root, file modes apply to the process already.
std::string permissionTestObstacle() {
    if (geteuid() != 0)
        return "";
    // Try the drop in a throw-away child: the test process itself stays root.
    pid_t pid = fork();
    if (pid == 0) {
        // Groups go first: once setuid has given up root, the process may no longer change them.
        // access checks with the real user id, which setuid called by root changes too.
        bool ok = setgroups(0, nullptr) == 0 && setgid(UNPRIVILEGED_ID) == 0 &&
                  setuid(UNPRIVILEGED_ID) == 0 && geteuid() == UNPRIVILEGED_ID &&
                  access(programPath().c_str(), X_OK) == 0;
        // _exit leaves out the exit handlers and the buffered output that the child copied from
        // the test process.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    return "running as root and cannot run the program as an unprivileged user (uid 65534), "
           "so file permissions would not apply to it";
}

namespace {

// The numeric names of /proc: every process there is.
std::vector<pid_t> allProcesses() {
    std::vector<pid_t> result;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return result;
    while (struct dirent* entry = readdir(proc)) {
        char* end = nullptr;
        // Names such as "self" give 0, and a name with anything after its digits fails the test of
        // *end.
        long pid = std::strtol(entry->d_name, &end, 10);
        if (pid > 0 && *end == '\0')
            result.push_back(static_cast<pid_t>(pid));
    }
    closedir(proc);
    return result;
}

// The fields of /proc/PID/stat after the command name: state, parent, ...
std::istringstream statFields(pid_t pid) {
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name may itself hold blanks and parentheses, so only the last ')' ends it: "42
    // (a) b) S 7" leaves " S 7". Text without one gives an empty stream, on which the callers'
    // reads fail.
    size_t close = stat.rfind(')');
    return std::istringstream(close == std::string::npos ? "" : stat.substr(close + 1));
}

// Gives the whole tree to the unprivileged user, modes unchanged (only when running as root).
void giveTreeToUnprivileged(const fs::path& dir) {
    if (geteuid() != 0)
        return;
    if (chown(dir.c_str(), UNPRIVILEGED_ID, UNPRIVILEGED_ID) != 0)
        throw std::runtime_error("chown failed");
    // Modes stay: a file made unreadable on purpose stays unreadable to its new owner.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // lchown changes a symbolic link itself, so a link that points out of the tree leaves its
        // target's owner alone.
        if (lchown(entry.path().c_str(), UNPRIVILEGED_ID, UNPRIVILEGED_ID) != 0)
            throw std::runtime_error("chown failed");
    }
}

}  // namespace

std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> result;
    for (pid_t pid : allProcesses()) {
        std::istringstream rest = statFields(pid);
        std::string state;
        long ppid = 0;
        if (rest >> state >> ppid && ppid == parent)
            result.push_back(pid);
    }
    return result;
}

bool processAlive(pid_t pid) {
    std::istringstream rest = statFields(pid);
    std::string state;
    // A zombie counts as gone: it has ended and only waits for its parent to collect it.
    return static_cast<bool>(rest >> state) && state != "Z" && state != "X";
}

long residentKb(pid_t pid) {
    std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line)) {
        // strtol skips the blanks after the colon and stops at the unit, so "VmRSS:   1234 kB"
        // gives 1234. Without such a line the result is -1.
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

ProgramRun::ProgramRun(const fs::path& folder, RunOptions options)
    : folder(folder), options(std::move(options)) {}

ProgramRun::~ProgramRun() {
    // The child goes first, since it holds the pipe too. goneRead must stay open until
    // waitForBackEnd has used it.
    if (child > 0 && !done) {
        ::kill(child, SIGKILL);
        waitForExit(10);
    }
    if (goneRead >= 0) {
        waitForBackEnd(10);
        close(goneRead);
    }
}

void ProgramRun::start() {
    writeFile(own / "script", options.script);
    writeFile(own / "transcript", "");
    fs::create_directory(own / "empty-bin");

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; e++) {
        std::string entry = *e;
        // PATH is added again below with the run's own value, and settings of the test's
        // surroundings for the runtime or the back end must not leak into the run.
        if (entry.compare(0, 5, "PATH=") == 0 || entry.compare(0, 17, "JDK_JAVA_OPTIONS=") == 0 ||
            entry.compare(0, 9, "CELLVANE_") == 0)
            continue;
        env.push_back(entry);
    }
    const char* inherited = std::getenv("PATH");
    std::string inheritedPath = inherited ? inherited : "/usr/bin:/bin";
    std::string path = options.path;
    switch (options.backEnd) {
        case BackEnd::SCRIPTED:
            if (path.empty())
                path = fakeJavaDir() + ":" + inheritedPath;
            env.push_back("CELLVANE_SCRIPT=" + (own / "script").string());
            env.push_back("CELLVANE_TRANSCRIPT=" + (own / "transcript").string());
            env.push_back("CELLVANE_REQUEST_LOG=" + (own / "requests").string());
            env.push_back("CELLVANE_COMMAND_LINE=" + (own / "command-line").string());
            env.push_back("CELLVANE_PID_FILE=" + (own / "back-end-pid").string());
            break;
        case BackEnd::REAL: {
            // The run's folder becomes the working directory in the child. The copy is made before
            // the tree changes owner, so the new owner gets it too.
            fs::copy_file(backEndJar(), folder / "pym.jar", fs::copy_options::overwrite_existing);
            if (path.empty())
                path = inheritedPath;
            // Typed lines from the program's standard input go without a script and a
            // transcript (the session is on its standard output), and then without any option
            // at all, so that the runtime has no note about them to print.
            std::vector<std::string> java;
            if (options.standardInput == Stdin::NOTHING)
                java.push_back("-Dpym.transcript=" + (own / "transcript").string());
            if (options.headless)
                java.push_back("-Dpym.headless=true");
            if (options.headless || !options.script.empty())
                java.push_back("-Dpym.script=" + (own / "script").string());
            if (!options.javaOptions.empty())
                java.push_back(options.javaOptions);
            std::string joined;
            for (const std::string& option : java)
                joined += (joined.empty() ? "" : " ") + option;
            if (!joined.empty())
                env.push_back("JDK_JAVA_OPTIONS=" + joined);
            break;
        }
        case BackEnd::NONE:
            if (path.empty())
                path = (own / "empty-bin").string();
            break;
    }
    env.push_back("PATH=" + path);
    for (const auto& [name, value] : options.env)
        env.push_back(name + "=" + value);

    // envp and argv only point into the strings of env, argv0 and words, so these must not change
    // or grow from here until the exec.
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = options.wrapper;
    words.push_back(programPath());
    std::string argv0 = options.argv0.empty() ? words.front() : options.argv0;
    std::vector<char*> argv;
    argv.push_back(argv0.data());
    for (size_t i = 1; i < words.size(); i++)
        argv.push_back(words[i].data());
    argv.push_back(nullptr);
    std::string outPath = (own / "stdout").string();
    std::string errPath = (own / "stderr").string();
    std::string inPath = "/dev/null";
    if (options.standardInput == Stdin::FILE) {
        inPath = (own / "stdin").string();
        writeFile(inPath, options.input);
    }
    int feed[2] = {-1, -1};
    // With O_CLOEXEC the program does not keep its own copy of the write end, which would stop it
    // from ever reading the end of its input. The copy that dup2 makes as descriptor 0 survives
    // the exec.
    if (options.standardInput == Stdin::PIPE && pipe2(feed, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    bool drop = options.dropPrivileges && geteuid() == 0;
    if (drop) {
        giveTreeToUnprivileged(folder);
        giveTreeToUnprivileged(own.path);
    }

    // Every process started from the program inherits the write end of this pipe, so the pipe
    // reads its end once the program and everything it started have gone.
    int gone[2];
    if (pipe2(gone, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    goneRead = gone[0];
    startTime = now();
    child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        // Only the write end loses its close-on-exec flag, so it passes to the program while the
        // read end does not. Exit code 125 means that the setup failed, 126 the change of user,
        // 127 the exec.
        if (fcntl(gone[1], F_SETFD, 0) != 0 || chdir(folder.c_str()) != 0)
            _exit(125);
        // Standard input as a launcher gives it, unless the test types into it: a pipe or a file
        // there is read as typed lines.
        int in = feed[0] >= 0 ? feed[0] : open(inPath.c_str(), O_RDONLY);
        // Opened before the change of user, so the descriptors come from the test's own rights and
        // keep working afterwards.
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || out < 0 || err < 0)
            _exit(125);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (drop) {
            if (setgroups(0, nullptr) != 0 || setgid(UNPRIVILEGED_ID) != 0 ||
                setuid(UNPRIVILEGED_ID) != 0)
                _exit(126);
        }
        // After the change of user, which would undo the end with the test.
        leaveTheTestsTerminal();
        if (options.wrapper.empty()) {
            execve(words.front().c_str(), argv.data(), envp.data());
        } else {
            // execvp searches the PATH of environ, so a wrapper given by its bare name is looked
            // up on the run's PATH, not on the test's.
            environ = envp.data();
            execvp(words.front().c_str(), argv.data());
        }
        _exit(127);
    }
    // While the test process held this end, the pipe would never read its end.
    close(gone[1]);
    if (feed[0] >= 0) {
        // As long as the test process had a read end itself, writing to a program that has ended
        // could block instead of failing.
        close(feed[0]);
        // A program that ends without reading must fail the write, not end the test process.
        ::signal(SIGPIPE, SIG_IGN);
        test_helpers::writeAll(feed[1], options.input);
        close(feed[1]);
    }
}

bool ProgramRun::waitForExit(double limit) {
    if (done)
        return true;
    int raw = 0;
    // waitpid gives 0 while the child runs and its pid just once, so done has to remember the
    // success for later calls. When this returns false the child is still there and can be waited
    // for again.
    if (!test_helpers::waitUntil([&] { return waitpid(child, &raw, WNOHANG) == child; }, limit))
        return false;
    done = true;
    seconds = now() - startTime;
    if (WIFEXITED(raw))
        status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        signalNumber = WTERMSIG(raw);
    return true;
}

std::vector<pid_t> ProgramRun::holdersOfTheRun() const {
    struct stat pipeStat;
    std::vector<pid_t> holders;
    if (goneRead < 0 || fstat(goneRead, &pipeStat) != 0)
        return holders;
    // Both ends of a pipe share one inode, and the links in /proc/PID/fd read like "pipe:[4711]".
    // The test process would match through its read end, hence the exception for getpid().
    std::string wanted = "pipe:[" + std::to_string(pipeStat.st_ino) + "]";
    for (pid_t pid : allProcesses()) {
        if (pid == getpid())
            continue;
        std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(fdDir, ignored)) {
            if (fs::read_symlink(entry.path(), ignored).string() == wanted) {
                holders.push_back(pid);
                break;
            }
        }
    }
    return holders;
}

int ProgramRun::waitForBackEnd(double limit) {
    if (goneRead < 0)
        return 0;
    double deadline = now() + limit;
    while (true) {
        // Worked out anew each round, so that interruptions and stray bytes do not stretch the
        // limit. With half a second left poll gets 500.
        int left = static_cast<int>((deadline - now()) * 1000);
        if (left <= 0)
            break;
        pollfd waitFor{goneRead, POLLIN, 0};
        int ready = poll(&waitFor, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char byte;
        if (read(goneRead, &byte, 1) <= 0)
            return 0;  // the end: nothing of the run holds the pipe any more
    }
    // Time is up: what still holds the pipe is killed, and the count tells the caller how many had
    // not ended by themselves. 0 is also the result when everything left in time.
    std::vector<pid_t> left = holdersOfTheRun();
    for (pid_t pid : left)
        ::kill(pid, SIGKILL);
    return static_cast<int>(left.size());
}

void ProgramRun::kill() {
    signal(SIGKILL);
}

void ProgramRun::killScriptedBackEnd() {
    int id = scriptedBackEndId();
    // kill() takes 0 and negative numbers as process groups, 0 being the test's own.
    if (id <= 0)
        return;
    ::kill(id, SIGKILL);
    // Gone once it is no longer there or only a zombie waiting for the program.
    test_helpers::waitUntil([&] { return !processAlive(id); }, 10, 1);
}

std::string ProgramRun::standardError() const {
    return readFile(own / "stderr");
}

void ProgramRun::signal(int sig) {
    // Once the child has been reaped the system may give its pid to another process, so nothing is
    // sent after done.
    if (child > 0 && !done)
        ::kill(child, sig);
}

pid_t ProgramRun::backEndPid() const {
    if (child <= 0)
        return -1;
    // Only direct children are looked at. With a wrapper that stays running, child is the wrapper,
    // and the first child found may be the program itself.
    std::vector<pid_t> kids = childrenOf(child);
    return kids.empty() ? -1 : kids.front();
}

}  // namespace harness
