#ifndef _WIN32

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "os/os_console.h"
#include "os/os_process.h"

void hideConsoleWindow() {}

void showErrorBox(const std::string& text, const std::string& caption) {
    (void)text;
    (void)caption;
}

namespace {

// Written once before the back end starts, then only read (the stop handler included).
int terminalFd = -1;
struct termios noted;
volatile sig_atomic_t backEnd = -1;

bool sameSettings(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Whether someone (the back end) has the terminal in settings other than those noted. Only
// calls that are safe in a signal handler.
bool terminalHeld() {
    struct termios now;
    return terminalFd >= 0 && tcgetattr(terminalFd, &now) == 0 && !sameSettings(now, noted);
}

void onStopSignal(int);

void handleStopSignals() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
}

void onStopSignal(int) {
    int saved = errno;
    bool held = terminalHeld();
    if (backEnd > 0)
        kill(static_cast<pid_t>(backEnd), SIGTSTP);
    if (!held) {
        // Nothing to give back first: stop now, as without a handler, until continued.
        struct sigaction standard;
        memset(&standard, 0, sizeof standard);
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        sigaction(SIGTSTP, &standard, nullptr);
        raise(SIGTSTP);
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &stop, nullptr);
        handleStopSignals();
    }
    errno = saved;
}

void writeAll(int fd, const char* text) {
    size_t left = strlen(text);
    while (left > 0) {
        ssize_t n = write(fd, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// The program is ending on a signal: a back end that holds the terminal gives it back first,
// with the session's lines, as it does at any end of the session; the program waits for its
// settings to come back (the last thing it puts back) or for its end, and puts back itself
// whatever is left. Only calls that are safe in a signal handler.
void giveTerminalBackBeforeTheEnd() {
    int saved = errno;
    if (terminalHeld() && tcgetpgrp(terminalFd) == getpgrp() && backEnd > 0 &&
        kill(static_cast<pid_t>(backEnd), SIGTERM) == 0) {
        for (int waited = 0; waited < TERMINAL_GIVE_BACK_MS && terminalHeld(); waited++) {
            int status;
            if (waitpid(static_cast<pid_t>(backEnd), &status, WNOHANG) != 0)
                break;                             // it has ended (or is no child to wait for)
            struct timespec pause = {0, 1000000};  // 1 ms
            nanosleep(&pause, nullptr);
        }
    }
    restoreTerminalIfLeft();
    errno = saved;
}

}  // namespace

void noteTerminalState() {
    if (terminalFd >= 0)
        return;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (tcgetattr(fd, &noted) != 0) {
        close(fd);
        return;
    }
    terminalFd = fd;
}

void restoreTerminalIfLeft() {
    if (!terminalHeld() || tcgetpgrp(terminalFd) != getpgrp())
        return;
    // The scroll region is reset with the cursor kept where it is (resetting it homes the
    // cursor), and the main screen's own cursor comes back with it; what is written next starts
    // on a line of its own, even after a prompt left on the main screen.
    writeAll(terminalFd, "\0337\033[r\0338\033[0m\033[?25h\033[?1l\033>\033[?1049l\r\n");
    // Keys typed for the session that the back end never read are dropped: the shell would
    // take them (in raw form: Enter as a carriage return) as typed for it.
    tcsetattr(terminalFd, TCSAFLUSH, &noted);
}

void handOnTerminalSignals(int backEndPid) {
    backEnd = backEndPid;
    handleStopSignals();
    osCallBeforeEndingSignals(giveTerminalBackBeforeTheEnd);
}

#endif  // _WIN32
