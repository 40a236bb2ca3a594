// Runs every session file of tests/app/sessions: the program is started in a fresh folder, the
// lines typed at its prompts are played to it, and the whole console text, the files it left,
// its last requests and its exit status are compared with the session's expectations.
//
// Session file format. Lines starting with "#" before the first section are comments. Each
// section starts with a line "== KIND [ARGUMENT]"; its lines follow, each ending with a line
// break:
//   == dir PATH          a folder made before the run
//   == file PATH         a file made before the run, with the section's lines
//   == console           the console exactly as the user sees it. Every line that starts with
//                        the prompt "Enter command: " gives the rest of the line as a typed
//                        line; a last line that is the prompt alone is the program waiting
//                        when the typed lines ran out (the window is then closed) and has no
//                        line break. Lines starting with "@" are back-end script steps, not
//                        console text.
//   == saved PATH        the exact bytes of a file after the run (the section's lines)
//   == listing PATH      the names in a folder after the run, one per line, sorted
//   == last-requests     the last request lines the program sent
//   == stderr            what the program wrote to standard error (empty when not given)
//   == exit STATUS       the exit status (0 when not given)

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/run_program.h"

namespace {

namespace fs = std::filesystem;
using program_run::readFile;
using program_run::splitLines;

const std::string PROMPT = "Enter command: ";

struct Session {
    std::vector<std::string> folders;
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
    program_run::TempFolder folder;
    for (const std::string& dir : session.folders)
        fs::create_directories(folder.path / dir);
    for (const auto& [path, bytes] : session.files)
        program_run::writeFile(folder.path / path, bytes);

    program_run::Outcome outcome = program_run::run(folder.path, session.script);

    ASSERT_FALSE(outcome.timedOut);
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
