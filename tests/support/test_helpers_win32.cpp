// The system's part of test_helpers.h on Windows.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "tests/support/test_helpers.h"

namespace test_helpers {

bool openPipe(int fds[2]) {
    return _pipe(fds, 65536, _O_BINARY | _O_NOINHERIT) == 0;
}

int onProcessors(int count, int (*function)()) {
    HANDLE self = GetCurrentProcess();
    DWORD_PTR own = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(self, &own, &system))
        return -1;
    DWORD_PTR narrowed = 0;
    DWORD_PTR left = own;
    for (int taken = 0; taken < count && left != 0; taken++) {
        DWORD_PTR lowest = left & (~left + 1);
        narrowed |= lowest;
        left &= ~lowest;
    }
    int taken = 0;
    for (DWORD_PTR bits = narrowed; bits != 0; bits &= bits - 1)
        taken++;
    if (taken < count || !SetProcessAffinityMask(self, narrowed))
        return -1;
    int result = function();
    SetProcessAffinityMask(self, own);
    return result;
}

// The runtime has no mkdtemp: a fresh name from _mktemp_s, made as the folder, tried again
// should another program take the name first.
std::filesystem::path makeTempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    std::error_code failure;
    for (int attempt = 0; attempt < 100; attempt++) {
        std::vector<char> name = buffer;
        if (_mktemp_s(name.data(), name.size()) == 0 &&
            std::filesystem::create_directory(name.data(), failure))
            return name.data();
    }
    throw std::system_error(failure, "no temporary folder " + pattern);
}

}  // namespace test_helpers
