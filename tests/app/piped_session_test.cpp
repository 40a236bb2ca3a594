#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/test_helpers.h"

// The built program with the real back end, its standard input a file or a pipe and its
// standard output a file: the session as a user would keep it with "< commands > session".

namespace {

namespace fs = std::filesystem;
using test_helpers::readFile;
using test_helpers::TempFolder;

const char WELCOME[] =
    "Welcome to Cellvane.  Type \"help\" for list of commands.\n"
    "\n";
const char PROMPT[] = "Enter command: ";

#ifdef CELLVANE_BACK_END_JAR
const char BACK_END_JAR[] = CELLVANE_BACK_END_JAR;
#else
const char BACK_END_JAR[] = "";
#endif

struct PipedRun {
    int status = -1;  // -1: killed or timed out
    std::string output;
    std::string errors;
};

enum class Feed { FILE, PIPE };

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs the program in a folder like the one `make run` makes, typing the input.
PipedRun runPiped(const fs::path& dir, const std::string& input, Feed feed) {
    fs::create_directories(dir / "spreadsheets");
    fs::create_symlink(CELLVANE_BINARY, dir / "cellvane");
    fs::create_symlink(BACK_END_JAR, dir / "pym.jar");
    writeFile(dir / "commands.txt", input);
    int pipeEnds[2] = {-1, -1};
    if (feed == Feed::PIPE && pipe(pipeEnds) != 0)
        return PipedRun();
    pid_t child = fork();
    if (child == 0) {
        int in = feed == Feed::FILE ? open((dir / "commands.txt").c_str(), O_RDONLY) : pipeEnds[0];
        int out = open((dir / "session.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open((dir / "errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0)
            _exit(125);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (feed == Feed::PIPE)
            close(pipeEnds[1]);
        unsetenv("JDK_JAVA_OPTIONS");
        execl("./cellvane", "./cellvane", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (feed == Feed::PIPE) {
        close(pipeEnds[0]);
        test_helpers::writeAll(pipeEnds[1], input);
        close(pipeEnds[1]);
    }
    PipedRun run;
    int status = 0;
    // A guard against a hang, not a measure of speed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(child, &status, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.output = readFile(dir / "session.txt");
    run.errors = readFile(dir / "errors.txt");
    return run;
}

TEST(PipedSession, CommandsFromStandardInputGiveTheSessionOnStandardOutput) {
    if (BACK_END_JAR[0] == '\0')
        GTEST_SKIP() << "the back end is not built (no Java development kit)";
    struct Case {
        const char* name;
        Feed feed;
        std::string input;
        std::string output;
    };
    const std::string body = std::string(PROMPT) + "set A1 = 2\n" + PROMPT + "set A2 = A1 * 3\n" +
                             PROMPT +
                             "get A2\n"
                             "\n"
                             "   A2 = (A1 * 3)\n"
                             "   Cells that A2 directly depends on: A1 \n"
                             "   Cells that directly depend on A2: [none]\n"
                             "\n" +
                             PROMPT + "save t.txt\nSaved file \"spreadsheets/t.txt\".\n" + PROMPT;
    const std::string commands = "set A1 = 2\nset A2 = A1 * 3\nget A2\nsave t.txt\n";
    const Case cases[] = {
        // The end of the input without quit ends the session as closing the window does.
        {"file, no quit", Feed::FILE, commands, WELCOME + body},
        {"pipe, quit", Feed::PIPE, commands + "quit\n",
         WELCOME + body + "quit\nThanks for using Cellvane.  Closing window in 3 seconds....\n"},
        // Carriage returns and a last line without its line end are typed lines too.
        {"file, CRLF and no last line end", Feed::FILE,
         "set A1 = 2\r\nset A2 = A1 * 3\r\nget A2\r\nsave t.txt", WELCOME + body},
        {"empty file", Feed::FILE, "", WELCOME + std::string(PROMPT)},
        {"empty pipe", Feed::PIPE, "", WELCOME + std::string(PROMPT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir("cellvane-piped");
        PipedRun run = runPiped(dir.path, c.input, c.feed);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.errors, "");
        bool saves = c.input.find("save") != std::string::npos;
        EXPECT_EQ(readFile(dir.path / "spreadsheets/t.txt"),
                  saves ? "A1 = 2\nA2 = (A1 * 3)\n" : "");
    }
}

}  // namespace
