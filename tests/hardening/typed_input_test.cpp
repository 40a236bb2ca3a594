// Typed lines that are not commands: each is answered with one clear message, the sheet keeps
// what it held, and the next command works.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/hardening/program_session.h"

namespace hardening {
namespace {

TEST(TypedInput, GarbageLinesAreAnsweredAndTheProgramGoesOn) {
    struct Case {
        std::string typed;
        std::string reply;  // the line the program answers with
    };
    // The sum line is circular because the range A1:L35 contains A1 itself. The control-character
    // line is built with an explicit length of 10: four characters of "set ", the two odd bytes
    // and four of " = 2".
    const std::vector<Case> cases = {
        {std::string(5000, 'x'), "String too long"},
        {"set A1 = " + std::string(1000, '('), "Error in set command: Unexpected token \"\"."},
        {"set A1 = " + std::string(1013, '9'),
         "Error in set command: stringToReal: Illegal floating-point format (" +
             std::string(1013, '9') + ")"},
        {"set A1 = \"abc", "Error in set command: TokenScanner found unterminated string"},
        {"set A1 = 1 / / 2", "Error in set command: Unexpected token \"/\"."},
        {"set A1 = sum(A1:L35)",
         "Error in set command: expression would introduce a circular "
         "dependency."},
        {std::string("set \x01\xff = 2", 10), "Error in set command: Invalid cell name \x01"},
        {"\"", "Error: TokenScanner found unterminated string"},
    };
    // A1 holds 5 before the bad lines run, so a refused set that still changed the cell would show
    // in the get that ends the script.
    std::vector<std::string> script = {"set A1 = 5"};
    for (const Case& c : cases)
        script.push_back(c.typed);
    script.push_back("get A1");

    TempFolder dir;
    SessionOptions options;
    options.script = script;
    RunResult run = runSession(dir.path(), options, 60);
    // Stops here if the session hung, since the checks below need a complete transcript.
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.leftBehind, 0) << "processes left behind";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.stderrText, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 60));
        // The typed line and its reply must be adjacent, so a reply that belongs to another line
        // does not count.
        std::string expected = c.typed + "\n" + c.reply + "\n";
        EXPECT_NE(run.transcript.find(expected), std::string::npos)
            << run.transcript.substr(0, 3000);
    }
    EXPECT_NE(run.transcript.find("get A1\n\n   A1 = 5\n"), std::string::npos);
}

}  // namespace
}  // namespace hardening
