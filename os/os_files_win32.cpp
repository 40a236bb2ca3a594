#ifdef _WIN32

#include "os/os_files.h"

#include <windows.h>

#include <stdio.h>
#include <wchar.h>

#include <vector>

// Names are UTF-8 in the program and wide characters towards the system, so that a name typed
// or read from a file means the same file as on every other system (the ANSI calls would read
// the bytes in the local code page). A name that cannot be converted, or that Windows would
// alter, names nothing: questions answer false and actions fail.

bool osWideName(const std::string& path, std::wstring& wide) {
    wide.clear();
    if (windowsAltersName(path))
        return false;
    if (path.empty())
        return true;
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                     static_cast<int>(path.size()), nullptr, 0);
    if (length <= 0)
        return false;
    wide.resize(static_cast<size_t>(length));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                               static_cast<int>(path.size()), &wide[0], length) == length;
}

std::string osUtf8Name(const std::wstring& name) {
    if (name.empty())
        return "";
    int length = WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                     nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return "";
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), &text[0], length,
                        nullptr, nullptr);
    return text;
}

namespace {

// The name's attributes, or INVALID_FILE_ATTRIBUTES when it does not exist or cannot be asked.
DWORD attributesOf(const std::string& path) {
    std::wstring wide;
    if (!osWideName(path, wide))
        return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(wide.c_str());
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
    std::wstring wide;
    return osWideName(path, wide) && SetCurrentDirectoryW(wide.c_str()) != 0;
}

std::string osCurrentDirectory() {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    while (true) {
        DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            return "";
        if (length < buffer.size())
            return osUtf8Name(std::wstring(buffer.data(), length));
        buffer.resize(length + 1);  // too small: length is the size it needs
    }
}

bool osMakeDirectory(const std::string& path) {
    std::wstring wide;
    return osWideName(path, wide) && CreateDirectoryW(wide.c_str(), nullptr) != 0;
}

bool osReadDirectory(const std::string& path, std::vector<std::string>& names) {
    std::wstring wide;
    if (!osWideName(path, wide))
        return false;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((wide + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    names.clear();
    do {
        names.push_back(osUtf8Name(entry.cFileName));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return true;
}

// The C runtime's removal and renaming, as before, in their wide forms: a rename does not
// replace an existing file.
bool osRemoveFile(const std::string& path) {
    std::wstring wide;
    return osWideName(path, wide) && _wremove(wide.c_str()) == 0;
}

bool osRenameFile(const std::string& oldName, const std::string& newName) {
    std::wstring wideOld, wideNew;
    return osWideName(oldName, wideOld) && osWideName(newName, wideNew) &&
           _wrename(wideOld.c_str(), wideNew.c_str()) == 0;
}

char osDirectorySeparator() {
    return '\\';
}

char osSearchPathSeparator() {
    return ';';
}

#endif  // _WIN32
