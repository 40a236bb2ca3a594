#include "platform/held_requests.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "os/os_process.h"

namespace {

// The signal handlers read these, so each is a whole sig_atomic_t: heldLength counts only whole
// lines, heldWriting says when the program itself is writing the bytes.
char heldBytes[HELD_CAPACITY];
volatile std::sig_atomic_t heldLength = 0;
volatile std::sig_atomic_t heldWriting = 0;
volatile std::sig_atomic_t heldTarget = -1;

}  // namespace

void holdRequestsFor(int requestFd) {
    heldTarget = requestFd;
    static bool installed = false;
    if (requestFd < 0 || installed)
        return;
    installed = true;
    std::atexit(sayLastWords);
    osCallBeforeEndingSignals(sayLastWords);
}

bool heldRoomFor(size_t size) {
    return static_cast<size_t>(heldLength) + size <= HELD_CAPACITY;
}

void holdRequestLine(const std::string& text) {
    size_t length = static_cast<size_t>(heldLength);
    std::memcpy(heldBytes + length, text.data(), text.size());
    heldBytes[length + text.size()] = '\n';
    // The line is whole before a signal handler may see it.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    heldLength = static_cast<std::sig_atomic_t>(length + text.size() + 1);
}

bool requestsHeld() {
    return heldLength != 0;
}

void writeHeldRequests(void (*write)(const char* data, size_t size)) {
    size_t length = static_cast<size_t>(heldLength);
    heldWriting = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    struct Done {
        ~Done() {
            heldLength = 0;
            std::atomic_signal_fence(std::memory_order_seq_cst);
            heldWriting = 0;
        }
    } done;
    write(heldBytes, length);
}

void dropHeldRequests() {
    heldLength = 0;
}

void sayLastWords() {
    if (heldWriting || heldTarget < 0 || heldLength == 0)
        return;
    osWriteAllQuietly(heldTarget, heldBytes, static_cast<size_t>(heldLength));
    heldLength = 0;
}
