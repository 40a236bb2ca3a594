// The request lines of one whole session, compared with a recorded copy: a change inside the
// program (how lines are built, how replies are read) must leave every byte on the wire as it
// was. Object ids are addresses, which differ from run to run, so each id is replaced by a
// number before comparing: every object created gets the next number, and later requests name
// it by that number. An address the allocator hands out again for a new object (or does not,
// as under AddressSanitizer) therefore gives the same lines. The id's own form is tested where
// it is made. To record the copy again after a deliberate change of the wire, run this test with
// CELLVANE_RECORD_WIRE=1 (it then writes the file and is skipped).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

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

// Replaces every quoted "0x..." id by "#N". The first id of a creating request ("X.create(")
// names a new object and takes the next number; any other id keeps the number it was given.
std::string numberIds(const std::string& line, std::map<std::string, int>& ids, int& created) {
    size_t open = line.find('(');
    bool creates = open != std::string::npos && open >= 7 &&
                   line.compare(open - 7, 7, ".create") == 0;
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        if (line.compare(i, 3, "\"0x") == 0) {
            size_t end = line.find('"', i + 1);
            if (end != std::string::npos) {
                std::string id = line.substr(i + 1, end - i - 1);
                if (creates) {
                    ids[id] = ++created;
                    creates = false;
                } else if (ids.find(id) == ids.end()) {
                    ids[id] = ++created;
                }
                out += "\"#" + std::to_string(ids[id]) + "\"";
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
    harness::RunOptions options;
    options.script = SCRIPT;
    harness::Outcome outcome = harness::runProgram(folder.path, options);
    ASSERT_TRUE(outcome.ended);
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.standardError;

    std::map<std::string, int> ids;
    int created = 0;
    std::string actual;
    for (const std::string& line : outcome.requests)
        actual += numberIds(line, ids, created) + "\n";

    if (std::getenv("CELLVANE_RECORD_WIRE") != nullptr) {
        std::ofstream(GOLDEN, std::ios::binary) << actual;
        GTEST_SKIP() << "recorded " << GOLDEN;
    }
    std::string expected = test_helpers::readFile(GOLDEN);
    ASSERT_FALSE(expected.empty()) << "no recorded session at " << GOLDEN;
    // Line by line first, so that a difference is shown where it starts.
    std::vector<std::string> expectedLines = test_helpers::splitLines(expected);
    std::vector<std::string> actualLines = test_helpers::splitLines(actual);
    for (size_t i = 0; i < expectedLines.size() && i < actualLines.size(); i++) {
        ASSERT_EQ(actualLines[i], expectedLines[i]) << "request line " << i + 1;
    }
    EXPECT_EQ(actualLines.size(), expectedLines.size());
    EXPECT_EQ(actual, expected);
}

}  // namespace
