/*
 * Answers path queries and carries out directory and file operations by forwarding them to the os
 * layer. Changing, creating and listing directories report a refusal through error(), and
 * createDirectoryPath relies on createDirectory for that. Only deletion and renaming pass their
 * paths through toNativePath first; the other calls hand the path on with its slashes as given.
 */
#include <algorithm>

#include "lib/error.h"
#include "os/os_files.h"
#include "platform/platform.h"

// The members of Platform that reach the local file system; the request catalogue is in
// platform.cpp.

// File system.

bool Platform::fileExists(const std::string& path) {
    return osPathExists(path);
}

bool Platform::isFile(const std::string& path) {
    return osIsRegularFile(path);
}

bool Platform::isDirectory(const std::string& path) {
    return osIsDirectory(path);
}

bool Platform::isSymbolicLink(const std::string& path) {
    return osIsSymbolicLink(path);
}

void Platform::setCurrentDirectory(const std::string& path) {
    // The change is attempted only once the path is known to be a directory; either refusal gives
    // the same message.
    if (!osIsDirectory(path) || !osChangeDirectory(path)) {
        error("setCurrentDirectory: Can't change to " + path);
    }
}

std::string Platform::getCurrentDirectory() {
    return osCurrentDirectory();
}

void Platform::createDirectory(const std::string& path) {
    if (!osMakeDirectory(path))
        error("createDirectory: Can't create " + path);
}

void Platform::createDirectoryPath(const std::string& path) {
    // Every prefix that ends before a "/" (the root and empty prefixes aside), then the path.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        // The search starts at index 1, so the prefix is never empty and back() below is valid.
        std::string prefix = path.substr(0, slash);
        // For "a//b" the second slash gives "a/", skipped because "a" was dealt with one step
        // earlier.
        if (prefix.back() == '/' || osIsDirectory(prefix))
            continue;
        createDirectory(prefix);
    }
    if (!path.empty() && !osIsDirectory(path))
        createDirectory(path);
}

void Platform::listDirectory(const std::string& path, std::vector<std::string>& list) {
    std::vector<std::string> entries;
    // An empty path lists the current directory.
    if (!osReadDirectory(path.empty() ? "." : path, entries)) {
        error("listDirectory: Can't list directory");
    }
    list.clear();
    for (const std::string& name : entries) {
        if (name != "." && name != "..")
            list.push_back(name);
    }
    // Sorting by byte value makes the result independent of the order the system returns; "B"
    // comes before "a".
    std::sort(list.begin(), list.end());
}

void Platform::listDirectory(const std::string& path, Vector<std::string>& list) {
    std::vector<std::string> names;
    listDirectory(path, names);
    // Starts from an empty Vector, so earlier contents don't survive.
    list = Vector<std::string>();
    for (const std::string& name : names)
        list.add(name);
}

void Platform::deleteFile(const std::string& path) {
    osRemoveFile(toNativePath(path));
}

void Platform::renameFile(const std::string& oldName, const std::string& newName) {
    osRenameFile(toNativePath(oldName), toNativePath(newName));
}

std::string Platform::toNativePath(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '/', osDirectorySeparator());
    return native;
}

std::string Platform::directorySeparator() {
    return std::string(1, osDirectorySeparator());
}

std::string Platform::searchPathSeparator() {
    return std::string(1, osSearchPathSeparator());
}
