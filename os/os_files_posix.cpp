#ifndef _WIN32

#include "os/os_files.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

bool osPathExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool osIsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool osIsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool osIsSymbolicLink(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool osChangeDirectory(const std::string& path) {
    return chdir(path.c_str()) == 0;
}

std::string osCurrentDirectory() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return "";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool osMakeDirectory(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0;
}

bool osReadDirectory(const std::string& path, std::vector<std::string>& names) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return false;
    names.clear();
    while (struct dirent* entry = readdir(dir))
        names.push_back(entry->d_name);
    closedir(dir);
    return true;
}

bool osRemoveFile(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

bool osRenameFile(const std::string& oldName, const std::string& newName) {
    return rename(oldName.c_str(), newName.c_str()) == 0;
}

char osDirectorySeparator() {
    return '/';
}

char osSearchPathSeparator() {
    return ':';
}

#endif  // _WIN32
