// The Windows file layer: the file-system questions and actions of Platform, and the save,
// on the system's own terms (attribute flags, read-only files, "\" separators).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/error.h"
#include "platform/file_save.h"
#include "platform/platform.h"
#include "tests/support/test_helpers.h"

namespace {

namespace fs = std::filesystem;
using test_helpers::failureOf;
using test_helpers::readFile;

class WindowsFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        root = temp.path.string();
        std::ofstream(root + "/file.txt", std::ios::binary) << "x";
        fs::create_directory(root + "/sub");
    }

    // The names in the folder, sorted.
    std::vector<std::string> names() {
        std::vector<std::string> list;
        platform.listDirectory(root, list);
        return list;
    }

    test_helpers::TempFolder temp{"cellvane-win32"};
    Platform& platform = *getPlatform();
    std::string root;
};

TEST_F(WindowsFiles, QuestionsAcceptEitherSeparator) {
    // A file written the ordinary way carries the archive flag, not the normal one.
    for (const std::string& file : {root + "/file.txt", platform.toNativePath(root + "/file.txt")}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(platform.fileExists(file));
        EXPECT_TRUE(platform.isFile(file));
        EXPECT_FALSE(platform.isDirectory(file));
        EXPECT_FALSE(platform.isSymbolicLink(file));
    }
    EXPECT_TRUE(platform.isDirectory(root + "\\sub"));
    EXPECT_FALSE(platform.isFile(root + "/sub"));
    EXPECT_FALSE(platform.fileExists(root + "/missing"));
    EXPECT_EQ(platform.toNativePath("spreadsheets/a.txt"), "spreadsheets\\a.txt");
    EXPECT_EQ(platform.directorySeparator(), "\\");
    EXPECT_EQ(platform.searchPathSeparator(), ";");
}

TEST_F(WindowsFiles, DirectoriesAndListing) {
    std::string saved = platform.getCurrentDirectory();
    platform.setCurrentDirectory(root + "/sub");
    EXPECT_TRUE(fs::equivalent(platform.getCurrentDirectory(), root + "/sub"));
    platform.setCurrentDirectory(saved);
    EXPECT_EQ(failureOf([&] { platform.setCurrentDirectory(root + "/file.txt"); }),
              "setCurrentDirectory: Can't change to " + root + "/file.txt");

    platform.createDirectory(root + "/made");
    EXPECT_TRUE(platform.isDirectory(root + "/made"));
    EXPECT_EQ(failureOf([&] { platform.createDirectory(root + "/made"); }),
              "createDirectory: Can't create " + root + "/made");
    EXPECT_EQ(names(), (std::vector<std::string>{"file.txt", "made", "sub"}));

    std::vector<std::string> kept{"kept"};
    EXPECT_EQ(failureOf([&] { platform.listDirectory(root + "/missing", kept); }),
              "listDirectory: Can't list directory");
    EXPECT_EQ(kept, std::vector<std::string>{"kept"});

    platform.renameFile(root + "/file.txt", root + "/renamed.txt");
    platform.deleteFile(root + "/renamed.txt");
    EXPECT_EQ(names(), (std::vector<std::string>{"made", "sub"}));
}

TEST_F(WindowsFiles, SaveWritesTheBytesAsGivenAndLeavesNothingElse) {
    std::string target = root + "/sub/sheet.txt";
    auto writes = [](const std::string& text) {
        return [text](std::ostream& out) { out << text; };
    };
    EXPECT_EQ(saveFile(target, writes("A1 = 1\nB1 = \"x\"\n")), SaveOutcome::SAVED);
    EXPECT_EQ(readFile(target), "A1 = 1\nB1 = \"x\"\n") << "line ends stay single line feeds";
    EXPECT_EQ(saveFile(target, writes("A1 = 2\n")), SaveOutcome::SAVED);
    EXPECT_EQ(readFile(target), "A1 = 2\n");

    struct Case {
        const char* what;
        std::string path;
        SaveOutcome outcome;
    } cases[] = {
        {"missing folder", root + "/nowhere/x.txt", SaveOutcome::OPEN_FAILED},
        {"a folder", root + "/sub", SaveOutcome::WRITE_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(saveFile(c.path, writes("A1 = 3\n")), c.outcome);
    }
    // A callback that fails its stream or throws leaves the earlier file.
    EXPECT_EQ(saveFile(target, [](std::ostream& out) {
                  out << "A1 = 4\n";
                  out.setstate(std::ios::failbit);
              }),
              SaveOutcome::WRITE_FAILED);
    EXPECT_THROW(saveFile(target, [](std::ostream&) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    EXPECT_EQ(readFile(target), "A1 = 2\n");
    std::vector<std::string> left;
    platform.listDirectory(root + "/sub", left);
    EXPECT_EQ(left, std::vector<std::string>{"sheet.txt"}) << "no temporary file is left";
}

TEST_F(WindowsFiles, ReadOnlyFileIsNotOpened) {
    std::string target = root + "/file.txt";
    fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (!platform.isFile(target) || fs::status(target).permissions() == fs::perms::all)
        GTEST_SKIP() << "the file could not be made read-only";
    EXPECT_EQ(saveFile(target, [](std::ostream& out) { out << "A1 = 5\n"; }),
              SaveOutcome::OPEN_FAILED);
    EXPECT_EQ(readFile(target), "x");
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(names(), (std::vector<std::string>{"file.txt", "sub"}));
}

}  // namespace
