// Saving where the file cannot be written: the save reports one error, prints no "Saved file"
// line, leaves the earlier file byte for byte as it was and leaves no other file behind; the
// program goes on.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/hardening/program_session.h"

namespace hardening {
namespace {

const std::string EARLIER = "A1 = 1\nB1 = \"earlier file\"\n";


std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return names;
    while (struct dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// A sheet whose file is far larger than it looks: 100 cells, each a sum of 200 references.
std::string bigSheet() {
    std::string formula = "A1";
    for (int i = 1; i < 200; i++)
        formula += " + A1";
    std::string sheet = "A1 = 3\n";
    for (char column = 'B'; column <= 'E'; column++)
        for (int row = 1; row <= 25; row++)
            sheet += std::string(1, column) + std::to_string(row) + " = " + formula + "\n";
    return sheet;
}

// Runs the program under a limit on the size of the files it writes, with SIGXFSZ left at
// its default action, as a user's "ulimit -f" would. The scripted back end it starts inherits
// the limit but writes only a few small files.
std::vector<std::string> fileSizeLimited(long bytes) {
    signal(SIGXFSZ, SIG_DFL);
    std::string limit = std::to_string(bytes);
    return {"prlimit", "--fsize=" + limit + ":" + limit, "--"};
}

struct SaveCase {
    const char* name;
    bool sheetFolder;  // spreadsheets/ exists, holding old.txt with EARLIER
    std::function<void(TempFolder&)> prepare;
    bool dropPrivileges;
    long fileSizeLimit;
    std::vector<std::string> setup;  // commands before the save
    std::string kept = "old.txt";    // the file under spreadsheets/ that holds EARLIER
    std::string saved = "old.txt";   // the name given to save
    std::string message = "";        // the whole reply, when the case fixes it
    std::function<void(TempFolder&)> check = nullptr;  // more about what is left
};

void expectSaveRefused(const SaveCase& c) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    std::string folder = dir / "spreadsheets";
    if (c.sheetFolder) {
        ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
        writeFile(folder + "/old.txt", EARLIER);
    }
    if (c.prepare)
        c.prepare(dir);
    std::vector<std::string> before = filesIn(folder);

    SessionOptions options;
    options.dropPrivileges = c.dropPrivileges;
    if (c.fileSizeLimit >= 0)
        options.wrapper = fileSizeLimited(c.fileSizeLimit);
    options.script = c.setup;
    std::string save = "save " + c.saved;
    options.script.insert(options.script.end(), {save, "set C1 = 42", "get C1"});
    RunResult run = runSession(dir.path(), options, 60);

    ASSERT_TRUE(run.ended) << "the program did not finish within 60 s";
    EXPECT_EQ(run.leftBehind, 0) << "processes left behind";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.stderrText, "");
    std::string reply = replyTo(run.transcript, save);
    EXPECT_EQ(reply.rfind("Error in save command: ", 0), 0u) << reply;
    EXPECT_EQ(std::count(reply.begin(), reply.end(), '\n'), 1) << reply;
    if (!c.message.empty()) {
        EXPECT_EQ(reply, "Error in save command: " + c.message + "\n");
    }
    EXPECT_EQ(run.transcript.find("Saved file"), std::string::npos);
    EXPECT_EQ(replyTo(run.transcript, "get C1"),
              "\n   C1 = 42\n   Cells that C1 directly depends on: [none]\n"
              "   Cells that directly depend on C1: [none]\n\n");
    if (c.sheetFolder) {
        EXPECT_EQ(readFile(folder + "/" + c.kept), EARLIER);
        EXPECT_EQ(filesIn(folder), before) << "files were left behind or removed";
    } else {
        EXPECT_FALSE(fileExists(folder)) << "the save created the sheet folder";
    }
    if (c.check)
        c.check(dir);
}

TEST(SaveFailure, RefusedSaveKeepsTheEarlierFile) {
    std::string obstacle = permissionTestObstacle();
    std::vector<SaveCase> cases = {
        {"folder missing", false, nullptr, false, -1, {"set A1 = 5"}},
        {"name is a folder",
         true,
         [](TempFolder& dir) {
             // The name saved to is a folder: nothing can replace it.
             std::string old = dir / "spreadsheets/old.txt";
             std::remove(old.c_str());
             ASSERT_EQ(mkdir(old.c_str(), 0777), 0);
             writeFile(old + "/inside", EARLIER);
         },
         false,
         -1,
         {"set A1 = 5"},
         "old.txt/inside"},
        // The limit lets the back end's small files grow but not the sheet's file; the save
        // fails instead of the program.
        {"file size limit",
         true,
         [](TempFolder& dir) { writeFile(dir / "spreadsheets/big.txt", bigSheet()); },
         false,
         32 * 1024,
         {"load big.txt"},
         "old.txt",
         "old.txt",
         "Cannot write the file named \"spreadsheets/old.txt\"."},
        // A FIFO nobody reads is refused at once and stays a FIFO.
        {"FIFO without a reader",
         true,
         [](TempFolder& dir) { ASSERT_EQ(mkfifo((dir / "spreadsheets/pipe").c_str(), 0666), 0); },
         false,
         -1,
         {"set A1 = 5"},
         "old.txt",
         "pipe",
         "Cannot open the file named \"spreadsheets/pipe\".",
         [](TempFolder& dir) {
             struct stat st;
             ASSERT_EQ(lstat((dir / "spreadsheets/pipe").c_str(), &st), 0);
             EXPECT_TRUE(S_ISFIFO(st.st_mode));
         }},
    };
    if (obstacle.empty()) {
        // A new file cannot be made in a folder the user may not write.
        cases.push_back(
            {"read-only folder",
             true,
             [](TempFolder& dir) { ASSERT_EQ(chmod((dir / "spreadsheets").c_str(), 0555), 0); },
             true,
             -1,
             {"set A1 = 5"},
             "old.txt",
             "new.txt",
             "Cannot open the file named \"spreadsheets/new.txt\"."});
        cases.push_back({"read-only file",
                         true,
                         [](TempFolder& dir) {
                             ASSERT_EQ(chmod((dir / "spreadsheets/old.txt").c_str(), 0444), 0);
                         },
                         true,
                         -1,
                         {"set A1 = 5"},
                         "old.txt",
                         "old.txt",
                         "Cannot open the file named \"spreadsheets/old.txt\"."});
    }
    for (const SaveCase& c : cases)
        expectSaveRefused(c);
    if (!obstacle.empty())
        GTEST_SKIP() << "permission cases not run: " << obstacle;
}

// The same limit with a sheet that fits: the save succeeds, so the refusal above is the limit's
// doing and not something else about the set-up.
TEST(SaveFailure, SaveWithinTheLimitSucceeds) {
    TempFolder dir;
    ASSERT_EQ(mkdir((dir / "spreadsheets").c_str(), 0777), 0);
    writeFile(dir / "spreadsheets/old.txt", EARLIER);
    SessionOptions options;
    options.wrapper = fileSizeLimited(32 * 1024);
    options.script = {"set A1 = 5", "save old.txt"};
    RunResult run = runSession(dir.path(), options, 60);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.leftBehind, 0) << "processes left behind";
    EXPECT_EQ(replyTo(run.transcript, "save old.txt"), "Saved file \"spreadsheets/old.txt\".\n");
    EXPECT_EQ(readFile(dir / "spreadsheets/old.txt"), "A1 = 5\n");
}

// A file the user may write is saved even where it cannot be replaced by a new one: in a folder
// the user may not write, it is rewritten in place.
TEST(SaveFailure, WritableFileInAReadOnlyFolderIsSaved) {
    std::string obstacle = permissionTestObstacle();
    if (!obstacle.empty())
        GTEST_SKIP() << obstacle;
    TempFolder dir;
    std::string folder = dir / "spreadsheets";
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    writeFile(folder + "/old.txt", EARLIER);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    SessionOptions options;
    options.dropPrivileges = true;
    options.script = {"set A1 = 5", "save old.txt"};
    RunResult run = runSession(dir.path(), options, 60);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(replyTo(run.transcript, "save old.txt"), "Saved file \"spreadsheets/old.txt\".\n");
    EXPECT_EQ(readFile(folder + "/old.txt"), "A1 = 5\n");
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"old.txt"});
}

}  // namespace
}  // namespace hardening
