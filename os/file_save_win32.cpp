#ifdef _WIN32

#include "os/file_save.h"

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "lib/error.h"
#include "os/os_files.h"

namespace {

// The folder part of path: everything up to its last separator, or "." when it has none.
std::wstring folderOf(const std::wstring& path) {
    size_t separator = path.find_last_of(L"/\\");
    if (separator == std::wstring::npos)
        return L".";
    return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

// A fresh, empty file beside the target that is removed when the save is over, unless it has
// taken the target's name.
class TempFile {
  public:
    explicit TempFile(const std::wstring& folder) {
        wchar_t name[MAX_PATH + 1];
        if (folder.size() + 14 > MAX_PATH || GetTempFileNameW(folder.c_str(), L"cv", 0, name) == 0)
            return;
        path = name;
        handle = CreateFileW(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            discard();
    }
    ~TempFile() { discard(); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool isOpen() const { return handle != INVALID_HANDLE_VALUE; }

    // Writes all of data and waits until it is on the disk.
    bool writeThrough(const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            DWORD written = 0;
            DWORD count = static_cast<DWORD>(data.size() - done);
            if (!WriteFile(handle, data.data() + done, count, &written, nullptr) || written == 0)
                return false;
            done += written;
        }
        return FlushFileBuffers(handle) != 0;
    }

    // Gives the file the target's name in one step, replacing what was there; the file keeps
    // the given attributes. False (and the file removed) when that fails.
    bool replace(const std::wstring& target, DWORD attributes) {
        bool closed = CloseHandle(handle) != 0;
        handle = INVALID_HANDLE_VALUE;
        if (!closed)
            return false;
        if (attributes != FILE_ATTRIBUTE_NORMAL)
            SetFileAttributesW(path.c_str(), attributes);
        if (!MoveFileExW(path.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return false;
        path.clear();
        return true;
    }

  private:
    void discard() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
        if (!path.empty()) {
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
        path.clear();
    }

    std::wstring path;
    HANDLE handle = INVALID_HANDLE_VALUE;
};

// Whether the existing file may be written: read-only files and files another program holds
// without sharing refuse, as opening them for writing would.
bool mayWrite(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

}  // namespace

SaveOutcome saveFile(const std::string& path,
                     const std::function<void(std::ostream&)>& writeContent) {
    // A name that is not UTF-8, or that the system would take for another name ("budget." for
    // "budget", "con.txt" for the console), cannot be opened.
    std::wstring wide;
    if (!osWideName(path, wide))
        return SaveOutcome::OPEN_FAILED;
    DWORD attributes = GetFileAttributesW(wide.c_str());
    bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (existed && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return SaveOutcome::WRITE_FAILED;  // a folder: nothing can be written in its place
    if (existed && ((attributes & FILE_ATTRIBUTE_READONLY) != 0 || !mayWrite(wide)))
        return SaveOutcome::OPEN_FAILED;

    TempFile temp(folderOf(wide));
    if (!temp.isOpen())
        return SaveOutcome::OPEN_FAILED;  // the folder is missing or may not be written
    std::ostringstream out;
    writeContent(out);  // an exception passes through; the temporary file goes with temp
    if (out.fail() || !temp.writeThrough(out.str()))
        return SaveOutcome::WRITE_FAILED;
    // The replaced file's flags (hidden, archive) stay; a new file gets the default ones.
    DWORD kept = existed ? attributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                         FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)
                         : FILE_ATTRIBUTE_NORMAL;
    if (kept == 0)
        kept = FILE_ATTRIBUTE_NORMAL;
    if (!temp.replace(wide, kept))
        return SaveOutcome::WRITE_FAILED;
    return SaveOutcome::SAVED;
}

namespace {

// Takes the shared lock on the whole file, waiting FILE_LOCK_WAIT_MS at most while another
// handle holds it exclusively. A file that cannot be locked at all counts as unlocked.
bool lockSharedWithin(HANDLE file) {
    const DWORD POLL_MS = 20;
    ULONGLONG deadline = GetTickCount64() + FILE_LOCK_WAIT_MS;
    while (true) {
        OVERLAPPED whole;
        ZeroMemory(&whole, sizeof whole);
        if (LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
            return true;
        DWORD code = GetLastError();
        if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING)
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(POLL_MS);
    }
}

// Reads the file open on the handle, which it closes (and so unlocks) when it goes.
class LockedFileBuffer : public std::streambuf {
  public:
    explicit LockedFileBuffer(HANDLE file) : file(file) {}
    ~LockedFileBuffer() override { CloseHandle(file); }

  protected:
    int_type underflow() override {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr))
            error("read: system error " + std::to_string(GetLastError()));  // the stream turns bad
        if (got == 0)
            return traits_type::eof();
        setg(buffer, buffer, buffer + got);
        return traits_type::to_int_type(buffer[0]);
    }

  private:
    HANDLE file;
    char buffer[65536];
};

}  // namespace

InputFile::InputFile(const std::string& path) : in(nullptr) {
    std::wstring wide;
    if (!osWideName(path, wide))
        return;
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    if (GetFileType(file) != FILE_TYPE_DISK || !lockSharedWithin(file)) {
        CloseHandle(file);
        return;
    }
    buffer.reset(new LockedFileBuffer(file));
    in.rdbuf(buffer.get());
}

InputFile::~InputFile() = default;

#endif  // _WIN32
