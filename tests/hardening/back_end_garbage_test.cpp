// The real back end fed garbage: random request lines, overlong lines, bad escapes, unknown
// ids and malformed arguments. It keeps running, answers every request that waits for a
// result exactly once, in order, and writes only whole lines.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_requests.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

namespace {

using harness::backEndJar;
using harness::fileExists;
using harness::now;
using test_helpers::splitLines;
using test_helpers::TempFolder;

// The requests that wait for a result and cannot block, as the program sends them (getLine
// waits for typing, the event waits for events, the file dialog for a user).
bool waits(const std::string& line) {
    static const std::set<std::string> names = [] {
        const std::set<std::string> blocking = {"PYMConsole.getLine", "GEvent.waitForEvent",
                                                "GEvent.waitForClick", "File.openFileDialog"};
        std::set<std::string> waiting;
        for (const ProgramRequest& r : everyProgramRequest()) {
            if (r.waits && blocking.count(requestName(r.line)) == 0)
                waiting.insert(requestName(r.line));
        }
        return waiting;
    }();
    size_t paren = line.find('(');
    return paren != std::string::npos && names.count(line.substr(0, paren)) > 0;
}

// The number of result lines in the back end's output so far.
int resultCount(ChildProcess& backEnd) {
    int count = 0;
    for (const std::string& line : splitLines(backEnd.output()))
        count += line.compare(0, 7, "result:") == 0 ? 1 : 0;
    return count;
}

std::vector<std::string> garbageLines() {
    std::mt19937 random(20261221);
    std::vector<std::string> lines;
    auto randomText = [&](size_t length, int low, int high) {
        std::string text;
        std::uniform_int_distribution<int> byte(low, high);
        for (size_t i = 0; i < length; i++) {
            char c = static_cast<char>(byte(random));
            text += c == '\n' ? ' ' : c;
        }
        return text;
    };
    std::uniform_int_distribution<size_t> length(0, 200);
    for (int i = 0; i < 300; i++)
        lines.push_back(randomText(length(random), 0, 255));
    for (int i = 0; i < 100; i++)
        lines.push_back(randomText(length(random), 32, 126));

    // Known names with broken arguments, cut lines and bad escapes.
    const std::vector<std::string> names = {
        "GRect.create",     "GLabel.create",        "GObject.setColor", "GWindow.setTitle",
        "PYMConsole.print", "GLabel.getGLabelSize", "GTimer.pause"};
    const std::vector<std::string> arguments = {"(",
                                                "()",
                                                "(\"",
                                                "(\"id\"",
                                                "(\"id\", \"\\",
                                                "(1, 2, 3",
                                                "(\"a\\q\\777\\x\\400\")",
                                                "(\"a\", \"b\", \"c\", \"d\")",
                                                "(,,,)",
                                                "(-1e999)",
                                                "(\"\\42\\\")",
                                                "(\"x\\0y\")",
                                                "(nan)",
                                                "(\"id\", -)",
                                                "(\"id\") trailing"};
    for (const std::string& name : names)
        for (const std::string& args : arguments)
            lines.push_back(name + args);
    // A name alone: not a request the back end can read.
    lines.push_back("GRect.create");
    lines.push_back(std::string("GLabel.getGLabelSize(\"a\0b\")", 27));

    // Unknown ids in every kind of request that asks something of an object.
    for (const char* request :
         {"GLabel.getGLabelSize(\"no-such-label\")", "GLabel.getFontAscent(\"nope\")",
          "GLabel.getFontDescent(\"nope\")", "GCheckBox.isSelected(\"nope\")",
          "GSlider.getValue(\"nope\")", "GTextField.getText(\"nope\")",
          "GChooser.getSelectedItem(\"nope\")", "GInteractor.getSize(\"nope\")",
          "GObject.setColor(\"nope\", \"red\")", "GWindow.draw(\"nope\", \"nada\")",
          "GObject.delete(\"nope\")", "GCompound.add(\"nope\", \"nope\")",
          "GTimer.startTimer(\"nope\")", "GWindow.close(\"nope\")"})
        lines.push_back(request);

    // Malformed waiting requests, and ones that fail for good reasons.
    for (const char* request :
         {"GTimer.pause(abc)", "GTimer.pause(-5)", "GTimer.pause(1, 2)", "GTimer.pause(\"\")",
          "GImage.create(\"img\", \"/no/such/image.png\")", "Sound.create(\"s\", \"/no/such.wav\")",
          "GWindow.getScreenWidth(\"extra\")", "GEvent.getNextEvent(1)",
          "GLabel.getGLabelSize(\"a\\\"b\")", "GLabel.getGLabelSize()"})
        lines.push_back(request);

    // Overlong lines: a label of a megabyte, measured; and four megabytes of nothing.
    lines.push_back("GLabel.create(\"big\", \"" + std::string(1 << 20, 'w') + "\")");
    lines.push_back("GLabel.getGLabelSize(\"big\")");
    lines.push_back(std::string(4 << 20, 'x'));
    lines.push_back("GLabel.getGLabelSize(\"" + std::string(1 << 20, 'i') + "\")");
    return lines;
}

TEST(BackEndGarbage, AnswersEveryWaitingRequestOnceAndKeepsRunning) {
    if (!fileExists(backEndJar()))
        GTEST_SKIP() << "the back end is not built";
    signal(SIGPIPE, SIG_IGN);
    TempFolder dir;
    ChildProcess::Options options;
    options.folder = dir.path.string();
    options.javaOptions = "-Dpym.headless=true";
    ChildProcess backEnd({"java", "-jar", backEndJar(), "garbage"}, options);

    std::vector<std::string> lines = garbageLines();
    int expected = 0;
    for (const std::string& line : lines) {
        if (waits(line))
            expected++;
        ASSERT_TRUE(backEnd.sendBytes(line + "\n")) << "the back end stopped reading";
    }
    // A last, well-formed question: its answer comes after every other one.
    ASSERT_TRUE(backEnd.send("GWindow.getScreenWidth()"));
    expected++;
    auto waitForResults = [&](int count) {
        test_helpers::waitUntil(
            [&] { return resultCount(backEnd) >= count || !backEnd.running(); }, 120, 20);
    };
    waitForResults(expected);
    // Answers come in order, so once one more question is answered, anything answered twice
    // before it has shown up.
    ASSERT_TRUE(backEnd.send("GWindow.getScreenHeight()"));
    expected++;
    waitForResults(expected);

    EXPECT_TRUE(backEnd.running()) << "the back end ended";
    std::string out = backEnd.output();
    EXPECT_EQ(resultCount(backEnd), expected)
        << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n') << "a partial line at the end";
    for (const std::string& line : splitLines(out)) {
        SCOPED_TRACE(line.substr(0, 200));
        EXPECT_EQ(line.find("result:", 1), std::string::npos) << "lines run into each other";
        EXPECT_EQ(line.find("event:", 1), std::string::npos) << "lines run into each other";
    }
    std::vector<std::string> all = splitLines(out);
    std::string lastResult;
    for (const std::string& line : all)
        if (line.compare(0, 7, "result:") == 0)
            lastResult = line;
    EXPECT_GT(std::atof(lastResult.c_str() + 7), 0) << "the last answer is not the screen height";

    // The end of its input ends it.
    backEnd.closeInput();
    EXPECT_GE(backEnd.waitExit(10000), 0) << "the back end did not end at the end of its input";
}

}  // namespace
