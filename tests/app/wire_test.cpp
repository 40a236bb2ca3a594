// The request lines of one whole session, compared with a recorded copy: a change inside the
// program (how lines are built, how replies are read) must leave every byte on the wire as it
// was. Object ids are addresses, which differ from run to run, so each id is replaced by the
// number of its first appearance before comparing; the id's own form is tested where it is
// made. To record the copy again after a deliberate change of the wire, run this test with
// CELLVANE_RECORD_WIRE=1 (it then writes the file and is skipped).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/app/run_program.h"

namespace {

namespace fs = std::filesystem;

const char* const GOLDEN = CELLVANE_WIRE_DIR "/whole_session.requests";

// Every request kind a session sends: the start, sets with dependents, numbers with fractions,
// exponents and signs, a text far wider than its cell (with quotes), a get, save, load, clear,
// an error, and quit.
const char* const SCRIPT =
    "set A1 = 5\n"
    "set B1 = A1 * 2\n"
    "set C1 = A1 + B1 / 3\n"
    "set A2 = sum(A1:C1) * -0.25\n"
    "set A1 = -1.5\n"
    "set D3 = \"a long text, far wider than one cell: \\\"quoted\\\" and more words\"\n"
    "set E4 = 1000000 * 1000\n"
    "set F5 = 1 / 3\n"
    "set G6 = 0.000012345\n"
    "get C1\n"
    "set A1 = C1\n"
    "save wire.txt\n"
    "clear\n"
    "load wire.txt\n"
    "quit\n";

// Replaces every quoted "0x..." id by "#N", N counting the distinct ids in order of appearance.
std::string numberIds(const std::string& line, std::map<std::string, int>& ids) {
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        if (line.compare(i, 3, "\"0x") == 0) {
            size_t end = line.find('"', i + 1);
            if (end != std::string::npos) {
                std::string id = line.substr(i + 1, end - i - 1);
                auto found = ids.emplace(id, static_cast<int>(ids.size()) + 1).first;
                out += "\"#" + std::to_string(found->second) + "\"";
                i = end + 1;
                continue;
            }
        }
        out += line[i++];
    }
    return out;
}

TEST(Wire, WholeSessionSendsTheRecordedLines) {
    test_helpers::TempFolder folder;
    fs::create_directories(folder.path / "spreadsheets");
    program_run::Outcome outcome = program_run::run(folder.path, SCRIPT);
    ASSERT_FALSE(outcome.timedOut);
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.standardError;

    std::map<std::string, int> ids;
    std::string actual;
    for (const std::string& line : outcome.requests)
        actual += numberIds(line, ids) + "\n";

    if (std::getenv("CELLVANE_RECORD_WIRE") != nullptr) {
        std::ofstream(GOLDEN, std::ios::binary) << actual;
        GTEST_SKIP() << "recorded " << GOLDEN;
    }
    std::string expected = test_helpers::readFile(GOLDEN);
    ASSERT_FALSE(expected.empty()) << "no recorded session at " << GOLDEN;
    // Line by line first, so that a difference is shown where it starts.
    std::vector<std::string> expectedLines = program_run::splitLines(expected);
    std::vector<std::string> actualLines = program_run::splitLines(actual);
    for (size_t i = 0; i < expectedLines.size() && i < actualLines.size(); i++) {
        ASSERT_EQ(actualLines[i], expectedLines[i]) << "request line " << i + 1;
    }
    EXPECT_EQ(actualLines.size(), expectedLines.size());
    EXPECT_EQ(actual, expected);
}

}  // namespace
