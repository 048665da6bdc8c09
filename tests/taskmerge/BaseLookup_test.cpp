// Which kept version the merge takes as its base, found by content in Ordelin.versions.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "MergeFixtures.h"
#include "taskstore/merge/TVersionContentLookup.h"
#include "tests/support/ScratchFolderTest.h"

using namespace mergefixtures;

namespace {

// Lays out a database, a conflict copy and a folder of kept versions for each table row, then asks
// TVersionContentLookup for the merge base. Rows name file contents by state, and these names are
// turned into files copied from one written original, so equal states are equal byte for byte. The
// file found is compared by its bytes with the expected state, along with the reason it was
// chosen. A separate test damages a version that would otherwise qualify.
const std::map<std::string, std::vector<TTaskRecord>>& States = BaseStates();

struct LookupRow {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Versions;  // file name in Ordelin.versions, state
    // States of the database and of the conflict copy beside it.
    std::string Ours, Theirs;
    std::string Base;  // the state of the base found; empty for none
    // Compared only when Base is not empty.
    TBaseFoundBy FoundBy = TBaseFoundBy::KeptTwice;
};

void PrintTo(const LookupRow& row, std::ostream* os) { *os << row.Name; }

// A state kept in two files is taken as the base, and the newest such state wins: in
// NewestOfTwoKeptTwice both S0 and Base stand twice, and Base has the later stamps. A state kept
// once is not enough, however new, unless the database or the copy itself equals it. Files whose
// names start with "merged" do not count, even when two of them hold the same state.
const std::vector<LookupRow> LookupRows = {
    {"NoVersions", {}, "B", "A", ""},
    {"KeptByBothComputers",
     {{"20270101-090000.dat", "S0"},
      {"20270102-100000.dat", "Base"},
      {"20270102-100500.dat", "Base"},
      {"20270102-101000.dat", "A1"}},
     "B",
     "A",
     "Base"},
    {"NewestDatedVersionIsNotTheBase", {{"20270102-100000.dat", "Base"}, {"20270102-101000.dat", "A1"}}, "B", "A", ""},
    {"NewestOfTwoKeptTwice",
     {{"20270101-090000.dat", "S0"},
      {"20270101-090100.dat", "S0"},
      {"20270102-100000.dat", "Base"},
      {"20270102-100500-2.dat", "Base"}},
     "B",
     "A",
     "Base"},
    {"ComputerNamesBehindTheStamp",
     {{"20270102-100000-LAPTOP.dat", "Base"}, {"20270102-100002-DESKTOP.dat", "Base"}},
     "B",
     "A",
     "Base"},
    {"CopyIsAnOldState",
     {{"20270101-090000.dat", "S0"}, {"20270102-100000.dat", "Base"}},
     "B",
     "Base",
     "Base",
     TBaseFoundBy::CopyIsKept},
    {"DatabaseIsAnOldState", {{"20270102-100000.dat", "Base"}}, "Base", "A", "Base", TBaseFoundBy::DatabaseIsKept},
    {"MovedCopiesAreNeverABase",
     {{"merged Ordelin (2).dat", "Base"}, {"merged Ordelin (3).dat", "Base"}, {"20270102-100000.dat", "Other"}},
     "B",
     "A",
     ""},
};

class BaseLookup : public ScratchFolderTest, public ::testing::WithParamInterface<LookupRow> {};

TEST_P(BaseLookup, FindsTheVersionBothComeFrom) {
    const LookupRow& row = GetParam();
    // Each state is written once and copied, as a sync client carries a file byte for byte.
    std::filesystem::create_directories(P("states"));
    for (const auto& [name, tasks] : States) WriteCopy(P("states/" + name + ".dat"), tasks);
    // The parent folder is made first because copy_file does not create it. copy_file also throws
    // when the target exists, so a row must not name the same file twice.
    const auto place = [&](const std::string& state, const std::string& rel) {
        std::filesystem::create_directories(std::filesystem::path(P(rel)).parent_path());
        std::filesystem::copy_file(P("states/" + state + ".dat"), P(rel));
    };
    for (const auto& [file, state] : row.Versions) place(state, "db/Ordelin.versions/" + file);
    place(row.Ours, "db/Ordelin.dat");
    place(row.Theirs, "db/Ordelin.sync-conflict-20270102-021341-LMQ4TQD.dat");

    TVersionContentLookup lookup;
    const auto base = lookup.FindBase(P("db/Ordelin.dat"), P("db/Ordelin.sync-conflict-20270102-021341-LMQ4TQD.dat"));
    if (row.Base.empty()) {
        // The streamed path is evaluated only when the check fails, which is when base holds a
        // value.
        EXPECT_FALSE(base.has_value()) << base->Path;
        return;
    }
    ASSERT_TRUE(base.has_value());
    // Compares contents and not paths: when a state is kept twice, either file is a right answer.
    EXPECT_EQ(testsupport::ReadFileBytes(base->Path), Get("states/" + row.Base + ".dat")) << base->Path;
    EXPECT_EQ(base->FoundBy, row.FoundBy);
}

INSTANTIATE_TEST_SUITE_P(Versions, BaseLookup, ::testing::ValuesIn(LookupRows),
                         [](const auto& info) { return std::string(info.param.Name); });

class DamagedBase : public ScratchFolderTest {};

// A version kept twice but damaged the same way is no base: its table cannot be read.
TEST_F(DamagedBase, IsPassedOver) {
    WriteCopy(P("kept.dat"), {T("a")});
    std::string bytes = Get("kept.dat");
    // One flipped bit a third of the way in. Both versions get the same damaged bytes, so they
    // still match each other as a state kept twice, and only their unreadable table rules them
    // out.
    bytes[bytes.size() / 3] ^= 0x10;
    std::filesystem::create_directories(P("Ordelin.versions"));
    Put("Ordelin.versions/20270102-100000.dat", bytes);
    Put("Ordelin.versions/20270102-100500.dat", bytes);
    // The database and the copy hold other tasks than the kept version, so neither can lead to a
    // base by being an old state itself.
    WriteDatabase(P("Ordelin.dat"), {T("a"), T("c")});
    WriteDatabase(P("copy.dat"), {T("b")});
    TVersionContentLookup lookup;
    EXPECT_FALSE(lookup.FindBase(P("Ordelin.dat"), P("copy.dat")).has_value());
}

}  // namespace
