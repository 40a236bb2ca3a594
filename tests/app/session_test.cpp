// Runs every session file of tests/app/sessions: the program is started in a fresh folder, the
// lines typed at its prompts are played to it, and the whole console text, the files it left,
// its last requests and its exit status are compared with the session's expectations.
//
// Session file format. Lines starting with "#" before the first section are comments. Each
// section starts with a line "== KIND [ARGUMENT]"; its lines follow, each ending with a line
// break:
//   == dir PATH          a folder made before the run
//   == file PATH         a file made before the run, with the section's lines
//   == fifo PATH         a FIFO made before the run (that nobody else opens); a session with
//                        one is skipped where the system has no FIFOs
//   == console           the console exactly as the user sees it. Every line that starts with
//                        the prompt "Enter command: " gives the rest of the line as a typed
//                        line; a last line that is the prompt alone is the program waiting
//                        when the typed lines ran out (the window is then closed) and has no
//                        line break. A line "@typed TEXT" is TEXT typed where the console reads
//                        on without a prompt (after it refused a line): typed and shown. Other
//                        lines starting with "@" are back-end script steps, not console text.
//   == saved PATH        the exact bytes of a file after the run (the section's lines)
//   == listing PATH      the names in a folder after the run, one per line, sorted
//   == last-requests     the last request lines the program sent
//   == stderr            what the program wrote to standard error (empty when not given)
//   == exit STATUS       the exit status (0 when not given)
// The folder of a run holds only what the sections make and what the program leaves, and
// nothing the program started may be left running after it ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

namespace {

namespace fs = std::filesystem;
using harness::PROMPT;
using test_helpers::readFile;
using test_helpers::splitLines;

const std::string TYPED = "@typed ";

struct Session {
    std::vector<std::string> folders;
    std::vector<std::string> fifos;
    std::vector<std::pair<std::string, std::string>> files;
    std::string script;
    std::string console;
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<std::pair<std::string, std::vector<std::string>>> listings;
    std::vector<std::string> lastRequests;
    std::string standardError;
    int exitStatus = 0;
};

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

Session parseSession(const std::string& text) {
    Session session;
    std::vector<std::string> lines = splitLines(text);
    size_t i = 0;
    while (i < lines.size() && lines[i].compare(0, 3, "== ") != 0)
        i++;
    while (i < lines.size()) {
        std::string header = lines[i++].substr(3);
        size_t blank = header.find(' ');
        std::string kind = header.substr(0, blank);
        std::string argument = blank == std::string::npos ? "" : header.substr(blank + 1);
        std::vector<std::string> body;
        while (i < lines.size() && lines[i].compare(0, 3, "== ") != 0)
            body.push_back(lines[i++]);
        if (kind == "dir") {
            session.folders.push_back(argument);
        } else if (kind == "fifo") {
            session.fifos.push_back(argument);
        } else if (kind == "file") {
            session.files.push_back({argument, joinLines(body)});
        } else if (kind == "saved") {
            session.saved.push_back({argument, joinLines(body)});
        } else if (kind == "listing") {
            session.listings.push_back({argument, body});
        } else if (kind == "last-requests") {
            session.lastRequests = body;
        } else if (kind == "stderr") {
            session.standardError = joinLines(body);
        } else if (kind == "exit") {
            session.exitStatus = std::stoi(argument);
        } else if (kind == "console") {
            for (size_t k = 0; k < body.size(); k++) {
                const std::string& line = body[k];
                if (line.compare(0, TYPED.size(), TYPED) == 0) {
                    std::string typed = line.substr(TYPED.size());
                    session.script += (typed.compare(0, 1, "@") == 0 ? "@" : "") + typed + "\n";
                    session.console += typed + "\n";
                    continue;
                }
                if (!line.empty() && line[0] == '@') {
                    session.script += line + "\n";
                    continue;
                }
                bool last = k + 1 == body.size();
                if (last && line == PROMPT) {
                    session.console += line;
                    continue;
                }
                if (line.compare(0, PROMPT.size(), PROMPT) == 0) {
                    std::string typed = line.substr(PROMPT.size());
                    session.script += (typed.compare(0, 1, "@") == 0 ? "@" : "") + typed + "\n";
                }
                session.console += line + "\n";
            }
        } else {
            ADD_FAILURE() << "unknown section " << header;
        }
    }
    return session;
}

// The session names, as the build found them in the folder.
std::vector<std::string> sessionNames() {
    std::vector<std::string> names;
    std::string list = CELLVANE_SESSIONS;
    size_t start = 0;
    while (start < list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        names.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

class SessionTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SessionTest, BehavesAsWritten) {
    fs::path file = fs::path(CELLVANE_SESSION_DIR) / (GetParam() + ".session");
    Session session = parseSession(readFile(file));
    test_helpers::TempFolder folder;
    for (const std::string& dir : session.folders)
        fs::create_directories(folder.path / dir);
    for (const auto& [path, bytes] : session.files)
        test_helpers::writeFile(folder.path / path, bytes);
#ifdef _WIN32
    if (!session.fifos.empty())
        GTEST_SKIP() << "the session needs a FIFO";
#else
    for (const std::string& path : session.fifos) {
        fs::create_directories((folder.path / path).parent_path());
        ASSERT_EQ(mkfifo((folder.path / path).c_str(), 0666), 0) << path;
    }
#endif

    harness::RunOptions options;
    options.script = session.script;
    harness::Outcome outcome = harness::runProgram(folder.path, options);

    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.leftBehind, 0) << "processes left running";
    EXPECT_EQ(outcome.transcript, session.console);
    EXPECT_EQ(outcome.exitStatus, session.exitStatus);
    EXPECT_EQ(outcome.standardError, session.standardError);
    for (const auto& [path, bytes] : session.saved) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(fs::is_regular_file(folder.path / path));
        EXPECT_EQ(readFile(folder.path / path), bytes);
    }
    for (const auto& [path, expected] : session.listings) {
        SCOPED_TRACE(path);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path / path)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected);
    }
    if (!session.lastRequests.empty()) {
        ASSERT_GE(outcome.requests.size(), session.lastRequests.size());
        std::vector<std::string> last(outcome.requests.end() - session.lastRequests.size(),
                                      outcome.requests.end());
        EXPECT_EQ(last, session.lastRequests);
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionTest, ::testing::ValuesIn(sessionNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
