// The names Windows would alter, which the Windows file layer refuses. The rule itself is plain
// text work, checked here on every system.

#include <gtest/gtest.h>

#include <string>

#include "os/os_files.h"

namespace {

// Each row pairs a path with the expected answer. The rows fix a rule applied to every part of a
// path: "sub./x.txt" is altered although its last part is fine. Device names match in either case
// and up to the first dot, so "aux.tar.gz" counts but "COM10" and "nul-and-more.txt" do not. A
// colon passes only after a drive letter at the start: "C:/x" against "x/C:/y".
TEST(WindowsNames, NamesTheSystemWouldAlterAreKnown) {
    struct Case {
        const char* path;
        bool altered;
    } cases[] = {
        {"spreadsheets/budget.txt", false},
        {"spreadsheets/budget", false},
        {"spreadsheets\\sub\\été.txt", false},
        {"Z:\\tmp\\x.txt", false},
        {"C:/x", false},
        {"../x/./y", false},
        {" leading blank", false},
        {"", false},
        {"a//b", false},
        {"CONSOLE.txt", false},
        {"COM10", false},
        {"LPT", false},
        {"nul-and-more.txt", false},
        {".hidden", false},
        {"spreadsheets/budget.", true},
        {"spreadsheets/budget ", true},
        {"spreadsheets/budget. .", true},
        {"spreadsheets/...", true},
        {"sub./x.txt", true},
        {"sub /x.txt", true},
        {"spreadsheets/CON", true},
        {"spreadsheets/con.txt", true},
        {"nul", true},
        {"Nul .sheet", true},
        {"aux.tar.gz", true},
        {"prn", true},
        {"COM1", true},
        {"com0.txt", true},
        {"Lpt9", true},
        {"COM\xC2\xB9", true},
        {"lpt\xC2\xB3.txt", true},
        {"conin$", true},
        {"CONOUT$.txt", true},
        {"CON/x.txt", true},
        {"a:b", true},
        {"x/C:/y", true},
        {"what?.txt", true},
        {"star*", true},
        {"pipe|", true},
        {"quote\"d", true},
        {"<less", true},
        {"more>", true},
        {"tab\there", true},
        {"line\nend", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Comparing with the expected value, not just looking for true, makes a rule that grows
        // too strict fail on rows such as "LPT".
        EXPECT_EQ(windowsAltersName(c.path), c.altered);
    }
}

}  // namespace
