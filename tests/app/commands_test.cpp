// The save command on a file system: the file it writes, the permissions and links of the file
// it replaces. The load command's refusal of what is not a regular file.

#include "app/commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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
