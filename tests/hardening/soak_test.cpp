// A long session against the real back end, headless and scripted: a few thousand commands
// (sets with dependents, gets, saves, clears and loads). The memory of the program and of the
// back end must stay flat once warmed up, every command must succeed, and the last sheet and
// its saved file must be exactly what the commands make.
//
// Takes minutes, so it runs only when CELLVANE_SOAK=1 is set (ctest -L soak in CI).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace harness;
using test_helpers::readFile;
using test_helpers::TempFolder;

const int ROUNDS = 640;
const int SAVE_EVERY = 40;

struct Sample {
    double at;
    long programKb;
    long backEndKb;
};

// The session, and the sheet file its commands leave, computed here independently.
struct Plan {
    std::vector<std::string> commands;
    std::map<std::string, std::string> formulas;  // cell name -> text form
};

std::string sheetText(const std::map<std::string, std::string>& formulas) {
    std::string text;
    for (const auto& cell : formulas)
        text += cell.first + " = " + cell.second + "\n";
    return text;
}

Plan makePlan() {
    Plan plan;
    auto set = [&](const std::string& cell, const std::string& typed, const std::string& text) {
        plan.commands.push_back("set " + cell + " = " + typed);
        plan.formulas[cell] = text;
    };
    // A chain with several paths from A1 to B1, so that every change of A1 recomputes it all.
    set("A2", "A1 * 2", "(A1 * 2)");
    set("A3", "A2 + 1", "(A2 + 1)");
    set("B1", "SUM(a1:A3)", "sum(A1:A3)");
    set("B2", "B1 / A1", "(B1 / A1)");
    for (int r = 1; r <= ROUNDS; r++) {
        std::string n = std::to_string(r);
        set("A1", n, n);
        plan.commands.push_back("get B1");
        std::string cell = "C" + std::to_string(r % 35 + 1);
        set(cell, n + " * 3", "(" + n + " * 3)");
        plan.commands.push_back("get " + cell);
        if (r % SAVE_EVERY == 0) {
            set("D1", "\"round " + n + "\"", "\"round " + n + "\"");
            plan.commands.push_back("save soak.txt");
            plan.commands.push_back("clear");
            plan.commands.push_back("get A2");
            plan.commands.push_back("load soak.txt");
            plan.commands.push_back("get B2");
        }
    }
    plan.commands.push_back("save final.txt");
    return plan;
}

struct Snapshot {
    long programKb = -1;
    long backEndKb = -1;
    long backEndHeapKb = -1;  // Java heap in use after a full collection; -1 without jcmd
};

// Asks the JVM for a full collection and then for its heap figures (jcmd of the JDK).
long javaHeapInUseKb(pid_t pid) {
    std::string command = "jcmd " + std::to_string(pid) + " GC.run >/dev/null 2>&1 && jcmd " +
                          std::to_string(pid) + " GC.heap_info 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    pclose(pipe);
    // "garbage-first heap   total 69632K, used 10646K [...]": the first "used" figure.
    size_t at = text.find(" used ");
    if (at == std::string::npos)
        return -1;
    return std::strtol(text.c_str() + at + 6, nullptr, 10);
}

Snapshot snapshot(pid_t program, pid_t backEnd) {
    Snapshot s;
    s.programKb = residentKb(program);
    s.backEndKb = residentKb(backEnd);
    s.backEndHeapKb = javaHeapInUseKb(backEnd);
    return s;
}

long long modificationStamp(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

long maxIn(const std::vector<Sample>& samples, double from, double to, bool program) {
    long best = -1;
    for (const Sample& s : samples)
        if (s.at >= from && s.at <= to)
            best = std::max(best, program ? s.programKb : s.backEndKb);
    return best;
}

TEST(Soak, ThousandsOfCommandsAgainstTheRealBackEnd) {
    const char* enabled = std::getenv("CELLVANE_SOAK");
    if (enabled == nullptr || std::string(enabled) != "1")
        GTEST_SKIP() << "set CELLVANE_SOAK=1 to run the soak (it takes minutes)";
    if (!fileExists(backEndJar()))
        GTEST_SKIP() << "the back end is not built";

    Plan plan = makePlan();
    TempFolder dir;
    std::filesystem::create_directory(dir / "spreadsheets");

    RunOptions options;
    options.backEnd = BackEnd::REAL;
    // A bounded heap: without it the collector lets the heap grow towards a quarter of the
    // machine's memory before it bothers, which says nothing about leaks.
    options.javaOptions = "-Xmx128m";
    for (const std::string& command : plan.commands)
        options.script += command + "\n";
    ProgramRun session(dir.path, options);
    session.start();

    // Memory is compared at two points the program's own progress marks: after the
    // WARM_SAVE-th save and after the LATE_SAVE-th (of ROUNDS / SAVE_EVERY).
    const int WARM_SAVE = 4;
    const int LATE_SAVE = ROUNDS / SAVE_EVERY - 1;
    Snapshot warm, late;
    std::vector<Sample> samples;
    double started = now();
    pid_t backEnd = -1;
    int saves = 0;
    long long lastStamp = 0;
    while (!session.waitForExit(0.1)) {
        if (backEnd < 0)
            backEnd = session.backEndPid();
        long program = residentKb(session.pid());
        long java = backEnd > 0 ? residentKb(backEnd) : -1;
        if (program > 0 && java > 0)
            samples.push_back({now() - started, program, java});
        long long stamp = modificationStamp(dir / "spreadsheets/soak.txt");
        if (stamp != lastStamp) {
            lastStamp = stamp;
            saves++;
            if (saves == WARM_SAVE)
                warm = snapshot(session.pid(), backEnd);
            if (saves == LATE_SAVE)
                late = snapshot(session.pid(), backEnd);
        }
        ASSERT_LT(now() - started, 400) << "the soak did not finish in time";
    }
    double total = session.elapsed();
    ASSERT_FALSE(samples.empty());
    double span = samples.back().at;

    std::printf("soak: %zu commands in %.1f s\n", plan.commands.size(), total);
    std::printf("soak: VmRSS in kB at 10%% steps of the run (program / back end):\n");
    for (int step = 1; step <= 10; step++) {
        double to = span * step / 10;
        std::printf("  %3d%%  %6ld / %7ld\n", step * 10, maxIn(samples, to - span / 10, to, true),
                    maxIn(samples, to - span / 10, to, false));
    }
    std::printf(
        "soak: after save %d (warmed up): program %ld kB, back end %ld kB, back-end heap in "
        "use after a full collection %ld kB\n",
        WARM_SAVE, warm.programKb, warm.backEndKb, warm.backEndHeapKb);
    std::printf(
        "soak: after save %d (near the end): program %ld kB, back end %ld kB, back-end heap "
        "in use after a full collection %ld kB\n",
        LATE_SAVE, late.programKb, late.backEndKb, late.backEndHeapKb);
    std::fflush(stdout);

    std::string shown = session.transcript();
    ASSERT_EQ(saves, ROUNDS / SAVE_EVERY)
        << "saves seen while the session ran; it ended with status " << session.exitStatus()
        << " and the console's last lines\n"
        << shown.substr(shown.size() > 2000 ? shown.size() - 2000 : 0) << "\nstandard error:\n"
        << session.standardError();
    ASSERT_GT(warm.programKb, 0);
    ASSERT_GT(late.programKb, 0);
    // Flat: the program holds at most a few hundred cells; it may not grow by a megabyte.
    EXPECT_LE(late.programKb, warm.programKb + 1024);
    // The back end's heap is bounded for this run, so a leak would show in its resident size
    // as well as in what stays in use after a full collection.
    EXPECT_LE(late.backEndKb, warm.backEndKb + warm.backEndKb / 5 + 16 * 1024);
    if (warm.backEndHeapKb >= 0 && late.backEndHeapKb >= 0) {
        EXPECT_LE(late.backEndHeapKb, warm.backEndHeapKb + 4 * 1024);
    }

    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_EQ(session.standardError().find("Error"), std::string::npos) << session.standardError();

    std::string transcript = session.transcript();
    EXPECT_EQ(countLinesWith(transcript, "Error in "), 0);
    EXPECT_EQ(countLinesWith(transcript, "Loaded file \"spreadsheets/soak.txt\"."),
              ROUNDS / SAVE_EVERY);
    EXPECT_EQ(countLinesWith(transcript, "Saved file \"spreadsheets/soak.txt\"."),
              ROUNDS / SAVE_EVERY);
    EXPECT_EQ(countLinesWith(transcript, "Saved file \"spreadsheets/final.txt\"."), 1);
    EXPECT_EQ(countLinesWith(transcript, "   Cell A2 is empty."), ROUNDS / SAVE_EVERY);

    std::string expected = sheetText(plan.formulas);
    EXPECT_EQ(readFile(dir / "spreadsheets/final.txt"), expected);
    // The last save before the end held the same sheet: no command changed it afterwards.
    EXPECT_EQ(readFile(dir / "spreadsheets/soak.txt"), expected);
    // The last report of B2 after a load: its formula and what it depends on.
    std::string lastB2 = transcript.substr(transcript.rfind("Enter command: get B2\n"));
    EXPECT_EQ(lastB2.substr(0, lastB2.find("Enter command: ", 1)),
              "Enter command: get B2\n\n   B2 = (B1 / A1)\n"
              "   Cells that B2 directly depends on: A1 B1 \n"
              "   Cells that directly depend on B2: [none]\n\n");
}

}  // namespace
