/*
 * Runs a program in its own folder with a scripted or a real back end and collects its exit
 * status, standard error and transcript for tests to check. A session writes its script into the
 * folder, starts the program there, is polled until the program ends, and is read back through
 * files in that same folder. Process states come from /proc, so the code is tied to Linux. The
 * calling process makes itself the reaper of orphaned descendants, and the clean-up waits on all
 * its children, so sessions should not overlap with other children the caller still wants to wait
 * for.
 */
#include "tests/hardening/program_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace hardening {

namespace fs = std::filesystem;

std::string programPath() {
    return CELLVANE_BINARY;
}
std::string fakeJavaDir() {
    return CELLVANE_FAKE_JAVA_DIR;
}
std::string realBackEndJar() {
    return CELLVANE_BACK_END_JAR;
}

// Follows symbolic links, so a dangling link counts as missing, while a directory counts as
// existing.
bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A file that cannot be opened reads as an empty string. The /proc helpers below rely on this to
// notice that a process has gone.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the buffer, so the check that follows also catches a write that fails only
    // at that point, such as on a full disk.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// A final line break adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

int countLinesWith(const std::string& text, const std::string& needle) {
    int count = 0;
    for (const std::string& line : splitLines(text))
        if (line.find(needle) != std::string::npos)
            count++;
    return count;
}

// Returns an empty string when permission tests can run, otherwise the reason to skip them.
// Without root there is nothing to drop, so file modes already apply.
std::string permissionTestObstacle() {
    if (geteuid() != 0)
        return "";
    // Try the drop in a throw-away child: the test process itself stays root.
    pid_t pid = fork();
    if (pid == 0) {
        bool ok = setgroups(0, nullptr) == 0 && setgid(UNPRIVILEGED_ID) == 0 &&
                  setuid(UNPRIVILEGED_ID) == 0 && geteuid() == UNPRIVILEGED_ID &&
                  access(programPath().c_str(), X_OK) == 0;
        // Leaves without running exit handlers or flushing the stream buffers copied from the
        // parent, which would otherwise be written twice.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    return "running as root and cannot run the program as an unprivileged user (uid 65534), "
           "so file permissions would not apply to it";
}

const std::string PROMPT = "Enter command: ";

// Returns the text between the first echo of the command and the next prompt, or up to the end if
// no prompt follows. The line break in the search text keeps "get A1" from matching "get A10". A
// command given twice yields its first reply.
std::string replyTo(const std::string& transcript, const std::string& command) {
    std::string echoed = PROMPT + command + "\n";
    size_t start = transcript.find(echoed);
    if (start == std::string::npos)
        return "<command not reached>";
    start += echoed.size();
    size_t end = transcript.find(PROMPT, start);
    return transcript.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Seconds on a clock that never jumps when the system time is set. Only differences between two
// readings mean anything.
double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "cellvane-hardening-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated copy
    // of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    dir = buffer.data();
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Folders made read-only by a test must be writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(dir, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // The permissions are widened before the iterator advances, since advancing is what opens
        // the folder and goes down into it.
        if (it->is_directory(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(dir, ignored);
}

void giveTreeToUnprivileged(const std::string& dir) {
    if (geteuid() != 0)
        return;
    if (chown(dir.c_str(), UNPRIVILEGED_ID, UNPRIVILEGED_ID) != 0)
        throw std::runtime_error("chown failed");
    // Modes stay: a file made unreadable on purpose stays unreadable to its new owner.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // lchown changes a symbolic link itself and leaves its target alone, which may lie outside
        // the folder.
        if (lchown(entry.path().c_str(), UNPRIVILEGED_ID, UNPRIVILEGED_ID) != 0)
            throw std::runtime_error("chown failed");
    }
}

// Finds children by scanning /proc for entries whose parent is the given process. Ended children
// that have not been reaped are listed too; processAlive tells them apart.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> result;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return result;
    while (struct dirent* entry = readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        std::string stat = readFile("/proc/" + std::string(entry->d_name) + "/stat");
        // The command name stands in parentheses and may itself hold spaces or parentheses, so
        // fields are counted from the last one: "12 (a) b) S 7" gives state S and parent 7.
        size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent)
            result.push_back(static_cast<pid_t>(pid));
    }
    closedir(proc);
    return result;
}

// A zombie has ended and only waits to be reaped, so it counts as not alive even though its /proc
// entry remains.
bool processAlive(pid_t pid) {
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    rest >> state;
    return state != "Z" && state != "X";
}

// Resident memory in kilobytes: "VmRSS:    5120 kB" gives 5120. The result is -1 when the line is
// absent, as it is for a process that has gone or is a zombie.
long residentKb(pid_t pid) {
    std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

ProgramSession::ProgramSession(const std::string& folder, SessionOptions options)
    : folder(folder), options(std::move(options)) {
    // Back ends orphaned by a killed program come to this process, which can then wait for
    // them and see that they end.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

// Kills a program that is still running, then loops until this process has no children at all.
// Each 10 seconds without success brings another round of SIGKILL.
ProgramSession::~ProgramSession() {
    if (child > 0 && !done) {
        kill(child, SIGKILL);
        waitForExit(10);
    }
    // Reap back ends that ended after their program (this process is their subreaper); a
    // back end that outlives its program by far is killed so that no test leaves one behind.
    double deadline = now() + 10;
    while (true) {
        pid_t pid = waitpid(-1, nullptr, WNOHANG);
        if (pid > 0)
            continue;
        if (pid < 0)
            break;  // no children left
        if (now() > deadline) {
            for (pid_t left : childrenOf(getpid()))
                kill(left, SIGKILL);
            deadline = now() + 10;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ProgramSession::start() {
    std::string scriptText;
    for (const std::string& line : options.script)
        scriptText += line + "\n";
    writeFile(folder + "/script", scriptText);
    writeFile(folder + "/transcript", "");

    std::vector<std::string> env;
    // PATH and JDK_JAVA_OPTIONS are left out of the inherited environment because the run sets its
    // own; keeping them would leave two entries of one name or let the caller's Java settings leak
    // in.
    for (char** e = environ; *e != nullptr; e++) {
        std::string entry = *e;
        if (entry.compare(0, 5, "PATH=") == 0)
            continue;
        if (entry.compare(0, 16, "JDK_JAVA_OPTIONS") == 0)
            continue;
        env.push_back(entry);
    }
    const char* inherited = std::getenv("PATH");
    std::string path = options.path;
    if (options.realBackEnd) {
        fs::copy_file(realBackEndJar(), folder + "/pym.jar", fs::copy_options::overwrite_existing);
        if (path.empty())
            path = inherited ? inherited : "/usr/bin:/bin";
        // The java launcher reads extra options from this variable and splits them at white space,
        // so the folder's path must not contain any.
        env.push_back("JDK_JAVA_OPTIONS=-Dpym.headless=true -Dpym.script=" + folder +
                      "/script -Dpym.transcript=" + folder + "/transcript " + options.javaOptions);
    } else {
        // The folder of the scripted java goes first, so a java found there wins over one further
        // along. A path given in the options replaces the whole search path instead.
        if (path.empty())
            path = fakeJavaDir() + ":" + (inherited ? inherited : "/usr/bin:/bin");
        env.push_back("CELLVANE_SCRIPT=" + folder + "/script");
        env.push_back("CELLVANE_TRANSCRIPT=" + folder + "/transcript");
        if (options.requestLog)
            env.push_back("CELLVANE_REQUEST_LOG=" + folder + "/requests");
    }
    env.push_back("PATH=" + path);
    for (const auto& extra : options.env)
        env.push_back(extra.first + "=" + extra.second);

    // These pointers refer to the strings' own storage, so neither env nor words may change from
    // here until the exec.
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = options.wrapper;
    words.push_back(programPath());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string outPath = folder + "/stdout";
    std::string errPath = folder + "/stderr";
    // The output files are created before the tree is handed over, so they belong to the
    // unprivileged user as well. Opening them again in the child truncates them but keeps the
    // owner.
    bool drop = options.dropPrivileges && geteuid() == 0;
    if (drop) {
        writeFile(folder + "/stdout", "");
        writeFile(folder + "/stderr", "");
        giveTreeToUnprivileged(folder);
    }

    startTime = now();
    child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(125);
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || out < 0 || err < 0)
            _exit(125);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // process. Both the ignored signal and the limit survive the exec.
        if (options.fileSizeLimit >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit;
            limit.rlim_cur = static_cast<rlim_t>(options.fileSizeLimit);
            limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(125);
        }
        if (drop) {
            // Groups must go first: after setuid the process no longer has the right to change
            // them.
            if (setgroups(0, nullptr) != 0 || setgid(UNPRIVILEGED_ID) != 0 ||
                setuid(UNPRIVILEGED_ID) != 0)
                _exit(126);
        }
        if (options.wrapper.empty()) {
            execve(argv[0], argv.data(), envp.data());
        } else {
            // execvp takes no environment argument and looks up the wrapper through environ, so
            // replacing it makes both the search and the new program use this run's settings.
            environ = envp.data();
            execvp(argv[0], argv.data());
        }
        _exit(127);
    }
}

// Polls at least once, even with a limit of 0. The result is remembered because a process can be
// reaped only once. On false the program is still running and can be waited for again.
bool ProgramSession::waitForExit(double limit) {
    if (done)
        return true;
    double deadline = now() + limit;
    while (true) {
        int raw = 0;
        pid_t pid = waitpid(child, &raw, WNOHANG);
        if (pid == child) {
            done = true;
            seconds = now() - startTime;
            if (WIFEXITED(raw))
                status = WEXITSTATUS(raw);
            if (WIFSIGNALED(raw))
                signalNumber = WTERMSIG(raw);
            return true;
        }
        if (now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ProgramSession::signal(int sig) {
    // Once the program is reaped its number may be reused, so no signal is sent after that.
    if (child > 0 && !done)
        kill(child, sig);
}

// Must be asked while the program runs: once it ends, its children get a new parent and are no
// longer found here.
pid_t ProgramSession::backEndPid() const {
    if (child <= 0)
        return -1;
    std::vector<pid_t> kids = childrenOf(child);
    return kids.empty() ? -1 : kids.front();
}

std::string ProgramSession::stderrText() const {
    return readFile(folder + "/stderr");
}
std::string ProgramSession::transcript() const {
    return readFile(folder + "/transcript");
}
std::string ProgramSession::requests() const {
    return readFile(folder + "/requests");
}

RunResult runSession(const std::string& folder, const SessionOptions& options,
                     double timeoutSeconds) {
    ProgramSession session(folder, options);
    session.start();
    RunResult result;
    result.ended = session.waitForExit(timeoutSeconds);
    result.status = session.exitStatus();
    result.signal = session.termSignal();
    result.seconds = session.elapsed();
    result.stderrText = session.stderrText();
    result.transcript = session.transcript();
    if (result.ended) {
        // The back end, orphaned by its program's end, comes to this process (the subreaper).
        double deadline = now() + 10;
        // waitpid gives 0 while children are running and -1 when none remain, so the loop ends
        // early once all are reaped. Whatever is still alive after 10 seconds is counted as left
        // behind.
        while (waitpid(-1, nullptr, WNOHANG) >= 0 && now() < deadline) {
            if (childrenOf(getpid()).empty())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (pid_t pid : childrenOf(getpid()))
            if (processAlive(pid))
                result.leftBehind++;
    }
    return result;
}

}  // namespace hardening
