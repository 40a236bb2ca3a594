// Every operation of the request catalogue, called once through the harness of
// tests/support/program_requests.h, against the line it sent: together the operations send
// each request of the program's table once, the table marks as waiting exactly those that
// wait, and each sends exactly the arguments its caller passed, in the caller's order and in
// their forms.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "lib/string_utils.h"
#include "platform/request_table.h"
#include "tests/support/program_requests.h"

namespace {

// The arguments of one request line, each as written: ids and texts with their quotes.
std::vector<std::string> argumentsOf(const std::string& line) {
    std::vector<std::string> arguments;
    size_t i = line.find('(') + 1;
    const size_t end = line.size() - 1;  // the closing parenthesis
    while (i < end) {
        size_t next;
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            next = close == std::string::npos || close >= end ? end : close + 1;
        } else {
            next = line.find(", ", i);
            if (next == std::string::npos || next > end)
                next = end;
        }
        arguments.push_back(line.substr(i, next - i));
        i = next + (next < end ? 2 : 0);
    }
    return arguments;
}

// The table is the only source of request names, so an operation that the harness does not
// call shows here as a name that no call sent.
TEST(CatalogueOperations, TheCallsSendEachRequestOfTheTableOnce) {
    std::map<std::string, int> sent;
    for (const ProgramRequest& r : everyProgramRequest())
        sent[requestName(r.line)]++;
    std::map<std::string, int> table;
    for (const std::string& name : programRequestNames())
        table[name]++;
    for (const auto& [name, count] : table)
        EXPECT_EQ(count, 1) << name << " is in the table more than once";
    for (const auto& [name, count] : sent) {
        EXPECT_EQ(count, 1) << name << " is sent by " << count << " calls";
        EXPECT_EQ(table.count(name), 1u) << name << " is sent but not in the table";
    }
    for (const auto& [name, count] : table)
        EXPECT_EQ(sent.count(name), 1u)
            << name << " is in the table but no call of the harness sends it";
}

// The table says which requests the program waits for, and the scripted back end answers by it:
// the table marks a request WAITS exactly when its operation reads a result line after sending.
TEST(CatalogueOperations, TheTableMarksExactlyTheRequestsThatWait) {
    std::set<std::string> marked;
    for (const std::string& name : programWaitingRequestNames())
        marked.insert(name);
    std::set<std::string> waited;
    for (const ProgramRequest& r : everyProgramRequest()) {
        if (r.waits)
            waited.insert(requestName(r.line));
    }
    EXPECT_EQ(marked, waited);
    EXPECT_FALSE(waited.empty());
}

// Every operation sends its request with exactly the arguments its caller passed, in the
// caller's order: ids in double quotes, numbers as a default stream writes them, truth values as
// words, texts in double quotes (raw or escaped; the texts of quoted arguments hold a quote and a
// line break, which only the escaped form keeps inside one argument).
TEST(CatalogueOperations, EachSendsItsRequestWithItsCallersArguments) {
    for (const ProgramRequest& r : everyProgramRequest()) {
        SCOPED_TRACE(r.operation + ": " + r.line);
        EXPECT_EQ(r.line.find('\n'), std::string::npos) << "more than one line";
        if (r.line.empty() || r.line.back() != ')') {
            ADD_FAILURE() << "not a request line";
            continue;
        }
        std::vector<std::string> written = argumentsOf(r.line);
        if (written.size() != r.arguments.size()) {
            ADD_FAILURE() << written.size() << " arguments written, " << r.arguments.size()
                          << " passed";
            continue;
        }
        for (size_t k = 0; k < written.size(); k++) {
            const PassedArgument& passed = r.arguments[k];
            SCOPED_TRACE("argument " + std::to_string(k + 1));
            if (passed.kind == 't') {
                std::string escaped;
                appendEscapedQuoted(escaped, passed.value);
                EXPECT_TRUE(written[k] == escaped || written[k] == '"' + passed.value + '"')
                    << written[k];
            } else if (passed.kind == 'i') {
                EXPECT_EQ(written[k], '"' + passed.value + '"');
            } else {
                EXPECT_EQ(written[k], passed.value);
            }
        }
    }
}

}  // namespace
