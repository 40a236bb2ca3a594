/*
 * Covers the file helpers in two groups. The path and pattern functions work on strings alone and
 * are checked with tables. The functions that open files, prompt for them or look for them along a
 * search path run in a temporary folder supplied by TempDirTest. Tests that touch std::cin,
 * std::cout or the current directory change state shared by the whole process, so each puts it
 * back before it ends.
 */
#include "lib/file_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/error.h"
#include "tests/support/test_helpers.h"

namespace {

using test_helpers::failureOf;

// A fresh directory, removed with its files at the end of the test.
class TempDirTest : public ::testing::Test {
  protected:
    // The parent folder must already exist, because an output stream creates no directories and a
    // failed open is not reported here. The stream closes on return, so the contents are on disk
    // when the caller uses the path.
    std::string makeFile(const std::string& relative, const std::string& contents) {
        std::string path = dir + "/" + relative;
        std::ofstream out(path);
        out << contents;
        return path;
    }
    // Creates a single level; the parent has to be there already.
    std::string makeDir(const std::string& relative) {
        std::string path = dir + "/" + relative;
        std::filesystem::create_directory(path);
        return path;
    }

    // Must stay declared before dir, which is initialized from it: members are built in order of
    // declaration.
    test_helpers::TempFolder temp{"file_utils_test"};
    std::string dir = temp.path.string();
};

}  // namespace

TEST(PathPartsTest, NameDirectoryExtension) {
    // Both kinds of slash separate, and the last one of either kind decides. An extension starts
    // at the last dot of the file name, so the dot in dir/x.y/name does not count. A file directly
    // under the root has "/" as its directory, even when it was written with a backslash.
    struct Case {
        const char* path;
        const char* name;
        const char* directory;
        const char* stripped;
        const char* extension;
    } cases[] = {
        {"a/b\\c.txt", "c.txt", "a/b", "a/b\\c", ".txt"},
        {"a\\b/c", "c", "a\\b", "a\\b/c", ""},
        {"name.tar.gz", "name.tar.gz", "", "name.tar", ".gz"},
        {"plain", "plain", "", "plain", ""},
        {"dir/x.y/name", "name", "dir/x.y", "dir/x.y/name", ""},
        {"x.y\\name", "name", "x.y", "x.y\\name", ""},
        {"/file", "file", "/", "/file", ""},
        {"\\file.c", "file.c", "/", "\\file", ".c"},
        {"dir/", "", "dir", "dir/", ""},
        {"", "", "", "", ""},
        {"/usr/bin/cellvane", "cellvane", "/usr/bin", "/usr/bin/cellvane", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(getFileNamePart(c.path), c.name);
        EXPECT_EQ(getDirectoryPart(c.path), c.directory);
        EXPECT_EQ(stripExtension(c.path), c.stripped);
        EXPECT_EQ(getExtension(c.path), c.extension);
    }
}

TEST(PathPartsTest, ApplyDefaultExtension) {
    // A plain extension is added only when the name has none, so sheet.dat stays as it is. A
    // leading star makes it replace the existing one, turning sheet.dat into sheet.txt. A dot in a
    // directory name does not count as an extension.
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"sheet", ".txt", "sheet.txt"},         {"sheet.dat", ".txt", "sheet.dat"},
        {"sheet.dat", "*.txt", "sheet.txt"},    {"sheet", "*.txt", "sheet.txt"},
        {"a.b/sheet", ".txt", "a.b/sheet.txt"}, {"a.b/sheet.c", "*.h", "a.b/sheet.h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.extension);
        EXPECT_EQ(applyDefaultExtension(c.path, c.extension), c.expected);
    }
}

TEST(MatchFilenamePatternTest, WholeNameMatches) {
    // The pattern has to cover the whole name, which is why ab fails against a set that matches a
    // single character. The row with the long run of a's has a great many ways to place the stars
    // and no match; a matcher that tried them all would take very long. An empty name against an
    // unclosed set is a plain mismatch, not an error.
    struct Case {
        const char* name;
        const char* pattern;
        bool expected;
    } cases[] = {
        {"a", "[a-c]", true},
        {"b", "[a-c]", true},
        {"c", "[a-c]", true},
        {"d", "[a-c]", false},
        {"d", "[^a-c]", true},
        {"b", "[^a-c]", false},
        {"ab", "[a-c]", false},
        {"", "", true},
        {"a", "", false},
        {"", "*", true},
        {"abc", "*", true},
        {"abc", "a*c", true},
        {"ac", "a*c", true},
        {"abd", "a*c", false},
        {"sheet.txt", "*.txt", true},
        {"sheet.txt", "*.TXT", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"x-", "x[-]", true},
        {"b", "[xb]", true},
        {"a1", "a[0-9]", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "a*a*a*a*a*a*a*a*c", false},
        {"abc", "a**c", true},
        {"", "[a", false},
        {"a", "?*", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(matchFilenamePattern(c.name, c.pattern), c.expected);
    }
}

TEST(MatchFilenamePatternTest, UnclosedSetFails) {
    // The name is not empty, so matching gets as far as the open bracket in each pattern. In the
    // last one the closing bracket is read as the upper end of the range that starts at a, which
    // leaves the set unclosed.
    for (const char* pattern : {"[a", "[", "[^", "x[abc", "[a-]"}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(failureOf([&] { matchFilenamePattern("xa", pattern); }),
                  "matchFilenamePattern: missing ]");
    }
}

TEST(ReadAllLinesTest, FillsStandardAndOtherLists) {
    std::istringstream in("one\n\nthree");
    // The old entry must be gone afterwards: reading replaces the list and does not append to it.
    std::vector<std::string> lines = {"old"};
    readAllLines(in, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "three"}));

    // A list with add() only, emptied by assignment like the library's Vector.
    struct AddList {
        std::vector<std::string> items;
        void add(const std::string& s) { items.push_back(s); }
    } list;
    list.add("stale");
    // The final line break ends the second line and does not begin an empty third one.
    std::istringstream in2("x\ny\n");
    readAllLines(in2, list);
    EXPECT_EQ(list.items, (std::vector<std::string>{"x", "y"}));

    std::istringstream empty("");
    readAllLines(empty, lines);
    EXPECT_TRUE(lines.empty());
}

TEST_F(TempDirTest, OpenFileReportsSuccessAndClearsState) {
    std::string path = makeFile("data.txt", "hello\n");
    std::ifstream in;
    EXPECT_FALSE(openFile(in, dir + "/missing.txt"));
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(openFile(in, path));  // the failed state is cleared first
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "hello");

    std::ofstream out;
    std::string outPath = dir + "/written.txt";
    EXPECT_TRUE(openFile(out, outPath));
    out << "x";
    // Opening a stream that is already open fails by itself, so without this the next check could
    // pass for a reason other than the missing folder.
    out.close();
    EXPECT_FALSE(openFile(out, dir + "/no/such/dir/f.txt"));
}

TEST_F(TempDirTest, PromptForFileRetriesWithDefaultPrompt) {
    std::string path = makeFile("in.txt", "content");
    // The first two names do not exist, so the third reply is the one that opens. It also uses up
    // the input, which leaves the second prompt below at the end.
    std::istringstream typed(dir + "/nope\n" + dir + "/nope2\n" + path + "\n");
    std::ostringstream shown;
    std::streambuf* oldIn = std::cin.rdbuf(typed.rdbuf());
    std::streambuf* oldOut = std::cout.rdbuf(shown.rdbuf());
    std::ifstream in;
    std::string chosen = promptForFile(in, "");
    std::string endMessage = failureOf([] {
        std::ofstream out;
        promptForFile(out, "Save as: ");
    });
    // Put back before the local string streams go out of scope, so that std::cin and std::cout
    // never hold pointers to destroyed buffers.
    std::cin.rdbuf(oldIn);
    std::cout.rdbuf(oldOut);
    std::cin.clear();

    EXPECT_EQ(chosen, path);
    EXPECT_TRUE(in.is_open());
    // The empty prompt shows nothing at first, and the default "Input file: " appears after each
    // refusal. "Save as: " comes from the second call, which then meets the end of input.
    EXPECT_EQ(shown.str(),
              "Unable to open that file.  Try again.\n"
              "Input file: Unable to open that file.  Try again.\n"
              "Input file: Save as: ");
    EXPECT_EQ(endMessage, "promptForFile: end of input");
}

TEST_F(TempDirTest, OutputPromptDefault) {
    // The first reply names a folder that does not exist, so the file cannot be created there; the
    // second can be.
    std::istringstream typed(dir + "/no/dir/x\n" + dir + "/out.txt\n");
    std::ostringstream shown;
    std::streambuf* oldIn = std::cin.rdbuf(typed.rdbuf());
    std::streambuf* oldOut = std::cout.rdbuf(shown.rdbuf());
    std::ofstream out;
    std::string chosen = promptForFile(out);
    std::cin.rdbuf(oldIn);
    std::cout.rdbuf(oldOut);
    EXPECT_EQ(chosen, dir + "/out.txt");
    EXPECT_EQ(shown.str(), "Unable to open that file.  Try again.\nOutput file: ");
}

TEST_F(TempDirTest, SearchPathTriesDirectoriesInOrder) {
    makeDir("first");
    makeDir("second");
    // f.txt exists only in second, while g.txt exists in both, so the folder found for g.txt shows
    // which one was tried first.
    makeFile("second/f.txt", "2");
    makeFile("first/g.txt", "1");
    makeFile("second/g.txt", "2");
    // Relative folder names, so that ":" splits them on every system (a Windows drive name
    // holds one).
    std::filesystem::path saved = std::filesystem::current_path();
    // Affects the whole process, and every relative name below depends on it until the saved
    // directory is restored.
    std::filesystem::current_path(dir);
    std::string first = "first";
    std::string second = "second";

    EXPECT_EQ(findOnPath(first + ":" + second, "f.txt"), second + "/f.txt");
    EXPECT_EQ(findOnPath(first + ":" + second, "g.txt"), first + "/g.txt");
    // With a ";" in the path, ":" no longer splits.
    EXPECT_EQ(findOnPath(second + ";" + first, "g.txt"), second + "/g.txt");
    EXPECT_EQ(findOnPath(first + ":" + second, "none.txt"), "");

    std::ifstream in;
    EXPECT_EQ(openOnPath(in, first + ":" + second, "f.txt"), second + "/f.txt");
    EXPECT_TRUE(in.is_open());
    EXPECT_EQ(in.get(), '2');

    std::ofstream out;
    std::string target = second + "/new.txt";
    // For an output stream the first folder in which the file can be created wins. Nothing can be
    // created in absent, so the search moves on to second.
    EXPECT_EQ(openOnPath(out, "absent:" + second, "new.txt"), target);
    EXPECT_TRUE(out.is_open());
    // Files are closed and the folder is left before the fixture removes it, since Windows refuses
    // to delete open files or a directory in use as the current one.
    out.close();
    in.close();
    std::filesystem::current_path(saved);
}
