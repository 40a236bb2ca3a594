/*
 * Checks the platform object's file operations against a real temporary folder on a POSIX system.
 * The fixture builds its files and links mostly with raw system calls, so the operations under
 * test are not what prepares the ground for them. Failures are compared by their full message
 * text, obtained through failureOf. The working directory belongs to the whole process, so the
 * fixture saves it before a test and returns to it afterwards. The path form checks touch no files
 * and therefore do without the fixture.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "lib/collections/vector.h"
#include "lib/error.h"
#include "platform/platform.h"
#include "tests/support/test_helpers.h"

namespace {

using test_helpers::failureOf;

// A fresh folder holding a file, a folder, a link to each and a dangling link; the working
// directory is restored afterwards.
class FileSystem : public ::testing::Test {
  protected:
    // The directory is saved first because TearDown runs even when an assertion here fails, and it
    // needs a path to return to.
    void SetUp() override {
        savedDirectory = platform.getCurrentDirectory();
        // The unnamed stream is destroyed at the end of the statement, which closes the file with
        // its one byte written.
        std::ofstream(root + "/file.txt") << "x";
        ASSERT_EQ(mkdirRaw(root + "/sub"), 0);
        ASSERT_EQ(symlink((root + "/file.txt").c_str(), (root + "/link-to-file").c_str()), 0);
        ASSERT_EQ(symlink((root + "/sub").c_str(), (root + "/link-to-dir").c_str()), 0);
        // symlink does not look at its target, so this succeeds although nothing exists there.
        ASSERT_EQ(symlink((root + "/nothing").c_str(), (root + "/dangling").c_str()), 0);
    }

    // Runs before the members are destroyed, so the process has left the folder by the time temp
    // goes away.
    void TearDown() override { ASSERT_EQ(chdir(savedDirectory.c_str()), 0); }

    static int mkdirRaw(const std::string& path) { return mkdir(path.c_str(), 0777); }

    Platform& platform = *getPlatform();
    test_helpers::TempFolder temp{"cellvane-files"};
    // Members are initialised in declaration order, so temp must stay above root.
    std::string root = temp.path.string();
    std::string savedDirectory;
};

TEST_F(FileSystem, Questions) {
    struct Case {
        const char* name;
        bool exists, file, directory, link;
    };
    // Existence is asked of the link itself, the kind of its target: the dangling link exists but
    // is neither file nor directory, while link-to-dir is both a directory and a link. In the last
    // row a plain file stands where a folder is needed, which must give plain "no" answers too.
    const Case cases[] = {
        {"file.txt", true, true, false, false},         {"sub", true, false, true, false},
        {"link-to-file", true, true, false, true},      {"link-to-dir", true, false, true, true},
        {"dangling", true, false, false, true},         {"missing", false, false, false, false},
        {"file.txt/below", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = root + "/" + c.name;
        EXPECT_EQ(platform.fileExists(path), c.exists);
        EXPECT_EQ(platform.isFile(path), c.file);
        EXPECT_EQ(platform.isDirectory(path), c.directory);
        EXPECT_EQ(platform.isSymbolicLink(path), c.link);
    }
    EXPECT_FALSE(platform.isFile("/dev/null")) << "a device is not a regular file";
}

TEST_F(FileSystem, CurrentDirectory) {
    platform.setCurrentDirectory(root + "/sub");
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(platform.getCurrentDirectory(), buffer);
    // Only the ending is compared with a literal, since getcwd resolves links and root may be
    // spelled through one.
    EXPECT_EQ(platform.getCurrentDirectory().substr(platform.getCurrentDirectory().size() - 4),
              "/sub");
    // The empty path is refused here, whereas listDirectory takes it as the working directory.
    for (const std::string& bad : {root + "/file.txt", root + "/missing", std::string()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(failureOf([&] { platform.setCurrentDirectory(bad); }),
                  "setCurrentDirectory: Can't change to " + bad);
    }
    EXPECT_EQ(platform.getCurrentDirectory(), buffer) << "a failed change stays where it was";
}

TEST_F(FileSystem, CreateDirectory) {
    platform.createDirectory(root + "/new");
    EXPECT_TRUE(platform.isDirectory(root + "/new"));
    // In turn: the name is already a folder, the parent is missing, the name is taken by a file.
    for (const std::string& bad : {root + "/new", root + "/a/b", root + "/file.txt"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(failureOf([&] { platform.createDirectory(bad); }),
                  "createDirectory: Can't create " + bad);
    }
}

TEST_F(FileSystem, CreateDirectoryPathMakesMissingParentsAndSkipsExisting) {
    platform.createDirectoryPath(root + "/sub/a/b/c");
    EXPECT_TRUE(platform.isDirectory(root + "/sub/a/b/c"));
    EXPECT_NO_THROW(platform.createDirectoryPath(root + "/sub/a/b/c"));
    // Doubled and trailing slashes must not count as components with empty names.
    EXPECT_NO_THROW(platform.createDirectoryPath(root + "/sub//d/"));
    EXPECT_TRUE(platform.isDirectory(root + "/sub/d"));
    // The message names the first component that could not be made, not the whole path requested.
    EXPECT_EQ(failureOf([&] { platform.createDirectoryPath(root + "/file.txt/x"); }),
              "createDirectory: Can't create " + root + "/file.txt");
}

TEST_F(FileSystem, ListDirectorySortsAndLeavesOutDots) {
    std::ofstream(root + "/sub/b");
    std::ofstream(root + "/sub/A");
    std::ofstream(root + "/sub/a");
    std::ofstream(root + "/sub/.hidden");
    // The old entry shows that listing replaces the contents instead of appending.
    std::vector<std::string> names = {"stale"};
    platform.listDirectory(root + "/sub", names);
    // The order is by character code: '.' is 46, 'A' 65, 'a' 97, 'b' 98.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "A", "a", "b"}));

    Vector<std::string> list;
    list.add("stale");
    platform.listDirectory(root + "/sub", list);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0], ".hidden");
    EXPECT_EQ(list[3], "b");

    platform.setCurrentDirectory(root + "/sub");
    // names still holds four entries from the first listing, so appending would give eight.
    platform.listDirectory("", names);
    EXPECT_EQ(names.size(), 4u) << "the empty path means the working directory";
}

TEST_F(FileSystem, ListDirectoryFailureLeavesTheListAlone) {
    std::vector<std::string> names = {"kept"};
    for (const std::string& bad : {root + "/missing", root + "/file.txt"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(failureOf([&] { platform.listDirectory(bad, names); }),
                  "listDirectory: Can't list directory");
        EXPECT_EQ(names, std::vector<std::string>{"kept"});
    }
}

TEST_F(FileSystem, DeleteAndRenameReportNothing) {
    platform.renameFile(root + "/file.txt", root + "/renamed.txt");
    EXPECT_FALSE(platform.fileExists(root + "/file.txt"));
    EXPECT_TRUE(platform.isFile(root + "/renamed.txt"));
    platform.deleteFile(root + "/renamed.txt");
    EXPECT_FALSE(platform.fileExists(root + "/renamed.txt"));
    EXPECT_NO_THROW(platform.deleteFile(root + "/renamed.txt"));
    EXPECT_NO_THROW(platform.renameFile(root + "/missing", root + "/other"));
    // The folder is empty, so a deletion through the C library's remove would have taken it away.
    platform.deleteFile(root + "/sub");
    EXPECT_TRUE(platform.isDirectory(root + "/sub")) << "only files are deleted";
}

TEST(PathForms, NativePathAndSeparatorsAreThoseOfThisSystem) {
    Platform& platform = *getPlatform();
    // A backslash is an ordinary file name character on POSIX, so it must come back unchanged.
    for (const std::string path : {"", "spreadsheets/a.txt", "/abs/x", "odd\\name"}) {
        EXPECT_EQ(platform.toNativePath(path), path);
    }
    EXPECT_EQ(platform.directorySeparator(), "/");
    EXPECT_EQ(platform.searchPathSeparator(), ":");
}

}  // namespace
