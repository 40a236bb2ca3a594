#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/backend/terminal_pane.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

// A long text pasted into the terminal's console (the pane and its helpers: terminal_pane.h).

namespace {

using namespace terminal_pane;
using test_helpers::readFile;
using test_helpers::splitLines;

const size_t LONGEST_LINE = 65536;  // what the console keeps of a line, as a piped one does

// The program's run in a pane, as runOnce has it, with the session's transcript kept.
std::string runKeepingTranscript(const std::string& dir) {
    return "cd " + shellQuoted(dir) +
           " && unset DISPLAY && export JDK_JAVA_OPTIONS=-Dpym.transcript=transcript.txt"
           " && stty -g > before.txt;"
           " ./cellvane; s=$?; echo \"exit status $s\"; echo \"exit status $s\" > status.txt;"
           " stty -g > after.txt; exec sleep 600";
}

// Pastes the text into the pane as a terminal pastes it: all of it at once, as typed keys.
void paste(Pane& pane, const std::string& dir, const std::string& text) {
    std::string file = dir + "/paste.txt";
    test_helpers::writeFile(file, text);
    pane.run("load-buffer " + shellQuoted(file));
    pane.run("paste-buffer -t main");
}

TEST(TerminalPaste, ALongPasteIsTakenInWhileTheSessionStillAnswers) {
    SKIP_WITHOUT_TERMINAL_TOOLS();
    enum class Then { ENTER, CTRL_C, ENTER_THEN_CTRL_D };
    struct Case {
        const char* name;
        const char* before;  // around the text: the marks a terminal may put around a paste
        const char* after;
        Then then;
    };
    const Case cases[] = {
        {"a paste, then Enter", "", "", Then::ENTER},
        // A terminal in bracketed paste mode marks the paste (the line reader never asks for
        // that mode, so the pane sends the marks only when they are in the text).
        {"a marked paste, then Enter", "\033[200~", "\033[201~", Then::ENTER},
        {"Ctrl-C right behind a paste", "", "", Then::CTRL_C},
        {"Ctrl-D on the next line", "", "", Then::ENTER_THEN_CTRL_D},
    };
    // Past the longest line kept, several times.
    const std::string typed = "set A1 = \"" + std::string(200000, 'p') + "\"";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_helpers::TempFolder folder;
        std::string dir = makeRunFolder(folder);
        Pane pane(runKeepingTranscript(dir), 140, 47);
        ASSERT_TRUE(pane.waitFor(gridShown)) << pane.last;
        paste(pane, dir, c.before + typed + c.after);
        if (c.then == Then::CTRL_C) {
            pane.keys("C-c");
            ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.last;
        } else {
            pane.keys("Enter");
            ASSERT_TRUE(pane.waitForText("String too long")) << pane.last;
            if (c.then == Then::ENTER) {
                pane.enter("set A2 = 3");
                pane.enter("get A2");
                ASSERT_TRUE(pane.waitForText("Cells that directly depend on A2")) << pane.last;
                pane.enter("quit");
            } else {
                pane.keys("C-d");
            }
            ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.last;
        }
        expectTerminalGivenBack(pane, dir, 47);
        if (c.then == Then::CTRL_C) {
            continue;
        }
        // The line went to the program cut to the longest kept, marks left out, and the
        // program refused it as it refuses a long line from a pipe.
        std::vector<std::string> lines = splitLines(readFile(dir + "/transcript.txt"));
        const std::string prompt = "Enter command: ";
        bool found = false;
        for (size_t i = 0; i + 1 < lines.size(); i++) {
            if (lines[i].rfind(prompt + "set A1", 0) != 0) {
                continue;
            }
            found = true;
            std::string line = lines[i].substr(prompt.size());
            EXPECT_EQ(line.size(), LONGEST_LINE);
            EXPECT_EQ(line, typed.substr(0, LONGEST_LINE));
            EXPECT_EQ(lines[i + 1], "String too long");
        }
        EXPECT_TRUE(found) << "the pasted line in the transcript";
    }
}

}  // namespace
