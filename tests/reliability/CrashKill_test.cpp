// A forked child saves table after table and is killed with SIGKILL at a random moment, again and again on the
// same database. After every kill the database must open and hold a table that a save completed or was
// completing: never an empty, cut or mixed one. The seed is printed; ORDELIN_CRASH_SEED replays it and
// ORDELIN_CRASH_KILLS sets the number of kills.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CrashSaver.h"
#include "CrashTables.h"
#include "tests/support/ScratchFolder.h"
#include "TaskRecords.h"

using namespace reliability;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

struct ChildRun {
    std::optional<int> Start;  // the table the child's load found
    std::optional<int> Saved;  // the last table whose save returned
    std::string Trouble;       // any other line: the child gave up
};

// Forks a child that saves on Folder and kills it: after Delay from the start, or, with AfterLoad,
// after Delay from the moment its load is done. Collects what the child reported.
ChildRun RunAndKill(const std::string& folder, bool afterLoad, std::chrono::microseconds delay) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(out[0]);
        SaveTablesUntilKilled(folder, out[1], 1000000);
        ::_exit(0);
    }
    ::close(out[1]);

    std::string text;
    char buffer[4096];
    const auto readSome = [&] {
        for (;;) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
            return n > 0;
        }
    };
    // The first line comes once the load is done (or has failed).
    if (afterLoad)
        while (text.find('\n') == std::string::npos && readSome()) {
        }
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (readSome()) {
    }
    ::close(out[0]);

    ChildRun run;
    std::istringstream lines(text);
    std::string word;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        int k = 0;
        if (in >> word >> k && word == "start")
            run.Start = k;
        else if (word == "saved")
            run.Saved = k;
        else
            run.Trouble = line;
    }
    return run;
}

TEST(CrashKill, EveryKillLeavesATableASaveCompletedOrWasCompleting) {
    const std::uint64_t seed = EnvNumber("ORDELIN_CRASH_SEED", std::random_device{}());
    const int kills = static_cast<int>(EnvNumber("ORDELIN_CRASH_KILLS", 200));
    std::cout << "[ crash    ] seed " << seed << " (ORDELIN_CRASH_SEED=" << seed << " replays it), " << kills
              << " kills" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937_64 random(seed);
    // Most kills land in the saves, anywhere within the first few; some in the load.
    std::bernoulli_distribution inLoad(0.15);
    std::uniform_int_distribution<int> loadDelayUs(0, 3000);
    std::uniform_int_distribution<int> saveDelayUs(0, 80000);

    ScratchFolder scratch;
    const std::string folder = scratch.File("db");
    fs::create_directories(folder);
    const std::string path = folder + "/Ordelin.dat";
    std::optional<int> onDisk;  // the table the database held after the last kill
    int midSave = 0, beforeLoad = 0, saves = 0;

    for (int kill = 1; kill <= kills; ++kill) {
        const bool early = inLoad(random);
        const auto delay = std::chrono::microseconds(early ? loadDelayUs(random) : saveDelayUs(random));
        const ChildRun run = RunAndKill(folder, !early, delay);
        const std::string where = "kill " + std::to_string(kill) + " " + std::to_string(delay.count()) + " us after " +
                                  (early ? "the start" : "the load") + ", seed " + std::to_string(seed);
        ASSERT_EQ(run.Trouble, "") << where;

        if (!fs::exists(path)) {
            // Only before the first database was ever made.
            ASSERT_FALSE(onDisk.has_value()) << where << ": the database is gone";
            ASSERT_FALSE(run.Start.has_value()) << where;
            ++beforeLoad;
            continue;
        }
        const auto records = ReadDatabase(path, scratch.File("probe"));
        ASSERT_TRUE(records.has_value()) << where << ": the database does not open";
        const std::optional<int> table = CrashTableOf(*records);
        ASSERT_TRUE(table.has_value()) << where << ": the database holds no whole table: "
                                       << ::testing::PrintToString(Describe(*records));

        if (run.Saved || run.Start) {
            const int done = run.Saved ? *run.Saved : *run.Start;
            EXPECT_TRUE(*table == done || *table == done + 1)
                << where << ": holds table " << *table << " after the save of " << done << " returned";
            if (*table == done + 1) ++midSave;
            if (run.Saved) saves += *run.Saved - *run.Start;
        } else {
            // Killed before its load finished: the load writes nothing but a first database.
            EXPECT_EQ(*table, onDisk.value_or(0)) << where;
            ++beforeLoad;
        }
        onDisk = table;
    }

    EXPECT_TRUE(FilesStartingWith(folder, "Ordelin.dat.damaged-").empty()) << "a database was taken for damaged";
    std::cout << "[ crash    ] " << kills << " kills survived: " << saves << " saves completed, " << midSave
              << " kills after a save's swap and before its return, " << beforeLoad << " before the load; "
              << FilesStartingWith(folder, "ZLB").size() << " temporary files left by killed saves" << std::endl;
    RecordProperty("saves", std::to_string(saves));
}

}  // namespace
