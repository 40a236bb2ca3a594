// The save command's guarantees when writing fails part way or is not allowed: the earlier
// file stays as it was, no file of the command's own is left behind and no success is
// reported. The load command's refusal of what is not a regular file.

#include "app/commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/error.h"
#include "tests/support/recording_display.h"
#include "tests/support/test_helpers.h"

namespace {

namespace fs = std::filesystem;

using test_helpers::readFile;

std::vector<std::string> folderNames(const fs::path& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(folder / "spreadsheets");
        oldFolder = fs::current_path();
        fs::current_path(folder);
        model = std::make_unique<SSModel>(35, 12, &display);
    }

    void TearDown() override { fs::current_path(oldFolder); }

    // Runs the handler on the rest of a command line; returns what it printed, or the message
    // of its failure after "failed: ".
    std::string run(CommandFn handler, const std::string& rest) {
        TokenScanner scanner;
        configureFormulaScanner(scanner);
        scanner.setSource(rest);
        std::ostringstream out;
        std::streambuf* old = std::cout.rdbuf(out.rdbuf());
        std::string result;
        try {
            handler(scanner, *model);
            result = out.str();
        } catch (const ErrorException& ex) {
            result = "failed: " + ex.getMessage();
        }
        std::cout.rdbuf(old);
        return result;
    }

    test_helpers::TempFolder temp{"cellvane-save"};
    fs::path folder = temp.path;
    fs::path oldFolder;
    RecordingDisplay display;
    std::unique_ptr<SSModel> model;
};

TEST_F(SaveTest, ReplacesTheEarlierFileWhenEverythingWasWritten) {
    std::ofstream(folder / "spreadsheets/sheet.txt") << "A1 = 1\n";
    run(setCommand, "A1 = 2");
    run(setCommand, "B1 = \"text\"");
    EXPECT_EQ(run(saveCommand, "sheet.txt"), "Saved file \"spreadsheets/sheet.txt\".\n");
    EXPECT_EQ(readFile(folder / "spreadsheets/sheet.txt"), "A1 = 2\nB1 = \"text\"\n");
    EXPECT_EQ(folderNames(folder / "spreadsheets"), std::vector<std::string>{"sheet.txt"});
    // Created as any new file would be, not private to its owner.
    mode_t mask = umask(0);
    umask(mask);
    fs::perms perms = fs::status(folder / "spreadsheets/sheet.txt").permissions();
    EXPECT_EQ(static_cast<mode_t>(perms) & 0777, 0666 & ~mask);
}

TEST_F(SaveTest, FailedWriteKeepsTheEarlierFile) {
    std::ofstream(folder / "spreadsheets/sheet.txt") << "A1 = 1\n";
    for (int row = 1; row <= 20; row++)
        run(setCommand, "A" + std::to_string(row) + " = 12345");
    // Files may grow to 16 bytes only: the sheet's text does not fit.
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 16;
    sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    std::string result = run(saveCommand, "sheet.txt");
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, "failed: Cannot write the file named \"spreadsheets/sheet.txt\".");
    EXPECT_EQ(readFile(folder / "spreadsheets/sheet.txt"), "A1 = 1\n");
    EXPECT_EQ(folderNames(folder / "spreadsheets"), std::vector<std::string>{"sheet.txt"});
}

// The replaced file's permissions are kept, as rewriting it in place would keep them: a private
// sheet stays private.
TEST_F(SaveTest, ReplacedFileKeepsItsPermissions) {
    const fs::path sheet = folder / "spreadsheets/sheet.txt";
    std::ofstream(sheet) << "A1 = 1\n";
    fs::permissions(sheet, fs::perms::owner_read | fs::perms::owner_write);
    run(setCommand, "A1 = 2");
    EXPECT_EQ(run(saveCommand, "sheet.txt"), "Saved file \"spreadsheets/sheet.txt\".\n");
    EXPECT_EQ(readFile(sheet), "A1 = 2\n");
    EXPECT_EQ(static_cast<mode_t>(fs::status(sheet).permissions()) & 0777, 0600u);
}

// A name that is a symbolic link saves into the file it names, and the link stays.
TEST_F(SaveTest, SymbolicLinkIsSavedThrough) {
    const fs::path real = folder / "shared.txt";
    const fs::path link = folder / "spreadsheets/link.txt";
    std::ofstream(real) << "A1 = 1\n";
    fs::create_symlink(real, link);
    run(setCommand, "A1 = 2");
    EXPECT_EQ(run(saveCommand, "link.txt"), "Saved file \"spreadsheets/link.txt\".\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(real), "A1 = 2\n");
    EXPECT_EQ(folderNames(folder), (std::vector<std::string>{"shared.txt", "spreadsheets"}));
}

// The new file would replace the old one by renaming, which the old file's permissions do not
// govern. The save runs in a child without privileges, since root may write any file.
TEST_F(SaveTest, FileThatMayNotBeWrittenIsNotReplaced) {
    const fs::path sheet = folder / "spreadsheets/sheet.txt";
    std::ofstream(sheet) << "A1 = 1\n";
    fs::permissions(sheet, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder, fs::perms::all);
    fs::permissions(folder / "spreadsheets", fs::perms::all);
    run(setCommand, "A1 = 2");
    const uid_t NOBODY = 65534;
    pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
            _exit(2);
        std::string result = run(saveCommand, "sheet.txt");
        _exit(result == "failed: Cannot open the file named \"spreadsheets/sheet.txt\"." ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save did not fail as it should; 2: no drop";
    EXPECT_EQ(readFile(sheet), "A1 = 1\n");
    EXPECT_EQ(folderNames(folder / "spreadsheets"), std::vector<std::string>{"sheet.txt"});
}

// Anything but a regular file, or a link to one, is refused before the sheet is cleared: a
// folder, a FIFO (whose open would wait for a writer) and a device that never ends.
TEST_F(SaveTest, LoadOfWhatIsNotARegularFileChangesNothing) {
    fs::create_directories(folder / "spreadsheets/sub");
    ASSERT_EQ(mkfifo((folder / "spreadsheets/fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder / "spreadsheets/zero");
    fs::create_symlink(folder / "spreadsheets/fifo", folder / "spreadsheets/fifolink");
    std::ofstream(folder / "spreadsheets/sheet.txt") << "B1 = 2\n";
    fs::create_symlink(folder / "spreadsheets/sheet.txt", folder / "spreadsheets/sheetlink");
    run(setCommand, "A1 = 1");
    display.take();
    for (const char* name : {"sub", "fifo", "zero", "fifolink"}) {
        SCOPED_TRACE(name);
        std::future<std::string> result =
            std::async(std::launch::async, [&] { return run(loadCommand, name); });
        if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            // The open waits for a writer: give it one, so that the test can end.
            int fd = open((folder / "spreadsheets/fifo").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
            ADD_FAILURE() << "the load did not return";
        }
        EXPECT_EQ(result.get(),
                  "failed: Cannot read the file named \"spreadsheets/" + std::string(name) + "\".");
        EXPECT_EQ(display.take(), std::vector<std::string>{});
    }
    // A link to a regular file is read as the file.
    EXPECT_EQ(run(loadCommand, "sheetlink"), "Loaded file \"spreadsheets/sheetlink\".\n");
    EXPECT_EQ(display.take(), (std::vector<std::string>{"A1 -", "B1 *2"}));
}

}  // namespace
