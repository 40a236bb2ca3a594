// The scripted back end as a program named "java": started as "java -jar pym.jar NAME" by the
// real transport when its folder comes first on PATH. Environment (all optional):
//   CELLVANE_SCRIPT        file with the script (format in README.md); none: no typed lines
//   CELLVANE_TRANSCRIPT    file that receives the console text as the user would see it
//   CELLVANE_REQUEST_LOG   file that receives every request line
//   CELLVANE_COMMAND_LINE  file that receives the back end's own command line
//   CELLVANE_PID_FILE      file that receives the back end's process id and a line end, so
//                          that a test can kill it
// Exit status: 0 at the end of the request stream, 3 after a @die step, 2 on misuse.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/support/scripted_back_end.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? "" : value;
}

// Messages go to standard output, which is the program's reply pipe: the program reports
// the last such line when it gives up, as it would for a message of the real back end.
int misuse(const std::string& message) {
    std::cout << "scripted back end: " << message << std::endl;
    return 2;
}

}  // namespace

// The system's part (fake_java_posix.cpp, fake_java_win32.cpp).
// Standard input and output carry bytes: no line-end translation on the way in or out.
void useBinaryStandardStreams();
int currentProcessId();

int main(int argc, char** argv) {
    useBinaryStandardStreams();
    // The program's name is the last word; it is missing when the program has none.
    if (argc < 3 || argc > 4 || std::string(argv[1]) != "-jar" ||
        std::string(argv[2]) != "pym.jar") {
        return misuse("usage: java -jar pym.jar PROGRAM");
    }
    std::string commandLog = environment("CELLVANE_COMMAND_LINE");
    if (!commandLog.empty()) {
        std::ofstream out(commandLog, std::ios::binary);
        for (int i = 0; i < argc; i++)
            out << (i == 0 ? "" : " ") << argv[i];
        out << '\n';
    }
    std::string processIdFile = environment("CELLVANE_PID_FILE");
    if (!processIdFile.empty()) {
        std::ofstream(processIdFile, std::ios::binary) << currentProcessId() << '\n';
    }
    BackEndScript script;
    std::string scriptPath = environment("CELLVANE_SCRIPT");
    if (!scriptPath.empty()) {
        std::ifstream in(scriptPath, std::ios::binary);
        if (!in)
            return misuse("can't read the script " + scriptPath);
        std::ostringstream text;
        text << in.rdbuf();
        try {
            script = BackEndScript::parse(text.str());
        } catch (const std::runtime_error& ex) {
            return misuse(ex.what());
        }
    }
    ScriptedBackEnd backEnd(script);
    std::string transcript = environment("CELLVANE_TRANSCRIPT");
    if (!transcript.empty())
        backEnd.setTranscriptFile(transcript);
    std::string requestLog = environment("CELLVANE_REQUEST_LOG");
    if (!requestLog.empty())
        backEnd.setRequestLogFile(requestLog);
    return backEnd.serve(0, 1) ? 0 : 3;
}
