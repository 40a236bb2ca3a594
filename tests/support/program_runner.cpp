/*
 * Takes one run from start to collected results and turns the files it leaves into text or lines.
 * runProgram drives a ProgramRun in a fixed order: start, wait for the program, then wait for its
 * helpers or kill it, and gather the results last. The readers open the run's files anew on each
 * call, so a test can also use them while the program is still running.
 */
#include "tests/support/program_runner.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

// What the runner does alike on every system; program_runner_posix.cpp and
// program_runner_win32.cpp start and watch the program.

namespace harness {

using test_helpers::readFile;
using test_helpers::splitLines;

std::string programPath() {
    return CELLVANE_BINARY;
}
std::string fakeJavaDir() {
    return CELLVANE_FAKE_JAVA_DIR;
}
std::string backEndJar() {
    return CELLVANE_BACK_END_JAR;
}

bool fileExists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

const std::string PROMPT = "Enter command: ";
const std::string WELCOME = "Welcome to Cellvane.  Type \"help\" for list of commands.\n\n";

std::string replyTo(const std::string& transcript, const std::string& command) {
    // The line end belongs to the search text, so that asking for "x = 1" does not stop at "x =
    // 10". A command typed twice gives its first reply.
    std::string echoed = PROMPT + command + "\n";
    size_t start = transcript.find(echoed);
    if (start == std::string::npos)
        return "<command not reached>";
    start += echoed.size();
    size_t end = transcript.find(PROMPT, start);
    return transcript.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int countLinesWith(const std::string& text, const std::string& needle) {
    int count = 0;
    for (const std::string& line : splitLines(text))
        if (line.find(needle) != std::string::npos)
            count++;
    return count;
}

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string ProgramRun::transcript() const {
    return readFile(own / "transcript");
}
std::vector<std::string> ProgramRun::requests() const {
    return splitLines(readFile(own / "requests"));
}
std::string ProgramRun::standardOutput() const {
    return readFile(own / "stdout");
}
std::string ProgramRun::backEndCommandLine() const {
    return readFile(own / "command-line");
}
int ProgramRun::scriptedBackEndId() const {
    std::string id = readFile(own / "back-end-pid");
    // An id without its line end may be half written: "12" of "1234\n" gives -1, not another
    // process.
    if (id.empty() || id.back() != '\n')
        return -1;
    return std::atoi(id.c_str());
}

Outcome runProgram(const fs::path& folder, const RunOptions& options, double timeoutSeconds) {
    ProgramRun run(folder, options);
    run.start();
    Outcome outcome;
    outcome.ended = run.waitForExit(timeoutSeconds);
    // After a timeout the program is killed but not waited for here, so exitStatus stays -1 and
    // signal and seconds stay 0; leftBehind is not counted either.
    if (outcome.ended)
        outcome.leftBehind = run.waitForBackEnd(10);
    else
        run.kill();
    outcome.exitStatus = run.exitStatus();
    outcome.signal = run.termSignal();
    outcome.seconds = run.elapsed();
    outcome.transcript = run.transcript();
    outcome.requests = run.requests();
    outcome.standardOutput = run.standardOutput();
    outcome.standardError = run.standardError();
    outcome.backEndCommandLine = run.backEndCommandLine();
    return outcome;
}

}  // namespace harness
