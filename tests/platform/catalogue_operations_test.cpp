// Every operation of the request catalogue, called once through the harness of
// tests/support/program_requests.h, against the line it sent: its own request name, and
// exactly the arguments its caller passed, in the caller's order and in their forms.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/string_utils.h"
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

// Every operation sends its own request with exactly the arguments its caller passed, in the
// caller's order: ids in double quotes, numbers as a default stream writes them, truth values as
// words, texts in double quotes (raw or escaped; the texts of quoted arguments hold a quote and a
// line break, which only the escaped form keeps inside one argument).
TEST(CatalogueOperations, EachSendsItsRequestWithItsCallersArguments) {
    std::vector<ProgramRequest> requests = everyProgramRequest();
    ASSERT_GT(requests.size(), 50u);
    for (const ProgramRequest& r : requests) {
        SCOPED_TRACE(r.operation + ": " + r.line);
        EXPECT_EQ(requestName(r.line), r.request);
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
