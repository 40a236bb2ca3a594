#include "os/file_save.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_helpers.h"

namespace {

namespace fs = std::filesystem;

using test_helpers::readFile;
using test_helpers::writeFile;

const std::string EARLIER = "A1 = 1\n";
const std::string LATER = "A1 = 2\nB1 = \"later\"\n";

SaveOutcome saveText(const std::string& path, const std::string& text) {
    return saveFile(path, [&text](std::ostream& out) { out << text; });
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t typeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Runs body in a child process, which ends with body's result, or by SIGALRM if it takes longer
// than the time-out. Returns the child's wait status.
int inChild(const std::function<int()>& body, unsigned timeoutSeconds = 30) {
    pid_t pid = fork();
    if (pid == 0) {
        alarm(timeoutSeconds);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

int exitCodeOf(SaveOutcome outcome) {
    return static_cast<int>(outcome);
}

// Ends the test process by SIGALRM if a save blocks, instead of hanging the run.
struct Deadline {
    Deadline() { alarm(30); }
    ~Deadline() { alarm(0); }
};

class FileSave : public ::testing::Test {
  public:
    std::string at(const std::string& name) const { return (temp.path / name).string(); }

    test_helpers::TempFolder temp{"cellvane-file-save"};
    std::string dir = temp.path.string();
};

TEST_F(FileSave, OutcomesAndWhatIsLeft) {
    mode_t mask = umask(0);
    umask(mask);
    struct Case {
        const char* name;
        std::function<void(FileSave&)> prepare;
        const char* saved;  // the name saved to
        SaveOutcome outcome;
        const char* holder;  // the file that must then hold LATER (or EARLIER after a failure)
        mode_t mode;         // its permission bits
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"new file", nullptr, "new.txt", SaveOutcome::SAVED, "new.txt", 0666 & ~mask,
         {"new.txt"}},
        {"private file stays private",
         [](FileSave& t) {
             writeFile(t.at("old.txt"), EARLIER);
             chmod(t.at("old.txt").c_str(), 0600);
         },
         "old.txt", SaveOutcome::SAVED, "old.txt", 0600, {"old.txt"}},
        {"link is saved through",
         [](FileSave& t) {
             writeFile(t.at("real.txt"), EARLIER);
             symlink("real.txt", t.at("link.txt").c_str());
         },
         "link.txt", SaveOutcome::SAVED, "real.txt", 0666 & ~mask, {"link.txt", "real.txt"}},
        {"dangling link creates the file it names",
         [](FileSave& t) { symlink("real.txt", t.at("link.txt").c_str()); },
         "link.txt", SaveOutcome::SAVED, "real.txt", 0666 & ~mask, {"link.txt", "real.txt"}},
        {"folder missing", nullptr, "missing/x.txt", SaveOutcome::OPEN_FAILED, nullptr, 0, {}},
        {"name is a folder",
         [](FileSave& t) {
             fs::create_directory(t.at("sub"));
             writeFile(t.at("sub/inside"), EARLIER);
         },
         "sub", SaveOutcome::WRITE_FAILED, "sub/inside", 0666 & ~mask, {"sub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directory(dir);
        if (c.prepare)
            c.prepare(*this);
        EXPECT_EQ(saveText(at(c.saved), LATER), c.outcome);
        EXPECT_EQ(namesIn(dir), c.names);
        if (c.holder != nullptr) {
            EXPECT_EQ(readFile(at(c.holder)),
                      c.outcome == SaveOutcome::SAVED ? LATER : EARLIER);
            EXPECT_EQ(fs::status(at(c.holder)).permissions(), static_cast<fs::perms>(c.mode));
        }
        if (std::string(c.saved) == "link.txt") {
            EXPECT_EQ(typeOf(at("link.txt")), S_IFLNK) << "the link stays";
        }
    }
}

// Another program holding an advisory lock (flock) on a file: a child process that takes it
// on a descriptor of its own and keeps it until released.
class LockHolder {
  public:
    LockHolder(const std::string& path, int kind) {
        int ready[2], hold[2];
        if (pipe(ready) != 0 || pipe(hold) != 0)
            throw std::runtime_error("no pipe");
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(hold[1]);
            int fd = open(path.c_str(), O_RDWR);
            char taken = fd >= 0 && flock(fd, kind) == 0 ? 'y' : 'n';
            if (write(ready[1], &taken, 1) != 1)
                _exit(1);
            char ignored;
            while (read(hold[0], &ignored, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(hold[0]);
        release_ = hold[1];
        char taken = 'n';
        if (read(ready[0], &taken, 1) != 1 || taken != 'y')
            throw std::runtime_error("the lock holder did not get the lock");
        close(ready[0]);
    }
    ~LockHolder() {
        join();
        release();
    }

    void release() {
        if (release_ < 0)
            return;
        close(release_);
        release_ = -1;
        waitpid(pid, nullptr, 0);
    }

    // Releases the lock after a short while, from a thread of its own; join() waits for it.
    void releaseSoon() {
        releaser = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            release();
        });
    }
    void join() {
        if (releaser.joinable())
            releaser.join();
    }

  private:
    pid_t pid = -1;
    int release_ = -1;
    std::thread releaser;
};

// Whether another open file could take the lock of that kind now.
bool lockFree(const std::string& path, int kind) {
    int fd = open(path.c_str(), O_RDONLY);
    bool free = fd >= 0 && flock(fd, kind | LOCK_NB) == 0;
    if (fd >= 0)
        close(fd);
    return free;
}

// A file rewritten in place is written under the exclusive lock, so that two programs saving
// it at once, or one loading it meanwhile, never mix their bytes; another program's lock is
// waited for a while, and a lock that stays fails the save without touching the file.
TEST_F(FileSave, RewriteInPlaceTakesTheLock) {
    Deadline deadline;
    writeFile(at("a.txt"), EARLIER);
    ASSERT_EQ(link(at("a.txt").c_str(), at("b.txt").c_str()), 0);  // rewritten, not replaced
    {
        LockHolder reader(at("a.txt"), LOCK_SH);
        EXPECT_EQ(saveText(at("a.txt"), LATER), SaveOutcome::OPEN_FAILED);
        EXPECT_EQ(readFile(at("a.txt")), EARLIER);
        reader.releaseSoon();
        EXPECT_EQ(saveText(at("a.txt"), LATER), SaveOutcome::SAVED) << "the lock is waited for";
        reader.join();
        EXPECT_EQ(readFile(at("b.txt")), LATER);
    }
    bool heldWhileWriting = false;
    EXPECT_EQ(saveFile(at("a.txt"),
                       [&](std::ostream& out) {
                           heldWhileWriting = !lockFree(at("a.txt"), LOCK_SH);
                           out << EARLIER;
                       }),
              SaveOutcome::SAVED);
    EXPECT_TRUE(heldWhileWriting);
    EXPECT_TRUE(lockFree(at("a.txt"), LOCK_EX)) << "released once saved";
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"a.txt", "b.txt"}));
}

std::string readAllOf(InputFile& file) {
    std::ostringstream text;
    text << file.stream().rdbuf();
    return text.str();
}

// A file opened for loading is read as its bytes are, under a shared lock: other loads go on,
// a save in place waits. A writer's lock is waited for a while; one that stays keeps the file
// from opening. What is not a regular file does not open (a FIFO without waiting for a writer).
TEST_F(FileSave, InputFileReadsUnderTheSharedLock) {
    Deadline deadline;
    const std::string bytes = std::string("A1 = 1\r\nB1 = \"x\"\n") + '\0' + "\x1a\xff";
    writeFile(at("sheet.txt"), bytes);
    {
        InputFile file(at("sheet.txt"));
        ASSERT_TRUE(file.isOpen());
        EXPECT_FALSE(lockFree(at("sheet.txt"), LOCK_EX));
        EXPECT_TRUE(lockFree(at("sheet.txt"), LOCK_SH));
        EXPECT_EQ(readAllOf(file), bytes);
    }
    EXPECT_TRUE(lockFree(at("sheet.txt"), LOCK_EX)) << "released with the file";
    {
        LockHolder writer(at("sheet.txt"), LOCK_EX);
        InputFile refused(at("sheet.txt"));
        EXPECT_FALSE(refused.isOpen());
        EXPECT_TRUE(refused.stream().bad());
        writer.releaseSoon();
        InputFile waited(at("sheet.txt"));
        writer.join();
        ASSERT_TRUE(waited.isOpen());
        EXPECT_EQ(readAllOf(waited), bytes);
    }
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0666), 0);
    fs::create_directory(at("folder"));
    for (const char* name : {"missing", "fifo", "folder"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(InputFile(at(name)).isOpen());
    }
}

// A file with a second name is rewritten, not replaced: both names show the new content.
TEST_F(FileSave, HardLinkedFileKeepsItsLinks) {
    writeFile(at("a.txt"), EARLIER);
    ASSERT_EQ(link(at("a.txt").c_str(), at("b.txt").c_str()), 0);
    EXPECT_EQ(saveText(at("a.txt"), LATER), SaveOutcome::SAVED);
    EXPECT_EQ(readFile(at("b.txt")), LATER);
    EXPECT_TRUE(fs::equivalent(at("a.txt"), at("b.txt")));
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// What a command of the acl and attr tools prints; "" when it fails.
std::string toolOutput(const std::string& command) {
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return "";
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    return pclose(pipe) == 0 ? output : "";
}

bool tool(const std::string& command) {
    return system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The file's ACL and all its extended attributes as the acl and attr tools show them.
std::string aclAndAttributes(const std::string& path) {
    return toolOutput("getfacl --omit-header --absolute-names '" + path + "'") +
           toolOutput("getfattr --dump --match=- --absolute-names '" + path + "'");
}

// Tells why the ACL and attribute tests cannot run here, or "" when they can.
std::string aclObstacle(const std::string& dir) {
    if (!tool("command -v setfacl") || !tool("command -v getfattr"))
        return "needs the acl and attr packages (setfacl, getfacl, setfattr, getfattr)";
    std::string probe = dir + "/probe";
    writeFile(probe, "");
    bool works = tool("setfacl -m u:nobody:rw '" + probe + "'") &&
                 tool("setfattr -n user.probe -v 1 '" + probe + "'");
    fs::remove(probe);
    return works ? "" : "the file system here keeps no ACLs or user attributes";
}

// A save keeps the file's ACL and extended attributes, and gives it none it did not have (an
// ACL the new file would inherit from its folder's default ACL).
TEST_F(FileSave, AclsAndExtendedAttributesStayAsTheyWere) {
    std::string obstacle = aclObstacle(dir);
    if (!obstacle.empty())
        GTEST_SKIP() << obstacle;
    struct Case {
        const char* name;
        const char* prepare;  // commands run on the file (as F) before the save
    } cases[] = {
        {"ACL and attribute", "setfacl -m u:nobody:rw F && setfattr -n user.note -v hello F"},
        {"private file with an ACL", "chmod 600 F && setfacl -m u:nobody:r,m::r F"},
        {"no ACL under a folder's default one", "setfacl -d -m u:nobody:rwx D"},
        {"default ACL and an attribute of its own",
         "setfacl -d -m u:nobody:rwx D && setfattr -n user.other -v 0x00ff F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directory(dir);
        std::string file = at("sheet.txt");
        writeFile(file, EARLIER);
        // One pass over the commands: the folder's random name may itself hold an F or a D.
        std::string command;
        for (const char* p = c.prepare; *p != '\0'; p++) {
            if (*p == 'F')
                command += "'" + file + "'";
            else if (*p == 'D')
                command += "'" + dir + "'";
            else
                command += *p;
        }
        ASSERT_TRUE(tool(command)) << command;
        std::string before = aclAndAttributes(file);
        struct stat earlier;
        ASSERT_EQ(stat(file.c_str(), &earlier), 0);

        ASSERT_EQ(saveText(file, LATER), SaveOutcome::SAVED);
        EXPECT_EQ(readFile(file), LATER);
        EXPECT_EQ(aclAndAttributes(file), before);
        struct stat later;
        ASSERT_EQ(stat(file.c_str(), &later), 0);
        EXPECT_EQ(later.st_mode, earlier.st_mode);
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"sheet.txt"});
    }
}

// An attribute the saver may read but not set (only a privileged user sets security.*) cannot
// go to a new file: the file is rewritten in place and keeps it.
TEST_F(FileSave, AttributeTheSaverCannotSetIsKeptByRewritingInPlace) {
    std::string obstacle = aclObstacle(dir);
    if (!obstacle.empty())
        GTEST_SKIP() << obstacle;
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to set a security attribute";
    const uid_t SAVER = 65534;
    std::string file = at("sheet.txt");
    writeFile(file, EARLIER);
    ASSERT_EQ(chown(dir.c_str(), SAVER, SAVER), 0);
    ASSERT_EQ(chown(file.c_str(), SAVER, SAVER), 0);
    if (!tool("setfattr -n security.cellvane -v kept '" + file + "'"))
        GTEST_SKIP() << "no security attributes can be set here";
    ASSERT_TRUE(tool("setfattr -n user.note -v hello '" + file + "'"));
    std::string before = aclAndAttributes(file);
    struct stat earlier;
    ASSERT_EQ(stat(file.c_str(), &earlier), 0);
    int status = inChild([&] {
        if (setgroups(0, nullptr) != 0 || setgid(SAVER) != 0 || setuid(SAVER) != 0)
            return 120;
        return exitCodeOf(saveText(file, LATER));
    });
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 120)
        GTEST_SKIP() << "cannot drop to an unprivileged user here";
    EXPECT_EQ(WEXITSTATUS(status), exitCodeOf(SaveOutcome::SAVED));
    EXPECT_EQ(readFile(file), LATER);
    EXPECT_EQ(aclAndAttributes(file), before);
    struct stat later;
    ASSERT_EQ(stat(file.c_str(), &later), 0);
    EXPECT_EQ(later.st_ino, earlier.st_ino) << "rewritten, not replaced";
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"sheet.txt"});
}

// Any name the file system takes can be saved, the longest included.
TEST_F(FileSave, LongNames) {
    for (size_t length : {249, 255}) {
        SCOPED_TRACE(length);
        std::string name(length, 'n');
        EXPECT_EQ(saveText(at(name), LATER), SaveOutcome::SAVED);
        EXPECT_EQ(readFile(at(name)), LATER);
        fs::remove(at(name));
    }
    EXPECT_EQ(saveText(at(std::string(256, 'n')), LATER), SaveOutcome::OPEN_FAILED);
    EXPECT_TRUE(namesIn(dir).empty());
}

// FIFOs and devices are written as an ordinary open would write them and stay what they are;
// a FIFO nobody reads is refused at once instead of blocking.
TEST_F(FileSave, SpecialFilesAreWrittenInPlace) {
    Deadline deadline;
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0666), 0);
    ASSERT_EQ(symlink("fifo", at("link-to-fifo").c_str()), 0);
    for (const char* name : {"fifo", "link-to-fifo"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(saveText(at(name), LATER), SaveOutcome::OPEN_FAILED) << "no reader";
        int reader = open(at("fifo").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        EXPECT_EQ(saveText(at(name), LATER), SaveOutcome::SAVED);
        EXPECT_EQ(test_helpers::readAll(reader), LATER);
        close(reader);
    }
    EXPECT_EQ(typeOf(at("fifo")), S_IFIFO);
    EXPECT_EQ(typeOf(at("link-to-fifo")), S_IFLNK);

    std::vector<std::string> names = {"fifo", "link-to-fifo"};
    // A null device of our own (root only), never one under /dev.
    if (mknod(at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        names.push_back("null");
        int probe = open(at("null").c_str(), O_WRONLY);  // a nodev mount refuses it
        EXPECT_EQ(saveText(at("null"), LATER),
                  probe >= 0 ? SaveOutcome::SAVED : SaveOutcome::OPEN_FAILED);
        if (probe >= 0)
            close(probe);
        struct stat st;
        ASSERT_EQ(lstat(at("null").c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        EXPECT_EQ(st.st_rdev, makedev(1, 3));
    }
    EXPECT_EQ(namesIn(dir), names);
}

// The temporary file is written through the descriptor that created it: nobody can swap a
// link in under its name between its creation and the write.
TEST_F(FileSave, TemporaryFileIsOpenedOnce) {
    writeFile(at("old.txt"), EARLIER);
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Closes are watched too: the system merges an event with an identical one just before it.
    ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_OPEN | IN_CLOSE), 0);
    ASSERT_EQ(saveText(at("old.txt"), LATER), SaveOutcome::SAVED);
    std::string events = test_helpers::readAll(watch);
    close(watch);

    std::vector<std::string> created;
    std::vector<std::string> opened;
    for (size_t at = 0; at + sizeof(inotify_event) <= events.size();) {
        const auto* event = reinterpret_cast<const inotify_event*>(events.data() + at);
        std::string name = event->len > 0 ? std::string(event->name) : "";
        if (event->mask & IN_CREATE)
            created.push_back(name);
        if ((event->mask & IN_OPEN) && name != "old.txt" && !name.empty())
            opened.push_back(name);
        at += sizeof(inotify_event) + event->len;
    }
    ASSERT_EQ(created.size(), 1u) << "one temporary file";
    EXPECT_EQ(opened, created) << "opened by its creation only";
    EXPECT_EQ(readFile(at("old.txt")), LATER);
}

// Without SIGXFSZ ignored by the caller, a file size limit fails the write instead of killing
// the process; the earlier file keeps its content whether it was to be replaced or rewritten.
TEST_F(FileSave, FileSizeLimitFailsTheWrite) {
    const std::string big(5000, 'x');
    for (bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "rewritten in place" : "replaced");
        fs::remove_all(dir);
        fs::create_directory(dir);
        writeFile(at("old.txt"), EARLIER);
        if (hardLinked) {
            ASSERT_EQ(link(at("old.txt").c_str(), at("other.txt").c_str()), 0);
        }
        std::vector<std::string> before = namesIn(dir);
        int status = inChild([&] {
            signal(SIGXFSZ, SIG_DFL);
            rlimit limit{1000, 1000};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 100;
            return exitCodeOf(saveText(at("old.txt"), big));
        });
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), exitCodeOf(SaveOutcome::WRITE_FAILED));
        EXPECT_EQ(readFile(at("old.txt")), EARLIER);
        EXPECT_EQ(namesIn(dir), before);
    }
}

// A callback that fails its stream or throws leaves the earlier file and nothing else, whether
// the file was to be replaced or rewritten in place.
TEST_F(FileSave, FailingCallbackLeavesTheEarlierFile) {
    writeFile(at("old.txt"), EARLIER);
    for (bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "rewritten in place" : "replaced");
        if (hardLinked) {
            ASSERT_EQ(link(at("old.txt").c_str(), at("other.txt").c_str()), 0);
        }
        std::vector<std::string> before = namesIn(dir);
        EXPECT_EQ(saveFile(at("old.txt"),
                           [](std::ostream& out) {
                               out << LATER;
                               out.setstate(std::ios::badbit);
                           }),
                  SaveOutcome::WRITE_FAILED);
        EXPECT_THROW(saveFile(at("old.txt"),
                              [](std::ostream& out) {
                                  out << LATER;
                                  throw std::runtime_error("no sheet");
                              }),
                     std::runtime_error);
        EXPECT_EQ(readFile(at("old.txt")), EARLIER);
        EXPECT_EQ(namesIn(dir), before);
    }
}

// A signal that ends the program in the middle of a save takes the temporary file with it, and
// the program ends as that signal ends it.
TEST_F(FileSave, SignalDuringTheSaveRemovesTheTemporaryFile) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        writeFile(at("old.txt"), EARLIER);
        int status = inChild([&] {
            signal(sig, SIG_DFL);
            rlimit noCore{0, 0};  // SIGQUIT would leave a core file
            setrlimit(RLIMIT_CORE, &noCore);
            saveFile(at("old.txt"), [sig](std::ostream& out) {
                out << LATER;
                raise(sig);
            });
            return 100;
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(readFile(at("old.txt")), EARLIER);
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"old.txt"});
    }
}

// A file its user may not write is not replaced either, although the folder would let a new
// file be renamed over it. As root the save runs as the unprivileged user, since root may write
// any file.
TEST_F(FileSave, ReadOnlyFileIsNotReplaced) {
    writeFile(at("old.txt"), EARLIER);
    ASSERT_EQ(chmod(at("old.txt").c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    const uid_t NOBODY = 65534;
    int status = inChild([&] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 ||
                               setuid(NOBODY) != 0))
            return 120;
        return exitCodeOf(saveText(at("old.txt"), LATER));
    });
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 120)
        GTEST_SKIP() << "cannot drop to an unprivileged user here";
    EXPECT_EQ(WEXITSTATUS(status), exitCodeOf(SaveOutcome::OPEN_FAILED));
    EXPECT_EQ(readFile(at("old.txt")), EARLIER);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"old.txt"});
}

// Saves by an unprivileged user (root drops to uid 65534 in a child) keep the file what it was:
// its owner and group when another member of its group saves it, and a writable file in a folder
// the saver may not write can be saved, by rewriting it.
TEST_F(FileSave, SavesByOtherUsersKeepTheFile) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of two users";
    const uid_t SAVER = 65534;
    const uid_t OWNER = 4243;
    const gid_t GROUP = 4242;
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    fs::create_directory(at("shared"));
    ASSERT_EQ(chown(at("shared").c_str(), OWNER, GROUP), 0);
    ASSERT_EQ(chmod(at("shared").c_str(), 0775), 0);
    writeFile(at("shared/sheet.txt"), EARLIER);
    ASSERT_EQ(chown(at("shared/sheet.txt").c_str(), OWNER, GROUP), 0);
    ASSERT_EQ(chmod(at("shared/sheet.txt").c_str(), 0664), 0);
    fs::create_directory(at("locked"));
    ASSERT_EQ(chmod(at("locked").c_str(), 0755), 0);
    writeFile(at("locked/mine.txt"), EARLIER);
    ASSERT_EQ(chown(at("locked/mine.txt").c_str(), SAVER, SAVER), 0);

    struct Case {
        const char* name;
        SaveOutcome outcome;
        const char* content;
    };
    const Case cases[] = {
        {"shared/sheet.txt", SaveOutcome::SAVED, LATER.c_str()},
        {"locked/mine.txt", SaveOutcome::SAVED, LATER.c_str()},
        {"locked/new.txt", SaveOutcome::OPEN_FAILED, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = inChild([&] {
            gid_t groups[] = {GROUP};
            if (setgroups(1, groups) != 0 || setgid(SAVER) != 0 || setuid(SAVER) != 0)
                return 120;
            return exitCodeOf(saveText(at(c.name), LATER));
        });
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 120)
            GTEST_SKIP() << "cannot drop to an unprivileged user here";
        EXPECT_EQ(WEXITSTATUS(status), exitCodeOf(c.outcome));
        if (c.content != nullptr) {
            EXPECT_EQ(readFile(at(c.name)), c.content);
        }
    }
    struct stat st;
    ASSERT_EQ(stat(at("shared/sheet.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, OWNER);
    EXPECT_EQ(st.st_gid, GROUP);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    EXPECT_EQ(namesIn(at("shared")), std::vector<std::string>{"sheet.txt"});
    EXPECT_EQ(namesIn(at("locked")), std::vector<std::string>{"mine.txt"});
}

}  // namespace
