// The system's part of the scripted back end's program on Windows.

#include <fcntl.h>
#include <io.h>
#include <process.h>

void useBinaryStandardStreams() {
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
}

int currentProcessId() {
    return _getpid();
}
