#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A child process whose standard input is a pipe written by the test and whose standard
// output and standard error are one pipe read by the test, the way the program talks to the
// graphics back end.
class PymProcess {
  public:
    // Starts argv[0] (searched on PATH) with the given arguments, in the folder dir (or the
    // current one when empty), with JDK_JAVA_OPTIONS set to javaOptions when it is not empty.
    // Fails the calling test through ADD_FAILURE when the process cannot be started.
    // With noInput, the child's standard input is /dev/null instead, as a launcher gives a
    // program (a pipe or file there would be read as typed lines).
    PymProcess(const std::vector<std::string>& argv, const std::string& javaOptions,
               const std::string& dir = "", bool noInput = false);
    ~PymProcess();

    PymProcess(const PymProcess&) = delete;
    PymProcess& operator=(const PymProcess&) = delete;

    // Writes the text and a line feed to the child's standard input.
    void send(const std::string& line);

    // Closes the child's standard input.
    void closeInput();

    // The next output line without its line end; false on timeout or end of output.
    bool readLine(std::string& line, int timeoutMs);

    // Reads lines until one begins "result:" and returns the text after it; event lines met
    // on the way go to events (without "event:"), other lines are dropped. On timeout or end
    // of output, returns "<no result>".
    std::string awaitResult(int timeoutMs, std::vector<std::string>* events = nullptr);

    // Waits for the child to end: its exit status, or -1 when it did not end in time (then
    // it is killed).
    int waitExit(int timeoutMs);

    pid_t processId() const {
        return pid;
    }

  private:
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    std::string buffer;
    bool ended = false;
};

// Path of the back end archive in the build tree.
std::string pymJar();

// A fresh folder under /tmp, removed again by removeFolder.
std::string makeTempFolder();
void removeFolder(const std::string& dir);

std::string readFile(const std::string& name);
void writeFile(const std::string& name, const std::string& text);
