// The system's part of test_helpers.h on POSIX.

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/test_helpers.h"

namespace test_helpers {

// pipe2 sets close-on-exec as it makes the pipe, leaving no gap in which another thread could
// start a program that inherits the ends.
bool openPipe(int fds[2]) {
    return pipe2(fds, O_CLOEXEC) == 0;
}

int onProcessors(int count, int (*function)()) {
    cpu_set_t own;
    if (sched_getaffinity(0, sizeof own, &own) != 0 || CPU_COUNT(&own) < count)
        return -1;
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    int taken = 0;
    // Takes the lowest-numbered allowed processors: from 2, 3 and 5 with a count of 2, it keeps 2
    // and 3.
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; cpu++) {
        if (CPU_ISSET(cpu, &own)) {
            CPU_SET(cpu, &narrowed);
            taken++;
        }
    }
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // Only the child is narrowed. Status 255 reports a failure to the parent, which returns
        // -1.
        if (sched_setaffinity(0, sizeof narrowed, &narrowed) != 0)
            _exit(255);
        // _exit skips exit handlers and stream flushing, so output buffered before the fork is not
        // written twice.
        _exit(function());
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

std::filesystem::path makeTempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    return buffer.data();
}

}  // namespace test_helpers
