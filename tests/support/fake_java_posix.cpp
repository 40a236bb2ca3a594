// The system's part of the scripted back end's program on POSIX.

#include <unistd.h>

void useBinaryStandardStreams() {}

int currentProcessId() {
    return static_cast<int>(getpid());
}
