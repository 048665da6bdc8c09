// Which file the merge takes as its base, found through the save logs of two computers.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "MergeFixtures.h"
#include "taskstore/TVersionLog.h"
#include "taskstore/merge/TVersionLogLookup.h"
#include "tests/support/ScratchFolderTest.h"

using namespace mergefixtures;

namespace {

// Builds a versions folder with save logs, a database and a conflict copy for each table row, then
// asks TVersionLogLookup for the merge base. A log line says which state a save replaced and which
// it wrote, so the lines of a computer form a chain back from its present file. The expected base
// is the file in which the chains of both sides meet, provided a file with that content is still
// there. Where the logs know neither file, the row expects the answer that comparing contents
// gives.
const std::map<std::string, std::vector<TTaskRecord>>& States = BaseStates();

// One save on one computer. Replaced and Written are state names, which the test turns into the
// ids of the matching files.
struct LogLine {
    std::string Computer, Replaced, Written;
    std::string Version;  // the kept version's name; empty when the save kept none
};

struct LogLookupRow {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Versions;  // file name in Ordelin.versions, state
    std::vector<LogLine> Logs;
    std::string Ours, Theirs;
    std::string Base;  // the state of the base found; empty for none
    // Compared only when Base is not empty; KeptTwice marks the row that falls back to content.
    TBaseFoundBy FoundBy = TBaseFoundBy::Log;
};

void PrintTo(const LogLookupRow& row, std::ostream* os) { *os << row.Name; }

// In OneComputerPrunedItsBase both logs lead back to Base, A through "Base to A" and B through
// "Base to B". The version B's log names is gone, but A's holds the same bytes and is taken. In
// ASaveBackToAnEarlierFile the log runs Base, A1, Base, A, so a walk along it meets Base twice and
// must still end. In SharedFileNoLongerKept no file holds Base any more, and the older S0 is not
// offered in its place.
const std::vector<LogLookupRow> LogLookupRows = {
    {"BothComputersKeptTheBase",
     {{"20270102-100000-AAAAAA.dat", "Base"},
      {"20270102-100500-AAAAAA.dat", "A1"},
      {"20270102-100200-BBBBBB.dat", "Base"}},
     {{"AAAAAA", "Base", "A1", "20270102-100000-AAAAAA"},
      {"AAAAAA", "A1", "A", "20270102-100500-AAAAAA"},
      {"BBBBBB", "Base", "B", "20270102-100200-BBBBBB"}},
     "B",
     "A",
     "Base"},
    // By content the newest file kept twice is S0, older than the file both came from.
    {"OneComputerPrunedItsBase",
     {{"20270101-090000-AAAAAA.dat", "S0"},
      {"20270101-090000-BBBBBB.dat", "S0"},
      {"20270102-100000-AAAAAA.dat", "Base"}},
     {{"AAAAAA", "S0", "Base", "20270101-090000-AAAAAA"},
      {"BBBBBB", "S0", "Base", "20270101-090000-BBBBBB"},
      {"AAAAAA", "Base", "A", "20270102-100000-AAAAAA"},
      {"BBBBBB", "Base", "B", "20270102-100200-BBBBBB"}},
     "B",
     "A",
     "Base"},
    {"CopyDescendsFromTheDatabase", {}, {{"AAAAAA", "Base", "A1", ""}, {"AAAAAA", "A1", "A", ""}}, "Base", "A", "Base"},
    {"DatabaseDescendsFromTheCopy", {}, {{"AAAAAA", "Base", "A1", ""}, {"AAAAAA", "A1", "A", ""}}, "A", "Base", "Base"},
    {"ASaveBackToAnEarlierFile",
     {{"20270102-100000-AAAAAA.dat", "Base"}},
     {{"AAAAAA", "Base", "A1", "20270102-100000-AAAAAA"},
      {"AAAAAA", "A1", "Base", ""},
      {"AAAAAA", "Base", "A", ""},
      {"BBBBBB", "Base", "B", ""}},
     "B",
     "A",
     "Base"},
    {"LogsOfOtherFilesLeaveItToContent",
     {{"20270102-100000-AAAAAA.dat", "Base"}, {"20270102-100200-BBBBBB.dat", "Base"}},
     {{"AAAAAA", "S0", "Other", ""}},
     "B",
     "A",
     "Base",
     TBaseFoundBy::KeptTwice},
    {"SharedFileNoLongerKept",
     {{"20270101-090000-AAAAAA.dat", "S0"}},
     {{"AAAAAA", "Base", "A", "20270102-100000-AAAAAA"}, {"BBBBBB", "Base", "B", "20270102-100200-BBBBBB"}},
     "B",
     "A",
     ""},
    {"NoLogsNoVersions", {}, {}, "B", "A", ""},
};

class LogBaseLookup : public ScratchFolderTest, public ::testing::WithParamInterface<LogLookupRow> {};

TEST_P(LogBaseLookup, FindsTheFileBothDescendFrom) {
    const LogLookupRow& row = GetParam();
    // Each state is written once and copied, as a sync client carries a file byte for byte.
    std::filesystem::create_directories(P("states"));
    for (const auto& [name, tasks] : States) WriteCopy(P("states/" + name + ".dat"), tasks);
    // Path of the one original of a state, used both to place files and to work out their ids.
    const auto state = [&](const std::string& name) { return P("states/" + name + ".dat"); };
    const auto place = [&](const std::string& name, const std::string& rel) {
        std::filesystem::create_directories(std::filesystem::path(P(rel)).parent_path());
        std::filesystem::copy_file(state(name), P(rel));
    };
    // Some rows keep no version, so place would not make this folder for them, yet the logs are
    // written into it.
    std::filesystem::create_directories(P("db/Ordelin.versions"));
    for (const auto& [file, name] : row.Versions) place(name, "db/Ordelin.versions/" + file);
    for (const LogLine& line : row.Logs) {
        TSaveLogEntry entry;
        // The id is taken from the original file, and the database, copy and versions are byte
        // copies of these originals, so the ids in the log match the files the lookup sees.
        entry.Replaced = *TVersionLog::IdOf(state(line.Replaced));
        entry.Written = *TVersionLog::IdOf(state(line.Written));
        entry.Version = line.Version;
        // A log object is made for each line under that line's computer, so the saves of AAAAAA
        // and BBBBBB are recorded apart, in the order of the row.
        TVersionLog(P("db/Ordelin.versions"), line.Computer).Record(entry);
    }
    place(row.Ours, "db/Ordelin.dat");
    const std::string copy = "db/Ordelin.sync-conflict-20270102-021341-LMQ4TQD.dat";
    place(row.Theirs, copy);

    TVersionLogLookup lookup;
    const auto base = lookup.FindBase(P("db/Ordelin.dat"), P(copy));
    if (row.Base.empty()) {
        // The path is read only if the check fails, and then base has a value.
        EXPECT_FALSE(base.has_value()) << base->Path;
        return;
    }
    ASSERT_TRUE(base.has_value());
    // The base need not be a kept version: in CopyDescendsFromTheDatabase no version exists and
    // the database itself holds the state Base. Comparing bytes covers this case too.
    EXPECT_EQ(testsupport::ReadFileBytes(base->Path), Get("states/" + row.Base + ".dat")) << base->Path;
    // Tells an answer from the logs apart from one by content, which could be the same file.
    EXPECT_EQ(base->FoundBy, row.FoundBy);
}

INSTANTIATE_TEST_SUITE_P(SaveLogs, LogBaseLookup, ::testing::ValuesIn(LogLookupRows),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
