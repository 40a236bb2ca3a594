#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

// The built program with the real back end, its standard input a file or a pipe and its
// standard output a file: the session as a user would keep it with "< commands > session",
// followed by the sheet as plain text.

namespace {

namespace fs = std::filesystem;
using harness::PROMPT;
using harness::WELCOME;
using test_helpers::characters;
using test_helpers::readFile;
using test_helpers::splitLines;
using test_helpers::TempFolder;
using test_helpers::TextRun;
using test_helpers::textRuns;
using test_helpers::writeFile;

const std::string ELLIPSIS = "\u2026";
const std::string FAREWELL = "Thanks for using Cellvane.  Closing window in 3 seconds....\n";

#define SKIP_WITHOUT_BACK_END()                                                        \
    if (!harness::fileExists(harness::backEndJar()))                                   \
        GTEST_SKIP() << "the back end is not built (no Java development kit)";

enum class Feed { FILE, PIPE };

// Runs the program in the folder, with the real back end beside it, typing the input.
harness::Outcome runPiped(const fs::path& dir, const std::string& input, Feed feed,
                          const std::string& javaOptions = "") {
    fs::create_directories(dir / "spreadsheets");
    harness::RunOptions options;
    options.backEnd = harness::BackEnd::REAL;
    options.headless = false;
    options.standardInput = feed == Feed::FILE ? harness::Stdin::FILE : harness::Stdin::PIPE;
    options.input = input;
    options.javaOptions = javaOptions;
    return harness::runProgram(dir, options);
}

// Runs the shell line in the folder, "$0" in it being the program, as a user would type it.
harness::Outcome runShell(const fs::path& dir, const std::string& line) {
    fs::create_directories(dir / "spreadsheets");
    harness::RunOptions options;
    options.backEnd = harness::BackEnd::REAL;
    options.headless = false;
    options.standardInput = harness::Stdin::FILE;  // empty; the line redirects it
    options.wrapper = {"sh", "-c", line};
    return harness::runProgram(dir, options);
}

// Starts the built program in the folder, with the real back end beside it, its standard input,
// output and error the descriptors given (error: the test's own when -1), which are closed here
// once it has them; returns its process id.
pid_t startWith(const fs::path& dir, int in, int out, int err = -1) {
    fs::create_directories(dir / "spreadsheets");
    fs::copy_file(harness::backEndJar(), dir / "pym.jar", fs::copy_options::overwrite_existing);
    pid_t pid = fork();
    if (pid == 0) {
        leaveTheTestsTerminal();
        if (chdir(dir.c_str()) != 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            (err >= 0 && dup2(err, 2) < 0))
            _exit(125);
        unsetenv("JDK_JAVA_OPTIONS");
        execl(harness::programPath().c_str(), "cellvane", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in);
    if (out != in)
        close(out);
    if (err >= 0)
        close(err);
    return pid;
}

// What follows the transcript: a blank line, then the grid's rows as plain text.
std::vector<std::string> pictureAfter(const std::string& output, const std::string& transcript) {
    if (output.compare(0, transcript.size(), transcript) != 0 ||
        output.compare(transcript.size(), 1, "\n") != 0)
        return {};
    return splitLines(output.substr(transcript.size() + 1));
}

// The text under each column letter of the picture's header row: the letters stand in the
// middle of their columns, so a column reaches halfway to its neighbours' letters.
class Grid {
  public:
    explicit Grid(const std::vector<std::string>& lines) : lines(lines) {
        if (lines.empty())
            return;
        const std::string& header = lines[0];
        std::vector<size_t> middles;
        for (char c = 'A'; c <= 'L'; c++)
            middles.push_back(header.find(c));
        for (size_t i = 0; i < middles.size(); i++) {
            if (middles[i] == std::string::npos)
                return;
            size_t half = i + 1 < middles.size() ? (middles[i + 1] - middles[i]) / 2
                                                  : (middles[i] - middles[i - 1]) / 2;
            starts.push_back(middles[i] - half);
            ends.push_back(middles[i] + half + 1);
        }
    }

    bool complete() const { return starts.size() == 12; }

    // The picture line of the row: the one that starts with its number.
    std::string rowLine(int row) const {
        std::string head = std::to_string(row);
        for (size_t i = 1; i < lines.size(); i++) {
            const std::string& line = lines[i];
            size_t first = line.find_first_not_of(' ');
            if (first == std::string::npos)
                continue;
            size_t end = line.find(' ', first);
            if (line.substr(first, end - first) == head)
                return line;
        }
        return "<no row " + head + ">";
    }

    // The cell's text as the picture shows it, without the blanks around it.
    std::string cell(const std::string& name) const {
        int column = name[0] - 'A';
        std::vector<std::string> line = characters(rowLine(std::stoi(name.substr(1))));
        std::string text;
        for (size_t i = starts[column]; i < ends[column] && i < line.size(); i++)
            text += line[i];
        size_t a = text.find_first_not_of(' ');
        size_t b = text.find_last_not_of(' ');
        return a == std::string::npos ? "" : text.substr(a, b - a + 1);
    }

  private:
    std::vector<std::string> lines;
    std::vector<size_t> starts;
    std::vector<size_t> ends;
};

TEST(PipedSession, CommandsFromStandardInputGiveTheSessionOnStandardOutput) {
    SKIP_WITHOUT_BACK_END();
    struct Case {
        const char* name;
        Feed feed;
        std::string input;
        std::string transcript;  // up to the sheet's picture
    };
    const std::string body = std::string(PROMPT) + "set A1 = 2\n" + PROMPT + "set A2 = A1 * 3\n" +
                             PROMPT +
                             "get A2\n"
                             "\n"
                             "   A2 = (A1 * 3)\n"
                             "   Cells that A2 directly depends on: A1 \n"
                             "   Cells that directly depend on A2: [none]\n"
                             "\n" +
                             PROMPT + "save t.txt\nSaved file \"spreadsheets/t.txt\".\n" + PROMPT;
    const std::string commands = "set A1 = 2\nset A2 = A1 * 3\nget A2\nsave t.txt\n";
    const Case cases[] = {
        // The end of the input without quit ends the session as closing the window does, and
        // the last prompt gets its line end.
        {"file, no quit", Feed::FILE, commands, WELCOME + body + "\n"},
        {"pipe, quit", Feed::PIPE, commands + "quit\n", WELCOME + body + "quit\n" + FAREWELL},
        // Carriage returns and a last line without its line end are typed lines too.
        {"file, CRLF and no last line end", Feed::FILE,
         "set A1 = 2\r\nset A2 = A1 * 3\r\nget A2\r\nsave t.txt", WELCOME + body + "\n"},
        {"empty file", Feed::FILE, "", WELCOME + std::string(PROMPT) + "\n"},
        {"empty pipe", Feed::PIPE, "", WELCOME + std::string(PROMPT) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir("cellvane-piped");
        harness::Outcome run = runPiped(dir.path, c.input, c.feed);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.standardOutput.substr(0, c.transcript.size()), c.transcript);
        // Then a blank line and the sheet, whose header row names the columns.
        Grid grid(pictureAfter(run.standardOutput, c.transcript));
        EXPECT_TRUE(grid.complete()) << run.standardOutput;
        EXPECT_EQ(run.standardError, "");
        bool saves = c.input.find("save") != std::string::npos;
        EXPECT_EQ(readFile(dir.path / "spreadsheets/t.txt"),
                  saves ? "A1 = 2\nA2 = (A1 * 3)\n" : "");
    }
}

// Numbers and texts in their columns, as the grid shows them when the session ends.
TEST(PipedSession, TheSheetAsItStoodFollowsTheTranscriptAsPlainText) {
    SKIP_WITHOUT_BACK_END();
    const std::string commands =
        "set A1 = 2\n"
        "set B1 = A1 * 3\n"
        "set C2 = \"Rent\"\n"
        "set E4 = \"abcdefghij\"\n"
        "set F5 = \"a much longer text than any cell shows\"\n"
        "set D3 = \"\xC3\xA9t\xC3\xA9\"\n"
        "set L35 = 1234567890\n"
        "set K10 = 7\n"
        "set K10 = \"\"\n"
        // The picture follows the last drawing: A1 and B1 as they are at the end.
        "set A1 = 4\n";
    for (bool quits : {false, true}) {
        SCOPED_TRACE(quits ? "quit" : "end of input");
        TempFolder dir("cellvane-piped");
        harness::Outcome run = runPiped(dir.path, commands + (quits ? "quit\n" : ""), Feed::FILE);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitStatus, 0);
        std::string end = quits ? "quit\n" + FAREWELL : std::string(PROMPT) + "\n";
        size_t cut = run.standardOutput.find(end);
        ASSERT_NE(cut, std::string::npos) << run.standardOutput;
        std::vector<std::string> lines =
            pictureAfter(run.standardOutput, run.standardOutput.substr(0, cut + end.size()));
        // The header row and all 35 rows, nothing else.
        ASSERT_EQ(lines.size(), 36u) << run.standardOutput;
        Grid grid(lines);
        ASSERT_TRUE(grid.complete()) << lines[0];
        const std::map<std::string, std::string> cells = {
            {"A1", "4"},          {"B1", "12"},         {"C2", "Rent"},
            {"E4", "abcdefghij"}, {"D3", "\xC3\xA9t\xC3\xA9"}, {"L35", "1.23457E+09"},
            {"K10", ""},          {"A2", ""},           {"L34", ""}};
        for (const auto& [name, shown] : cells)
            EXPECT_EQ(grid.cell(name), shown) << name << "\n" << run.standardOutput;
        // A text too wide for its cell is shortened with the program's ellipsis, which shows.
        std::string shortened = grid.cell("F5");
        EXPECT_EQ(shortened.substr(0, 6), "a much") << shortened;
        EXPECT_GE(shortened.size(), ELLIPSIS.size());
        EXPECT_EQ(shortened.substr(shortened.size() - ELLIPSIS.size()), ELLIPSIS) << shortened;
        for (size_t i = 0; i < lines.size(); i++) {
            SCOPED_TRACE(lines[i]);
            EXPECT_TRUE(lines[i].empty() || lines[i].back() != ' ') << "trailing blanks";
            EXPECT_EQ(lines[i].find_first_of("\033\r\t"), std::string::npos);
            if (i > 0) {
                EXPECT_NE(grid.rowLine(static_cast<int>(i)), "<no row " + std::to_string(i) + ">");
            }
        }
    }
}

// The program and the back end decide how they wait for each other, and when the sheet's
// picture is drawn, by the processors they may run on: a session narrowed to one processor
// (taskset) writes the same bytes as one on all of them.
TEST(PipedSession, OnOneProcessorTheSessionIsTheSameAsOnAll) {
    SKIP_WITHOUT_BACK_END();
    cpu_set_t own;
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    int first = 0;
    while (!CPU_ISSET(first, &own))
        first++;
    const std::string pin = "taskset -c " + std::to_string(first);
    if (system((pin + " true 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no taskset here";
    std::string commands;
    for (int i = 0; i < 60; i++)
        commands += "set " + std::string(1, static_cast<char>('A' + i % 12)) +
                    std::to_string(1 + i / 12) + " = " + std::to_string(i) + " * 2\n";
    commands +=
        "set B7 = sum(A1:L5)\nset C8 = \"a text wider than its cell\"\nget B7\n"
        "set A1 = 100\nsave all.txt\nclear\nload all.txt\n";
    std::string outputs[2];
    const std::string lines[2] = {"\"$0\" < in.txt > out.txt", pin + " \"$0\" < in.txt > out.txt"};
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(lines[k]);
        TempFolder dir("cellvane-piped");
        writeFile(dir.path / "in.txt", commands);
        harness::Outcome run = runShell(dir.path, lines[k]);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitStatus, 0);
        outputs[k] = readFile(dir.path / "out.txt");
        EXPECT_NE(outputs[k].find("Loaded file"), std::string::npos) << outputs[k];
    }
    EXPECT_EQ(outputs[1], outputs[0]);
}

// The words of a picture line and where each starts and ends, in characters.

// Each cell's text keeps to its own columns, a blank before the next, shortened with an
// ellipsis where it does not fit them; direction overrides show as the console shows control
// bytes, in the picture too.
TEST(PipedSession, TheSheetsTextsStayApartAndShowInTheOrderTheyAreHeld) {
    SKIP_WITHOUT_BACK_END();
    std::string commands;
    const std::string text = "Electricity12";  // as wide as the program lets a cell's text be
    for (char c = 'A'; c <= 'L'; c++)
        commands += std::string("set ") + c + "1 = \"" + text + "\"\n";
    // A right-to-left override before "12" would show it as "21".
    commands +=
        "set A3 = \"\xE2\x80\xAE"
        "12\"\nget A3\n";
    TempFolder dir("cellvane-piped");
    harness::Outcome run = runPiped(dir.path, commands, Feed::FILE);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, 0);
    const std::string end = std::string(PROMPT) + "\n";
    size_t cut = run.standardOutput.rfind(end);
    ASSERT_NE(cut, std::string::npos) << run.standardOutput;
    std::vector<std::string> lines =
        pictureAfter(run.standardOutput, run.standardOutput.substr(0, cut + end.size()));
    Grid grid(lines);
    ASSERT_TRUE(grid.complete()) << run.standardOutput;
    // Twelve texts, apart, each under its own letter (its end at or after the letter and
    // before the next one, its start after the one before), whole or shortened.
    std::vector<TextRun> letters = textRuns(lines[0]);
    std::vector<TextRun> shown = textRuns(grid.rowLine(1));
    ASSERT_EQ(letters.size(), 12u) << lines[0];
    ASSERT_EQ(shown.size(), 13u) << grid.rowLine(1);
    for (size_t c = 0; c < 12; c++) {
        SCOPED_TRACE(letters[c].text + "1");
        const TextRun& cell = shown[c + 1];
        EXPECT_GE(cell.last, letters[c].first) << grid.rowLine(1);
        EXPECT_TRUE(c + 1 == 12 || cell.last < letters[c + 1].first) << grid.rowLine(1);
        EXPECT_TRUE(c == 0 || cell.first > letters[c - 1].first) << grid.rowLine(1);
        size_t kept = cell.text.size() - ELLIPSIS.size();
        bool shortened = cell.text.size() > ELLIPSIS.size() &&
                         cell.text.compare(kept, std::string::npos, ELLIPSIS) == 0 &&
                         text.compare(0, kept, cell.text, 0, kept) == 0;
        EXPECT_TRUE(cell.text == text || shortened) << cell.text;
    }
    // The override as octal, on the console and in the picture (where the program shortened
    // the wider text it measured); nothing of it as it is.
    EXPECT_NE(run.standardOutput.find("   A3 = \\342\\200\\25612\n"), std::string::npos)
        << run.standardOutput;
    std::vector<TextRun> row3 = textRuns(grid.rowLine(3));
    ASSERT_EQ(row3.size(), 2u) << grid.rowLine(3);
    EXPECT_EQ(row3[1].text, "\\342\\200\\256" + ELLIPSIS);
    EXPECT_EQ(run.standardOutput.find("\xE2\x80\xAE"), std::string::npos) << run.standardOutput;
}

// The descriptors the program hands on are used as they are: the same open file, its offset
// and its mode, shared with the shell around the session.
TEST(PipedSession, StandardInputAndOutputAreSharedWithWhatRunsAroundTheSession) {
    SKIP_WITHOUT_BACK_END();
    struct Case {
        const char* line;
        std::string input;
        std::function<void(const fs::path& dir, const std::string& out)> check;
    };
    const std::string session = "set A1 = 1\nget A1\nquit\nLEFT 1\nLEFT 2\n";
    const Case cases[] = {
        // The shell's own output before and after the session stays in order around it.
        {"(echo HEADER; \"$0\" < in.txt; echo FOOTER) > out.txt", "set A1 = 5\n",
         [](const fs::path&, const std::string& out) {
             EXPECT_EQ(out.substr(0, 7 + WELCOME.size()), "HEADER\n" + WELCOME);
             EXPECT_NE(out.find(std::string(PROMPT) + "set A1 = 5\n"), std::string::npos);
             EXPECT_EQ(out.substr(out.size() - 7), "FOOTER\n");
             EXPECT_EQ(harness::countLinesWith(out, "FOOTER"), 1);
         }},
        // A line already read by the shell is not typed again.
        {"(read -r x; \"$0\") < in.txt > out.txt", "set A1 = 5\nset A2 = 6\n",
         [](const fs::path&, const std::string& out) {
             EXPECT_EQ(out.substr(0, WELCOME.size() + 26),
                       WELCOME + PROMPT + "set A2 = 6\n");
         }},
        // The lines after quit are left for the next reader: of a file and of a pipe.
        {"(\"$0\" > out.txt; cat > rest.txt) < in.txt", session,
         [](const fs::path& dir, const std::string&) {
             EXPECT_EQ(readFile(dir / "rest.txt"), "LEFT 1\nLEFT 2\n");
         }},
        {"cat in.txt | (\"$0\" > out.txt; cat > rest.txt)", session,
         [](const fs::path& dir, const std::string&) {
             EXPECT_EQ(readFile(dir / "rest.txt"), "LEFT 1\nLEFT 2\n");
         }},
        // Appending keeps what the file held.
        {"echo OLD > out.txt; \"$0\" < in.txt >> out.txt", "set A1 = 5\n",
         [](const fs::path&, const std::string& out) {
             EXPECT_EQ(out.substr(0, 4 + WELCOME.size()), "OLD\n" + WELCOME);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempFolder dir("cellvane-piped");
        writeFile(dir.path / "in.txt", c.input);
        harness::Outcome run = runShell(dir.path, c.line);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.standardError, "");
        c.check(dir.path, readFile(dir.path / "out.txt"));
    }
}

// A pipe that the program's user may not open again by name (it belongs to another user)
// and a socket give a session like any other.
TEST(PipedSession, APipeOfAnotherUserAndASocketGiveASession) {
    SKIP_WITHOUT_BACK_END();
    const std::string input = "set A1 = 5\nget A1\n";
    {
        SCOPED_TRACE("a pipe made by root, read by an unprivileged program");
        std::string obstacle = harness::permissionTestObstacle();
        if (obstacle.empty()) {
            TempFolder dir("cellvane-piped");
            fs::create_directories(dir.path / "spreadsheets");
            harness::RunOptions options;
            options.backEnd = harness::BackEnd::REAL;
            options.headless = false;
            options.standardInput = harness::Stdin::PIPE;
            options.input = input;
            options.dropPrivileges = true;
            harness::Outcome run = harness::runProgram(dir.path, options);
            ASSERT_TRUE(run.ended);
            EXPECT_EQ(run.exitStatus, 0);
            EXPECT_NE(run.standardOutput.find("   A1 = 5\n"), std::string::npos)
                << run.standardOutput << run.standardError;
        } else {
            std::printf("not tried: %s\n", obstacle.c_str());
        }
    }
    {
        SCOPED_TRACE("a socket");
        TempFolder dir("cellvane-piped");
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        pid_t pid = startWith(dir.path, ends[1], ends[1]);
        signal(SIGPIPE, SIG_IGN);
        test_helpers::writeAll(ends[0], input);
        shutdown(ends[0], SHUT_WR);
        std::string out = test_helpers::readAll(ends[0]);
        close(ends[0]);
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_NE(out.find(std::string(PROMPT) + "get A1\n\n   A1 = 5\n"), std::string::npos)
            << out;
    }
}

// Output that cannot be written and input that cannot be read end the session with a message
// on standard error and status 1; none of them is reported as success.
TEST(PipedSession, LostOutputAndUnreadableInputEndTheSessionWithAMessage) {
    SKIP_WITHOUT_BACK_END();
    // Enough printed that the transcript nearly fills 1 kB, whose limit the sheet then meets
    // only after the last command was read.
    std::string gets = "set A1 = 1\n";
    for (int i = 0; i < 6; i++)
        gets += "get A1\n";
    struct Case {
        const char* line;
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {"\"$0\" < in.txt > /dev/full", "set A1 = 1\n", "No space left on device"},
        // Written up to quit and then cut short: the sheet after quit is lost, or after the
        // end of the input.
        {"ulimit -f 1; \"$0\" < in.txt > out.txt", gets + "quit\n", "File too large"},
        {"ulimit -f 1; \"$0\" < in.txt > out.txt", gets, "File too large"},
        {"\"$0\" < . > out.txt", "", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + std::string(" with ") + c.input);
        TempFolder dir("cellvane-piped");
        writeFile(dir.path / "in.txt", c.input);
        harness::Outcome run = runShell(dir.path, c.line);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
        EXPECT_EQ(harness::countLinesWith(run.standardError, c.message), 1) << run.standardError;
    }
}

// A reader of the session that has gone before its end (as "| head -1" leaves the pipe) ends the
// program as it ends a line tool: without a message, by SIGPIPE.
TEST(PipedSession, AReaderThatHasGoneEndsItAsByBrokenPipe) {
    SKIP_WITHOUT_BACK_END();
    TempFolder dir("cellvane-piped");
    std::string input = "set A1 = 1\n";
    // Far more text than the pipe holds, so that the session is still running when the
    // reader goes.
    for (int i = 0; i < 3000; i++)
        input += "get A1\n";
    writeFile(dir.path / "in.txt", input);
    int in = open((dir.path / "in.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    int session[2];
    ASSERT_TRUE(test_helpers::openPipe(session));
    int err = open((dir.path / "err.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(err, 0);
    pid_t pid = startWith(dir.path, in, session[1], err);
    // The first line, and no more.
    std::string first;
    char c = 0;
    while (read(session[0], &c, 1) == 1 && c != '\n')
        first += c;
    close(session[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(first + "\n", WELCOME.substr(0, WELCOME.find('\n') + 1));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    EXPECT_EQ(readFile(dir.path / "err.txt"), "");
}

// A standard stream that is closed when the program starts ends it at once, before any command
// has run, with status 1: with a message on standard error, or by the status alone when that is
// the stream closed.
TEST(PipedSession, AClosedStandardStreamEndsItBeforeAnyCommand) {
    SKIP_WITHOUT_BACK_END();
    const std::string needed =
        " is closed; the program needs it open (for instance to /dev/null)\n";
    struct Case {
        const char* line;
        std::string message;
    };
    const Case cases[] = {
        {"\"$0\" < in.txt >&-", "Error: Standard output" + needed},
        {"\"$0\" <&- > out.txt", "Error: Standard input" + needed},
        {"\"$0\" < in.txt > out.txt 2>&-", ""},
        {"\"$0\" <&- >&- 2>&-", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempFolder dir("cellvane-piped");
        writeFile(dir.path / "in.txt", "set A1 = 1\nsave t.txt\n");
        harness::Outcome run = runShell(dir.path, c.line);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.standardError, c.message);
        EXPECT_EQ(readFile(dir.path / "out.txt"), "");
        EXPECT_FALSE(fs::exists(dir.path / "spreadsheets/t.txt"));
    }
}

// A line of any length is answered "String too long" and the session goes on; a long line in
// a pipe that others share is still read no further than the lines used.
TEST(PipedSession, ALineOfAnyLengthIsRefusedAndTheNextOneRuns) {
    SKIP_WITHOUT_BACK_END();
    const std::string longLine(200000, 'x');
    const std::string input = "set A1 = 1\n" + longLine + "\nset A2 = 2\nget A2\n";
    // The transcript shows the line as far as it was handed on, and an ellipsis.
    const std::string echoed = std::string(PROMPT) + std::string(65536, 'x') + ELLIPSIS + "\n";
    for (Feed feed : {Feed::FILE, Feed::PIPE}) {
        SCOPED_TRACE(feed == Feed::FILE ? "file" : "pipe");
        TempFolder dir("cellvane-piped");
        harness::Outcome run = runPiped(dir.path, input, feed);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitStatus, 0);
        const std::string& out = run.standardOutput;
        size_t at = out.find(echoed);
        ASSERT_NE(at, std::string::npos) << out.substr(0, 300);
        EXPECT_EQ(out.substr(at + echoed.size(), 16), "String too long\n");
        EXPECT_NE(out.find("   A2 = 2\n"), std::string::npos);
        EXPECT_EQ(out.find(longLine.substr(0, 65537)), std::string::npos);
    }
    TempFolder dir("cellvane-piped");
    writeFile(dir.path / "in.txt", input + "quit\nLEFT\n");
    harness::Outcome run = runShell(dir.path, "cat in.txt | (\"$0\" > out.txt; cat > rest.txt)");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(readFile(dir.path / "out.txt").find("   A2 = 2\n"), std::string::npos);
    EXPECT_EQ(readFile(dir.path / "rest.txt"), "LEFT\n");
}

// The pause line that the back end's trace ends with.
std::string pausesIn(const fs::path& trace) {
    for (const std::string& line : splitLines(readFile(trace)))
        if (line.find(" = pauses: ") != std::string::npos)
            return line.substr(line.find("pauses: "));
    return "<no pause count in " + trace.string() + ">";
}

bool toolOnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A terminal session in a tmux pane of its own: the lines typed, then Ctrl-D. Returns the
// trace's pause line, or why there is none.
std::string pausesOnTerminal(const fs::path& dir, const std::vector<std::string>& lines) {
    std::string socket = "cellvane-pauses-" + std::to_string(getpid());
    auto tmux = [&](const std::string& args) {
        return std::system(("tmux -L " + socket + " " + args + " >/dev/null 2>&1").c_str());
    };
    auto screen = [&] {
        std::string text;
        FILE* p = popen(("tmux -L " + socket + " capture-pane -p -t main 2>/dev/null").c_str(), "r");
        char buffer[4096];
        size_t n;
        while (p != nullptr && (n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            text.append(buffer, n);
        if (p != nullptr)
            pclose(p);
        return text;
    };
    auto waitFor = [&](const std::string& text) {
        return test_helpers::waitUntil([&] { return screen().find(text) != std::string::npos; },
                                       60, 100);
    };
    fs::create_directories(dir / "spreadsheets");
    fs::create_symlink(harness::programPath(), dir / "cellvane");
    fs::create_symlink(harness::backEndJar(), dir / "pym.jar");
    std::string inner = "cd " + shellQuoted(dir.string()) +
                        " && unset DISPLAY && JDK_JAVA_OPTIONS=-Dpym.trace=trace.txt ./cellvane;"
                        " echo \"exit status $?\"; exec sleep 600";
    tmux("new-session -d -s main -x 130 -y 45 " + shellQuoted(inner));
    std::string result;
    if (!waitFor("Enter command:")) {
        result = "<no prompt on the terminal>\n" + screen();
    } else {
        for (const std::string& line : lines) {
            tmux("send-keys -t main -l " + shellQuoted(line));
            tmux("send-keys -t main Enter");
        }
        tmux("send-keys -t main C-d");
        result = waitFor("exit status 0") ? pausesIn(dir / "trace.txt")
                                          : "<the session did not end>\n" + screen();
    }
    tmux("kill-server");
    return result;
}

// A session with windows on a virtual X server of its own, its lines from a script.
std::string pausesOnDesktop(const fs::path& dir, const std::string& script) {
    // A runtime without the X toolkit would run the session headless instead.
    if (std::system("lib=\"$(dirname \"$(dirname \"$(readlink -f \"$(command -v java)\")\")\")/lib\"; "
                    "test -f \"$lib/libawt_xawt.so\"") != 0)
        return "<no windows: the Java runtime has no X toolkit>";
    for (int n = 150; n < 190; n++) {
        std::string display = ":" + std::to_string(n);
        if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0 ||
            access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
            continue;
        ChildProcess server({"Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
        bool up = test_helpers::waitUntil(
            [&] { return access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0; },
            5, 50);
        if (!up || !server.running())
            continue;  // another test took the number first
        fs::create_directories(dir / "spreadsheets");
        harness::RunOptions options;
        options.backEnd = harness::BackEnd::REAL;
        options.headless = false;
        options.script = script;
        options.env = {{"DISPLAY", display}};
        options.javaOptions = "-Dpym.trace=" + (dir / "trace.txt").string();
        harness::Outcome run = harness::runProgram(dir, options);
        if (!run.ended || run.exitStatus != 0)
            return "<the desktop session did not end well>";
        return pausesIn(dir / "trace.txt");
    }
    return "<no X server could be started>";
}

// Which sessions wait out the program's pauses (each flashed cell's 10 ms): every one whose
// pictures someone may see, counted by the back end itself. A piped session answers them at
// once; the requests are the same.
TEST(PipedSession, OnlyAPipedSessionAnswersPausesAtOnce) {
    SKIP_WITHOUT_BACK_END();
    const std::vector<std::string> lines = {"set A1 = 1", "set A2 = A1 + 1"};
    const std::string typed = lines[0] + "\n" + lines[1] + "\n";
    const std::string atOnce = "pauses: 0 waited out, 2 answered at once";
    const std::string waited = "pauses: 2 waited out, 0 answered at once";
    for (Feed feed : {Feed::FILE, Feed::PIPE}) {
        TempFolder dir("cellvane-piped");
        harness::Outcome run =
            runPiped(dir.path, typed, feed, "-Dpym.trace=" + (dir.path / "trace.txt").string());
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(pausesIn(dir.path / "trace.txt"), atOnce) << (feed == Feed::FILE ? "file" : "pipe");
    }
    {
        TempFolder dir("cellvane-piped");
        fs::create_directories(dir.path / "spreadsheets");
        harness::RunOptions options;
        options.backEnd = harness::BackEnd::REAL;
        options.script = typed;
        options.javaOptions = "-Dpym.trace=" + (dir.path / "trace.txt").string();
        harness::Outcome run = harness::runProgram(dir.path, options);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(pausesIn(dir.path / "trace.txt"), waited) << "headless with a script";
    }
    if (toolOnPath("tmux")) {
        TempFolder dir("cellvane-piped");
        EXPECT_EQ(pausesOnTerminal(dir.path, lines), waited) << "the terminal front end";
    } else {
        std::printf("not tried on a terminal: tmux is not installed (Debian: tmux)\n");
    }
    if (toolOnPath("Xvfb")) {
        TempFolder dir("cellvane-piped");
        std::string counted = pausesOnDesktop(dir.path, typed);
        if (counted.compare(0, 4, "<no ") == 0)
            std::printf("not tried on a desktop: %s\n", counted.c_str());
        else
            EXPECT_EQ(counted, waited) << "the desktop";
    } else {
        std::printf("not tried on a desktop: Xvfb is not installed (Debian: xvfb)\n");
    }
}

}  // namespace
