// The system's part of test_helpers.h on POSIX.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "tests/support/test_helpers.h"

namespace test_helpers {

bool openPipe(int fds[2]) {
    // The flag is set as the pipe is made, leaving no moment when a child started by another
    // thread could inherit an end.
    return pipe2(fds, O_CLOEXEC) == 0;
}

std::filesystem::path makeTempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so it gets a writable copy; pattern stays intact
    // for the error message.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    return buffer.data();
}

}  // namespace test_helpers
