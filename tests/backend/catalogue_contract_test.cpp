// The program's request catalogue against the real back end. Both sides name the same requests:
// the program's table (programRequestNames) and what the jar lists as its catalogue
// (pym.ListRequests). And every request the program can send, taken from the program itself
// (tests/support/program_requests.h), is sent to the headless pym.jar, which must take its
// arguments as the program writes them and answer each waiting one with exactly one result
// line and the others with none. Neither side's list is restated here, so the two catalogues
// cannot drift apart unnoticed.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/request_table.h"
#include "tests/support/child_process.h"
#include "tests/support/program_requests.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

namespace {

const int TIMEOUT_MS = 20000;

// A waiting request whose answer is known ahead: a text field's text, set just before.
void sendProbe(ChildProcess& p, int n) {
    p.send("GTextField.setText(\"probe\", \"probe " + std::to_string(n) + "\")");
    p.send("GTextField.getText(\"probe\")");
}

// A line in which the back end refuses a request as sent: a name it does not know, or
// arguments that do not fit the request's form (their number, a kind, a missing parenthesis).
// Such a refusal of a waiting request is its one result line, so counting results alone
// would not show it.
bool complains(const std::string& line) {
    for (const char* refusal :
         {"unknown request", "unusable request line", ": argument ", " arguments, found ",
          "too many arguments", "missing '('", "expected ')'", "unexpected text after ')'"}) {
        if (line.find(refusal) != std::string::npos)
            return true;
    }
    return false;
}

std::string joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += " " + name;
    return text.empty() ? " (none)" : text;
}

TEST(CatalogueContract, ProgramAndBackEndNameTheSameRequests) {
    std::set<std::string> program;
    for (const std::string& name : programRequestNames())
        EXPECT_TRUE(program.insert(name).second) << name << " twice in the program's table";

    ChildProcess p({"java", "-cp", harness::backEndJar(), "pym.ListRequests"});
    std::set<std::string> backEnd;
    for (std::string line; p.readLine(line, TIMEOUT_MS);)
        EXPECT_TRUE(backEnd.insert(line).second) << line << " twice in the back end's list";
    ASSERT_EQ(p.waitExit(TIMEOUT_MS), 0);

    std::set<std::string> onlyProgram, onlyBackEnd;
    for (const std::string& name : program)
        if (backEnd.count(name) == 0)
            onlyProgram.insert(name);
    for (const std::string& name : backEnd)
        if (program.count(name) == 0)
            onlyBackEnd.insert(name);
    EXPECT_TRUE(onlyProgram.empty()) << "the back end does not define:" << joined(onlyProgram);
    EXPECT_TRUE(onlyBackEnd.empty()) << "the program never sends:" << joined(onlyBackEnd);
}

TEST(CatalogueContract, BackEndTakesEveryProgramRequestAndAnswersTheWaitingOnesOnce) {
    std::vector<ProgramRequest> requests = everyProgramRequest();
    std::set<std::string> names;
    for (const ProgramRequest& r : requests) {
        SCOPED_TRACE(r.operation);
        EXPECT_EQ(r.line.find('\n'), std::string::npos) << "one call sent more than one line";
        names.insert(requestName(r.line));
    }
    EXPECT_EQ(names.size(), requests.size()) << "two operations send the same request";

    test_helpers::TempFolder dir;
    test_helpers::writeFile(dir / "script.txt", "typed line\n");
    {
        ChildProcess::Options options;
        options.folder = dir.path.string();
        options.javaOptions = "-Dpym.headless=true -Dpym.script=script.txt";
        ChildProcess p({"java", "-jar", harness::backEndJar(), "Contract"}, options);
        p.send("GTextField.create(\"probe\", 10)");
        // The refusals are recognised, so that the check below can fail: a waiting and a
        // plain request whose arguments do not fit.
        p.send("GTextField.getText(\"probe\", 1)");
        p.send("GWindow.close()");
        int probe = 0;
        sendProbe(p, probe);
        int refused = 0;
        for (std::string line; line != "result:probe 0";) {
            ASSERT_TRUE(p.readLine(line, TIMEOUT_MS)) << "no answer to the probe";
            refused += complains(line) ? 1 : 0;
        }
        EXPECT_EQ(refused, 2);
        for (const ProgramRequest& r : requests) {
            const std::string name = requestName(r.line);
            if (name == "GEvent.waitForClick" || name == "GWindow.exitGraphics")
                break;  // the last two, below
            SCOPED_TRACE(r.line);
            p.send(r.line);
            sendProbe(p, ++probe);
            // Up to the probe's answer: one result when the request waits, none otherwise.
            const std::string probeAnswer = "probe " + std::to_string(probe);
            int results = 0;
            std::string line;
            while (true) {
                ASSERT_TRUE(p.readLine(line, TIMEOUT_MS)) << "no answer to the probe";
                if (complains(line))
                    ADD_FAILURE() << "the back end does not take it: " << line;
                if (line.compare(0, 7, "result:") != 0)
                    continue;
                if (line.substr(7) == probeAnswer)
                    break;
                results++;
            }
            EXPECT_EQ(results, r.waits ? 1 : 0);
        }
        // A click never comes without a user: the back end waits for one until its input ends,
        // and then ends, having run the exit request queued behind it. Neither is refused.
        for (const ProgramRequest& r : requests) {
            const std::string name = requestName(r.line);
            if (name == "GEvent.waitForClick" || name == "GWindow.exitGraphics")
                p.send(r.line);
        }
        p.closeInput();
        std::string line;
        while (p.readLine(line, TIMEOUT_MS)) {
            EXPECT_FALSE(complains(line)) << line;
            EXPECT_NE(line.compare(0, 7, "result:"), 0) << "answered without a click: " << line;
        }
        EXPECT_EQ(p.waitExit(TIMEOUT_MS), 0);
    }
}

}  // namespace
