// What counts as a change of the database between a load and a save: its contents (size and trailer,
// whose CRC covers the rest), never its time or its inode alone. A backup tool that touches the file or
// a sync client that puts the same bytes back must not refuse the next add; any real change must.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/StoreFixture.h"
#include "taskstore/TTaskDatabase.h"
#include "tests/support/ScratchFolderTest.h"

namespace fs = std::filesystem;

namespace {

struct ChangeRow {
    const char* Name;
    std::function<void(const std::string& db, const fs::path& root)> Change;
    bool Refused;  // the save must say ChangedOutside and leave the file as the change left it
};

void PrintTo(const ChangeRow& row, std::ostream* os) { *os << row.Name; }

// The bytes of another database, made apart.
std::string OtherDatabase(const fs::path& root) {
    const std::string folder = (root / "other").string();
    fs::create_directories(folder);
    TZLBArchive archive;
    TTaskDatabase db(folder + "/Ordelin.dat", archive);
    TTaskSlots slots;
    EXPECT_TRUE(db.Load(slots).Ok());
    slots[0] = Task("P", "theirs");
    EXPECT_TRUE(db.Save(slots).Ok());
    const std::string bytes = testsupport::ReadFileBytes(folder + "/Ordelin.dat");
    fs::remove_all(folder);
    return bytes;
}

const ChangeRow ChangeRows[] = {
    {"Touched",
     [](const std::string& db, const fs::path&) {
         fs::last_write_time(db, fs::last_write_time(db) + std::chrono::hours(1));
     },
     false},
    {"SameBytesRenamedIn",
     [](const std::string& db, const fs::path& root) {
         const fs::path copy = root / "copy.dat";
         fs::copy_file(db, copy);
         fs::last_write_time(copy, fs::last_write_time(db) - std::chrono::hours(5));
         fs::rename(copy, db);
     },
     false},
    {"SameBytesWrittenInPlace",
     [](const std::string& db, const fs::path&) { testsupport::WriteFileBytes(db, testsupport::ReadFileBytes(db)); },
     false},
    {"OtherFileRenamedIn",
     [](const std::string& db, const fs::path& root) {
         testsupport::WriteFileBytes((root / "theirs.dat").string(), OtherDatabase(root));
         fs::rename(root / "theirs.dat", db);
     },
     true},
    {"OtherFileWrittenInPlaceAndTimeSetBack",
     [](const std::string& db, const fs::path& root) {
         const auto time = fs::last_write_time(db);
         testsupport::WriteFileBytes(db, OtherDatabase(root));
         fs::last_write_time(db, time);
     },
     true},
    {"GrownByAByte",
     [](const std::string& db, const fs::path&) {
         testsupport::WriteFileBytes(db, testsupport::ReadFileBytes(db) + "x");
     },
     true},
};

class ChangeOfContents : public ScratchFolderTest, public ::testing::WithParamInterface<ChangeRow> {};

TEST_P(ChangeOfContents, OnlyAChangeOfContentsRefusesTheSave) {
    const ChangeRow& row = GetParam();
    const std::string path = P("Ordelin.dat");
    TZLBArchive archive;
    TTaskDatabase db(path, archive);
    TTaskSlots slots;
    ASSERT_TRUE(db.Load(slots).Ok());
    slots[0] = Task("P", "mine");
    ASSERT_TRUE(db.Save(slots).Ok());

    row.Change(path, root);
    const std::string changed = Get("Ordelin.dat");
    slots[1] = Task("P", "next");
    const TSaveResult saved = db.Save(slots);
    if (row.Refused) {
        EXPECT_EQ(saved.Kind, TSaveKind::ChangedOutside);
        EXPECT_EQ(Get("Ordelin.dat"), changed);
    } else {
        EXPECT_EQ(saved.Kind, TSaveKind::Saved);
        TZLBArchive again;
        TTaskDatabase reader(path, again);
        TTaskSlots read;
        ASSERT_TRUE(reader.Load(read).Ok());
        EXPECT_EQ(TextOf(read[1]), "next");
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangeOfContents, ::testing::ValuesIn(ChangeRows),
                         [](const ::testing::TestParamInfo<ChangeRow>& info) { return std::string(info.param.Name); });

}  // namespace
