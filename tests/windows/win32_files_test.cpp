// The Windows file layer: the file-system questions and actions of Platform, the save and the
// load, on the system's own terms (attribute flags, read-only files, "\" separators, names in
// UTF-8 through the wide calls, names the system would alter, its file locks).

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lib/error.h"
#include "os/file_save.h"
#include "os/os_files.h"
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

std::string contentOf(InputFile& file) {
    std::ostringstream text;
    text << file.stream().rdbuf();
    return text.str();
}

// What a load of the file reads, the file closed again.
std::string loadedFrom(const std::string& path) {
    InputFile file(path);
    return file.isOpen() ? contentOf(file) : "(not open)";
}

std::vector<std::string> utf8NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::u8path(folder)))
        names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

// A name is UTF-8 text, as typed and as in sheet files, and names the file of that name on
// disk (the ANSI calls would read the bytes in the local code page: "été" as "Ã©tÃ©").
TEST_F(WindowsFiles, NamesAreUtf8AndNameTheSameFileAsElsewhere) {
    const std::string ete = root + "/\xC3\xA9t\xC3\xA9.txt";  // été.txt
    EXPECT_EQ(saveFile(ete, [](std::ostream& out) { out << "A1 = 1\n"; }), SaveOutcome::SAVED);
    EXPECT_EQ(utf8NamesIn(root),
              (std::vector<std::string>{"file.txt", "sub", "\xC3\xA9t\xC3\xA9.txt"}));
    EXPECT_EQ(names(), utf8NamesIn(root));
    EXPECT_TRUE(platform.isFile(ete));
    EXPECT_EQ(loadedFrom(ete), "A1 = 1\n");

    // Made by another program under its wide name.
    const std::string greek = root + "/\xCE\xB1\xCE\xB2.txt";  // αβ.txt
    std::ofstream(fs::u8path(greek), std::ios::binary) << "B1 = 2\r\n";
    EXPECT_TRUE(platform.fileExists(greek));
    EXPECT_EQ(loadedFrom(greek), "B1 = 2\r\n") << "the bytes as they are";

    const std::string folder = root + "/ma\xC3\xB1\x61na";  // mañana
    platform.createDirectory(folder);
    EXPECT_TRUE(fs::is_directory(fs::u8path(folder)));
    std::string saved = platform.getCurrentDirectory();
    platform.setCurrentDirectory(folder);
    std::string current = platform.getCurrentDirectory();
    platform.setCurrentDirectory(saved);
    EXPECT_EQ(current.substr(current.size() - 7), "ma\xC3\xB1\x61na");
    platform.renameFile(greek, folder + "/\xCF\x89.txt");  // ω.txt
    EXPECT_EQ(utf8NamesIn(folder), std::vector<std::string>{"\xCF\x89.txt"});
    platform.deleteFile(folder + "/\xCF\x89.txt");
    EXPECT_TRUE(utf8NamesIn(folder).empty());
}

// A name that the system would take for another one, or that is not UTF-8, names nothing: it is
// neither saved (the file it would hit stays as it was) nor loaded.
TEST_F(WindowsFiles, NamesTheSystemWouldAlterAreRefused) {
    std::ofstream(root + "/budget", std::ios::binary) << "kept";
    const char* refused[] = {"budget.", "budget ", "budget. .", "con.txt", "NUL", "com1",
                             "a:b",     "sub./x.txt", "sub/budget?", "bad\xFF.txt"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        std::string path = root + "/" + name;
        EXPECT_EQ(saveFile(path, [](std::ostream& out) { out << "A1 = 1\n"; }),
                  SaveOutcome::OPEN_FAILED);
        EXPECT_FALSE(InputFile(path).isOpen());
        EXPECT_FALSE(platform.fileExists(path));
    }
    EXPECT_EQ(readFile(root + "/budget"), "kept");
    EXPECT_EQ(names(), (std::vector<std::string>{"budget", "file.txt", "sub"}));
    EXPECT_TRUE(utf8NamesIn(root + "/sub").empty());
}

// A load takes a shared lock on the file; another program's exclusive lock is waited for a
// while, and one that stays keeps the file from opening.
TEST_F(WindowsFiles, LoadWaitsForAnotherProgramsLock) {
    std::string path = root + "/file.txt";
    HANDLE other = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    OVERLAPPED whole{};
    ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole));
    EXPECT_FALSE(InputFile(path).isOpen());
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        OVERLAPPED region{};
        UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &region);
    });
    {
        InputFile waited(path);
        releaser.join();
        ASSERT_TRUE(waited.isOpen());
        EXPECT_EQ(contentOf(waited), "x");
        // Held while open: an exclusive lock cannot be had meanwhile.
        OVERLAPPED again{};
        EXPECT_FALSE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                MAXDWORD, MAXDWORD, &again));
    }
    OVERLAPPED after{};
    EXPECT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                           MAXDWORD, MAXDWORD, &after));
    CloseHandle(other);
}

}  // namespace
