#ifndef _WIN32

#include "os/file_save.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "lib/error.h"

namespace {

// The temporary file of the save in progress, for the signal handler: its name lives in a
// static buffer, and tempActive says whether that name is ours to remove.
char tempPath[PATH_MAX + 16];
volatile sig_atomic_t tempActive = 0;

const int ENDING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
const int ENDING_SIGNAL_COUNT = sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0];
struct sigaction previousActions[ENDING_SIGNAL_COUNT];
bool handlerInstalled[ENDING_SIGNAL_COUNT];

const char TEMP_NAME[] = ".cvXXXXXX";  // short enough to fit wherever the target's name fits
const int MAX_LINKS_FOLLOWED = 40;

// The signal then goes on as it would have without the save: to the handler that was there
// before (the transport's last words, say), or with its default action.
extern "C" void removeTempAndEnd(int sig) {
    if (tempActive)
        unlink(tempPath);
    bool restored = false;
    for (int i = 0; i < ENDING_SIGNAL_COUNT; i++) {
        if (ENDING_SIGNALS[i] == sig && handlerInstalled[i])
            restored = sigaction(sig, &previousActions[i], nullptr) == 0;
    }
    if (!restored)
        signal(sig, SIG_DFL);
    raise(sig);
}

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : ENDING_SIGNALS)
        sigaddset(&set, sig);
    return set;
}

// The ending signals held back while the temporary file comes and goes, so that the handler
// never sees a file that exists but is not yet recorded, or a name already renamed.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t set = endingSignals();
        sigprocmask(SIG_BLOCK, &set, &old);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old, nullptr); }

  private:
    sigset_t old;
};

// A fresh file in folder (the folder part of a path, "" or ending in "/"), made with mkostemp
// and written only through the descriptor it returned. While it lives, SIGTERM, SIGINT, SIGHUP
// and SIGQUIT remove it before they end the program; a signal the program ignores stays ignored.
class TempFile {
  public:
    explicit TempFile(const std::string& folder) {
        if (folder.size() + sizeof TEMP_NAME > sizeof tempPath)
            return;
        SignalsHeld held;
        memcpy(tempPath, folder.data(), folder.size());
        memcpy(tempPath + folder.size(), TEMP_NAME, sizeof TEMP_NAME);
        fd = mkostemp(tempPath, O_CLOEXEC);
        if (fd < 0)
            return;
        tempActive = 1;
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = removeTempAndEnd;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < ENDING_SIGNAL_COUNT; i++) {
            sigaction(ENDING_SIGNALS[i], nullptr, &previousActions[i]);
            handlerInstalled[i] = previousActions[i].sa_handler != SIG_IGN;
            if (handlerInstalled[i])
                sigaction(ENDING_SIGNALS[i], &action, nullptr);
        }
    }
    ~TempFile() { finish(nullptr); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int descriptor() const { return fd; }

    // Renames the file to target, or removes it when target is null or the rename fails.
    // True when renamed.
    bool finish(const char* target) {
        if (fd < 0 && !tempActive)
            return false;
        if (fd >= 0)
            close(fd);
        fd = -1;
        SignalsHeld held;
        bool renamed = target != nullptr && rename(tempPath, target) == 0;
        if (!renamed)
            unlink(tempPath);
        tempActive = 0;
        for (int i = 0; i < ENDING_SIGNAL_COUNT; i++) {
            if (handlerInstalled[i])
                sigaction(ENDING_SIGNALS[i], &previousActions[i], nullptr);
            handlerInstalled[i] = false;
        }
        return renamed;
    }

    // Closes the descriptor, reporting whether everything written reached the file.
    bool closeDescriptor() {
        int result = close(fd);
        fd = -1;
        return result == 0;
    }

  private:
    int fd = -1;
};

// The folder part of path: everything up to and including its last "/", or "".
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The name path ends at after following symbolic links at its end, so that the file a link
// names is the one written and the link stays; a dangling link gives the name it points to.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int i = 0; i < MAX_LINKS_FOLLOWED; i++) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(static_cast<size_t>(info.st_size) + 1, '\0');
        ssize_t length = readlink(current.c_str(), &target[0], target.size());
        if (length < 0 || static_cast<size_t>(length) >= target.size())
            return current;
        target.resize(static_cast<size_t>(length));
        current = target[0] == '/' ? target : folderOf(current) + target;
    }
    return current;  // a loop of links: opening it fails
}

// Runs the callback into memory; false when it left its stream failed.
bool produce(const std::function<void(std::ostream&)>& writeContent, std::string& content) {
    std::ostringstream out;
    writeContent(out);
    content = out.str();
    return !out.fail();
}

// Writes all of data at offset (or at the current position when offset is -1), going on after
// interruptions and partial writes; written counts what went out.
bool writeAll(int fd, const std::string& data, off_t offset, size_t& written) {
    written = 0;
    while (written < data.size()) {
        const char* from = data.data() + written;
        size_t count = data.size() - written;
        ssize_t n = offset < 0 ? write(fd, from, count)
                               : pwrite(fd, from, count, offset + static_cast<off_t>(written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const std::string& data) {
    size_t written = 0;
    return writeAll(fd, data, -1, written);
}

// The whole content of a regular file, read through its own descriptor, which must be the
// same file as `same`; false when it cannot be read.
bool readWhole(const std::string& path, const struct stat& same, std::string& content) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && info.st_dev == same.st_dev && info.st_ino == same.st_ino;
    content.clear();
    char buffer[65536];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        content.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

// Takes the advisory lock (LOCK_SH or LOCK_EX) on the open file, waiting FILE_LOCK_WAIT_MS at
// most while another open file holds a lock that excludes it. A file system without locks
// (or one that refuses this kind) counts as unlocked: the file is used as before.
bool lockWithin(int fd, int kind) {
    const long POLL_NS = 20 * 1000 * 1000;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (flock(fd, kind | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true;
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long long elapsedMs =
            (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsedMs >= FILE_LOCK_WAIT_MS)
            return false;
        struct timespec pause = {0, POLL_NS};
        nanosleep(&pause, nullptr);
    }
    return true;
}

// The new content into the fresh file beside target, which then takes target's name in one
// step; on failure the temporary file is removed and target is untouched.
SaveOutcome replaceThroughTemp(TempFile& temp, const std::string& target,
                               const std::function<void(std::ostream&)>& writeContent) {
    std::string content;
    if (!produce(writeContent, content) || !writeAll(temp.descriptor(), content) ||
        fsync(temp.descriptor()) != 0 || !temp.closeDescriptor() ||
        !temp.finish(target.c_str())) {
        temp.finish(nullptr);
        return SaveOutcome::WRITE_FAILED;
    }
    return SaveOutcome::SAVED;
}

// Rewrites the regular file open on fd in place: the new bytes over the old from the start,
// then the file cut to their length. The old content is read first and put back when the
// write fails, so that the file is left as it was (unless it could not be read).
SaveOutcome rewriteInPlace(int fd, const std::string& target, const struct stat& info,
                           const std::function<void(std::ostream&)>& writeContent) {
    // Held until the descriptor closes, when the save is over.
    if (!lockWithin(fd, LOCK_EX))
        return SaveOutcome::OPEN_FAILED;
    std::string old;
    bool kept = readWhole(target, info, old);
    std::string content;
    if (!produce(writeContent, content))
        return SaveOutcome::WRITE_FAILED;
    size_t written = 0;
    if (writeAll(fd, content, 0, written) &&
        ftruncate(fd, static_cast<off_t>(content.size())) == 0 && fsync(fd) == 0)
        return SaveOutcome::SAVED;
    if (kept) {
        // Only the bytes already overwritten need to go back; this needs no new space.
        size_t restored = 0;
        writeAll(fd, old.substr(0, written), 0, restored);
        if (ftruncate(fd, static_cast<off_t>(old.size())) == 0)
            fsync(fd);
    }
    return SaveOutcome::WRITE_FAILED;
}

// A FIFO, a device or the like is written as it is, the way an ordinary open writes it.
SaveOutcome writeSpecial(int fd, const std::function<void(std::ostream&)>& writeContent) {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return SaveOutcome::WRITE_FAILED;
    std::string content;
    if (!produce(writeContent, content) || !writeAll(fd, content))
        return SaveOutcome::WRITE_FAILED;
    return SaveOutcome::SAVED;
}

// The names of the file's extended attributes (ACLs among them, as system.posix_acl_access);
// none where the file system has none. False when they cannot be listed.
bool attributeNames(int fd, std::vector<std::string>& names) {
    names.clear();
    std::string list;
    while (true) {
        ssize_t size = flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        list.resize(static_cast<size_t>(size));
        size = flistxattr(fd, &list[0], list.size());
        if (size >= 0) {
            list.resize(static_cast<size_t>(size));
            break;
        }
        if (errno != ERANGE)  // ERANGE: the list grew meanwhile
            return false;
    }
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find('\0', at);
        if (end == std::string::npos)
            end = list.size();
        if (end > at)
            names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

// The value of one extended attribute; false when the file has none of that name or it cannot
// be read.
bool attributeValue(int fd, const std::string& name, std::string& value) {
    while (true) {
        ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<size_t>(size));
        size = fgetxattr(fd, name.c_str(), &value[0], value.size());
        if (size >= 0) {
            value.resize(static_cast<size_t>(size));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// Gives the file open on `to` exactly the extended attributes of the one open on `from`, ACLs
// included: those it lacks are set, those `from` does not have (an ACL inherited from the
// folder's default ACL, say) are removed. False when that cannot be done in full.
bool copyAttributes(int from, int to) {
    std::vector<std::string> wanted, present;
    if (!attributeNames(from, wanted) || !attributeNames(to, present))
        return false;
    for (const std::string& name : present) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    for (const std::string& name : wanted) {
        std::string value, current;
        if (!attributeValue(from, name, value))
            return false;
        // One the new file already has (a security label given to every new file) need not be
        // set, which might not be allowed.
        if (attributeValue(to, name, current) && current == value)
            continue;
        if (fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

SaveOutcome newFile(const std::string& target,
                    const std::function<void(std::ostream&)>& writeContent) {
    TempFile temp(folderOf(target));
    if (temp.descriptor() < 0)
        return SaveOutcome::OPEN_FAILED;
    // mkostemp makes the file private; it gets the permissions a newly created file gets.
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(temp.descriptor(), 0666 & ~mask) != 0)
        return SaveOutcome::OPEN_FAILED;
    return replaceThroughTemp(temp, target, writeContent);
}

// Replaced when the new file can be what the old one was (its owner, group and permissions,
// its extended attributes and ACLs, its only name, in a folder the saver may write); rewritten
// in place otherwise.
SaveOutcome saveRegular(int fd, const std::string& target, const struct stat& info,
                        const std::function<void(std::ostream&)>& writeContent) {
    if (info.st_nlink == 1) {
        TempFile temp(folderOf(target));
        // The permissions come last: they set the ACL's mask as the old file's permissions
        // match its own ACL.
        if (temp.descriptor() >= 0 &&
            fchown(temp.descriptor(), info.st_uid, info.st_gid) == 0 &&
            copyAttributes(fd, temp.descriptor()) &&
            fchmod(temp.descriptor(), info.st_mode & 0777) == 0)
            return replaceThroughTemp(temp, target, writeContent);
        temp.finish(nullptr);
    }
    return rewriteInPlace(fd, target, info, writeContent);
}

// Closes the descriptor when the save is over.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            close(fd);
    }
};

}  // namespace

SaveOutcome saveFile(const std::string& path,
                     const std::function<void(std::ostream&)>& writeContent) {
    // A file size limit then fails the write instead of ending the program.
    signal(SIGXFSZ, SIG_IGN);
    std::string target = followLinks(path);
    // Opened for writing, as an ordinary open would, but without emptying it, and without
    // waiting for a reader of a FIFO (none: ENXIO).
    Descriptor file{open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT)
            return newFile(target, writeContent);
        // A folder exists under the name, and nothing can be written in its place.
        return errno == EISDIR ? SaveOutcome::WRITE_FAILED : SaveOutcome::OPEN_FAILED;
    }
    struct stat info;
    if (fstat(file.fd, &info) != 0)
        return SaveOutcome::OPEN_FAILED;
    if (!S_ISREG(info.st_mode))
        return writeSpecial(file.fd, writeContent);
    return saveRegular(file.fd, target, info, writeContent);
}

namespace {

// Reads the file open on fd, which it closes (and so unlocks) when it goes.
class LockedFileBuffer : public std::streambuf {
  public:
    explicit LockedFileBuffer(int fd) : fd(fd) {}
    ~LockedFileBuffer() override { close(fd); }

  protected:
    int_type underflow() override {
        while (true) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                error(std::string("read: ") + strerror(errno));  // the stream turns bad
            if (n == 0)
                return traits_type::eof();
            setg(buffer, buffer, buffer + n);
            return traits_type::to_int_type(buffer[0]);
        }
    }

  private:
    int fd;
    char buffer[65536];
};

}  // namespace

InputFile::InputFile(const std::string& path) : in(nullptr) {
    // Without waiting, should the name turn out to be a FIFO after all.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info;
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !lockWithin(fd, LOCK_SH)) {
        close(fd);
        return;
    }
    buffer.reset(new LockedFileBuffer(fd));
    in.rdbuf(buffer.get());
}

InputFile::~InputFile() = default;

#endif  // _WIN32
