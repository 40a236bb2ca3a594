#include "os/os_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/test_helpers.h"

namespace {

using test_helpers::readFile;
using test_helpers::TempFolder;

std::string inode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? std::to_string(st.st_ino) : "none";
}

// In a child process whose standard input, standard output and descriptor 3 are files of its
// own, a shell started with osSpawnHandingOnConsole reports what its descriptors are.
TEST(OsProcess, HandsOnTheStandardStreamsAndKeepsWhatWasInheritedAtTheirNumbers) {
    TempFolder dir;
    std::string in = (dir.path / "in.txt").string();
    std::string out = (dir.path / "out.txt").string();
    std::string kept = (dir.path / "kept.txt").string();
    std::string report = (dir.path / "report.txt").string();
    std::ofstream(in) << "typed\n";
    std::ofstream(kept) << "inherited\n";
    pid_t child = fork();
    if (child == 0) {
        int inFd = open(in.c_str(), O_RDONLY);
        int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int keptFd = open(kept.c_str(), O_RDONLY);
        if (inFd < 0 || outFd < 0 || keptFd < 0 || dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 ||
            dup2(keptFd, 3) < 0)
            _exit(120);
        close(inFd);
        close(outFd);
        close(keptFd);
        try {
            OsPipe requests = osCreatePipe("no pipe");
            int replies = open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            std::string script =
                "for n in 0 3 4 5; do echo \"$n $(stat -L -c %i /proc/self/fd/$n)\"; done;"
                " for f in /proc/self/fd/*; do echo \"any $(stat -L -c %i $f 2>/dev/null)\";"
                " done";
            int pid = osSpawnHandingOnConsole({"sh", "-c", script}, requests.readEnd, replies);
            int status = 0;
            waitpid(pid, &status, 0);
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 121);
        } catch (...) {
            _exit(122);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::string text = readFile(report);
    auto has = [&text](const std::string& line) {
        return text.find(line + "\n") != std::string::npos;
    };
    EXPECT_TRUE(has("3 " + inode(in))) << text;
    EXPECT_TRUE(has("4 " + inode(out))) << text;
    // 5 is the request pipe again, which marks 3 and 4 as handed on.
    size_t zero = text.find("0 ");
    size_t five = text.find("5 ");
    ASSERT_NE(zero, std::string::npos);
    ASSERT_NE(five, std::string::npos);
    EXPECT_EQ(text.substr(zero + 2, text.find('\n', zero) - zero - 2),
              text.substr(five + 2, text.find('\n', five) - five - 2))
        << text;
    // The descriptor the program had inherited at 3 still reaches the child.
    EXPECT_TRUE(has("any " + inode(kept))) << text;
}

// The exit status of a child that ends while it is waited for; -1 for one still running when
// the time is up and for one that a signal ended, which is collected all the same.
TEST(OsProcess, AwaitExitGivesTheStatusOfAChildThatEnds) {
    pid_t late = fork();
    if (late == 0) {
        usleep(50000);
        _exit(7);
    }
    EXPECT_EQ(osAwaitExit(late, 60000), 7);
    pid_t waiting = fork();
    if (waiting == 0) {
        pause();
        _exit(0);
    }
    EXPECT_EQ(osAwaitExit(waiting, 50), -1);
    kill(waiting, SIGKILL);
    EXPECT_EQ(osAwaitExit(waiting, 60000), -1);
    EXPECT_EQ(waitpid(waiting, nullptr, WNOHANG), -1) << "the killed child was not collected";
}

// Where the last words of the child below go.
int lastWordsFd = -1;

void sayFirst() {
    osWriteAllQuietly(lastWordsFd, "first ", 6);
}

void saySecond() {
    osWriteAllQuietly(lastWordsFd, "second", 6);
}

// Each function given for the program's last moments runs once, in the order given, and then
// the signal ends the program as it would have.
TEST(OsProcess, AnEndingSignalCallsEachOfTheLastWordsInOrderFirst) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        int words[2];
        ASSERT_EQ(pipe(words), 0);
        pid_t child = fork();
        if (child == 0) {
            close(words[0]);
            lastWordsFd = words[1];
            osCallBeforeEndingSignals(sayFirst);
            osCallBeforeEndingSignals(saySecond);
            osCallBeforeEndingSignals(sayFirst);
            raise(sig);
            _exit(0);
        }
        close(words[1]);
        std::string said;
        char buffer[64];
        ssize_t n;
        while ((n = read(words[0], buffer, sizeof buffer)) > 0) {
            said.append(buffer, static_cast<size_t>(n));
        }
        close(words[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(said, "first second");
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
    }
}

}  // namespace
