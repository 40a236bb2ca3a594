#ifdef _WIN32

#include "platform/os_files.h"

#include <windows.h>

#include <cstdio>

namespace {

// The name's attributes, or INVALID_FILE_ATTRIBUTES when it does not exist or cannot be asked.
DWORD attributesOf(const std::string& path) {
    return GetFileAttributesA(path.c_str());
}

bool exists(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool osPathExists(const std::string& path) {
    return exists(attributesOf(path));
}

// Ordinary files carry the archive, read-only or hidden flags as often as the normal one (which
// the system gives only to a file with no other flag), so a file is what is neither a folder
// nor a device.
bool osIsRegularFile(const std::string& path) {
    DWORD attributes = attributesOf(path);
    return exists(attributes) &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool osIsDirectory(const std::string& path) {
    DWORD attributes = attributesOf(path);
    return exists(attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool osIsSymbolicLink(const std::string& path) {
    DWORD attributes = attributesOf(path);
    return exists(attributes) && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool osChangeDirectory(const std::string& path) {
    return SetCurrentDirectoryA(path.c_str()) != 0;
}

std::string osCurrentDirectory() {
    std::vector<char> buffer(MAX_PATH + 1);
    while (true) {
        DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            return "";
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        buffer.resize(length + 1);  // too small: length is the size it needs
    }
}

bool osMakeDirectory(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool osReadDirectory(const std::string& path, std::vector<std::string>& names) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    names.clear();
    do {
        names.push_back(entry.cFileName);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return true;
}

bool osRemoveFile(const std::string& path) {
    return std::remove(path.c_str()) == 0;
}

bool osRenameFile(const std::string& oldName, const std::string& newName) {
    return std::rename(oldName.c_str(), newName.c_str()) == 0;
}

char osDirectorySeparator() {
    return '\\';
}

char osSearchPathSeparator() {
    return ';';
}

#endif  // _WIN32
