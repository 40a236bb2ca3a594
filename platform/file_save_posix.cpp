/*
 * Saves by filling a uniquely named sibling of the target and renaming it over the target. Sharing
 * a folder keeps both on one file system, as rename requires. A failed write or rename removes the
 * sibling.
 */
#ifndef _WIN32

#include "platform/file_save.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

std::string createFileBeside(const std::string& path) {
    // mkstemp writes the chosen name into its argument, so it needs a writable, null-terminated
    // copy.
    std::vector<char> pattern(path.begin(), path.end());
    const std::string suffix = ".XXXXXX";
    pattern.insert(pattern.end(), suffix.begin(), suffix.end());
    pattern.push_back('\0');
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return "";
    struct stat existing;
    mode_t mode;
    if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 0777;
    } else {
        // Reading the umask means setting it, so it is put back at once; a mask of 022 gives 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    close(fd);
    return std::string(pattern.data());
}

}  // namespace

SaveOutcome saveFile(const std::string& path,
                     const std::function<void(std::ostream&)>& writeContent) {
    // Rename needs write permission on the folder, not the file, so a read-only file is refused
    // here.
    if (faccessat(AT_FDCWD, path.c_str(), F_OK, AT_EACCESS) == 0 &&
        faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return SaveOutcome::OPEN_FAILED;
    std::string target = path;
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = realpath(path.c_str(), nullptr)) {
            target = resolved;
            free(resolved);
        }
    }
    std::string tempName = createFileBeside(target);
    if (tempName.empty())
        return SaveOutcome::OPEN_FAILED;
    std::ofstream out(tempName);
    bool written = false;
    if (out.is_open()) {
        writeContent(out);
        out.flush();
        out.close();
        // Buffered bytes may fail only at flush or close, so the state is read after both.
        written = !out.fail();
    }
    if (!written || std::rename(tempName.c_str(), target.c_str()) != 0) {
        std::remove(tempName.c_str());
        return SaveOutcome::WRITE_FAILED;
    }
    return SaveOutcome::SAVED;
}

#endif  // _WIN32
