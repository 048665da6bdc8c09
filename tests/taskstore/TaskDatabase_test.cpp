// The database on its own, with no window: what a load and a save report, in which order a load tells
// its observer, and the moment a caller gets just before the file is replaced.
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <filesystem>
#include <stdexcept>

#include "tests/support/StoreFixture.h"
#include "platform/FaultInjection.h"
#include "archive/TZLBArchive.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TTaskHistory.h"

using ordelin::platform::FaultOp;
using ordelin::platform::FaultScope;
namespace fs = std::filesystem;

namespace {

// Writes down every report of a load as one line each.
class RecordingObserver : public ITaskDatabaseObserver {
public:
    // Reports are kept in arrival order, so one comparison of the whole vector checks order, count
    // and content together. Nothing clears it, so each load under test gets an observer of its
    // own.
    std::vector<std::string> Lines;

    // The first 20 characters are exactly "Ordelin.dat.damaged-". Whatever follows them in the
    // kept file's name is cut off, so the expected line can be a fixed string.
    void SetAside(const std::string& keptAs) override {
        Lines.push_back("aside " + fs::path(keptAs).filename().string().substr(0, 20));
    }
    void ReadStarting() override { Lines.push_back("starting"); }
    void ReadOpened(int records) override { Lines.push_back("opened " + std::to_string(records)); }
    void ReadingRecord(int index) override { Lines.push_back("reading " + std::to_string(index)); }
    void RecordRead(int index, const TTaskRecord& slot) override {
        Lines.push_back("read " + std::to_string(index) + " " + TextOf(slot));
    }
    void ReadFinished(int records) override { Lines.push_back("finished " + std::to_string(records)); }
};

class TaskDatabaseTest : public StoreFixture {
protected:
    // Made once the fixture has moved into its folder, so the path points there.
    void SetUp() override {
        StoreFixture::SetUp();
        Database = std::make_unique<TTaskDatabase>(Db(), Archive);
    }

    // Loads and saves here work on this table, not on one belonging to a window. It carries over
    // from one case of a loop to the next, so each load has to bring it into line with the file.
    TTaskSlots Slots;
    // Held by pointer so that a test can swap in a new database object that has neither loaded nor
    // saved anything yet.
    std::unique_ptr<TTaskDatabase> Database;
};

TEST_F(TaskDatabaseTest, LoadReportsWhatItFoundAndTellsTheObserverRecordByRecord) {
    struct Case {
        const char* Why;
        std::function<void()> Prepare;
        // Expected outcome and expected reports are listed apart because a folder in the file's
        // place ends the load before even "starting" is reported.
        TLoadKind Kind;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {"no database yet",
         [this] { fs::remove(Db()); },
         TLoadKind::Created,
         {"starting", "opened 1", "reading 0", "read 0 ", "finished 1"}},
        {"two tasks",
         [this] {
             WriteDatabase({Task("P", "a"), Task("Q", "b")});
         },
         TLoadKind::Loaded,
         {"starting", "opened 2", "reading 0", "read 0 a", "reading 1", "read 1 b", "finished 2"}},
        {"damaged",
         [this] { Folder.Write("Ordelin.dat", "not an archive"); },
         TLoadKind::DamagedReplaced,
         {"aside Ordelin.dat.damaged-", "starting", "opened 1", "reading 0", "read 0 ", "finished 1"}},
        {"a folder in its place",
         [this] {
             fs::remove(Db());
             fs::create_directory(Db());
         },
         TLoadKind::FolderInPlace,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        c.Prepare();
        RecordingObserver observer;
        const TLoadResult result = Database->Load(Slots, &observer);
        EXPECT_EQ(result.Kind, c.Kind);
        EXPECT_EQ(observer.Lines, c.Lines);
        // One database object goes through all the cases, so this also catches a loaded state left
        // over from an earlier case when the folder case fails.
        EXPECT_EQ(Database->Loaded(), result.Ok());
        EXPECT_EQ(result.KeptAs.empty(), c.Kind != TLoadKind::DamagedReplaced);
        if (c.Kind == TLoadKind::DamagedReplaced) {
            EXPECT_EQ(FileBytes(result.KeptAs), "not an archive");
        }
        EXPECT_FALSE(fs::exists(WorkFile()));
        // The last case leaves a directory here and the others a file; remove_all clears either,
        // so the next case starts with nothing at the path.
        fs::remove_all(Db());
    }
}

// Right after a save, a load may take the table that save wrote instead of reading the file again, but
// only while the file is still the one it wrote; whatever came between, the load reads the file. Either
// way the table, the observer's reports and the result are those of a read of the file.
TEST_F(TaskDatabaseTest, ALoadAfterASaveTakesTheWrittenTableOnlyWhileTheFileIsThatSave) {
    struct Case {
        const char* Why;
        std::function<void()> Between;
        // True only when nothing at all came between. The last case leaves the file untouched and
        // still expects false: a load in between uses up what the save remembered.
        bool FromWritten;
    };
    const Case cases[] = {
        {"nothing came between", [] {}, true},
        {"another program saved other tasks",
         [this] {
             // Two records, as many as the save wrote, so the number of records alone cannot tell
             // this file from the saved one.
             WriteDatabase({Task("P", "theirs"), Task("Q", "b")});
         },
         false},
        {"another program saved one task more",
         [this] {
             WriteDatabase({Task("P", "a"), Task("P", "saved"), Task("P", "more")});
         },
         false},
        {"the file was removed", [this] { fs::remove(Db()); }, false},
        {"a load came between", [this] { ASSERT_TRUE(Database->Load(Slots).Ok()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        WriteDatabase({Task("P", "a")});
        // A new object for each case, so no save remembered from the case before can decide this
        // one.
        Database = std::make_unique<TTaskDatabase>(Db(), Archive);
        ASSERT_TRUE(Database->Load(Slots).Ok());
        // Slots 1 and 2 stay empty on purpose. The file holds only the live records, "a" and
        // "saved", so a load puts them in slots 0 and 1; taking the written table must close the
        // same gap.
        Slots[3] = Task("P", "saved");
        ASSERT_TRUE(Database->Save(Slots).Ok());
        // Taken before Between runs, because the case with a load in between overwrites Slots.
        const TTableImage written = ImageOfTable(Slots);
        c.Between();

        RecordingObserver observer;
        const TLoadResult result = Database->Load(Slots, &observer, &written);
        EXPECT_EQ(result.FromWritten, c.FromWritten);
        ASSERT_TRUE(result.Ok());
        // What a load of its own makes of the same file.
        TZLBArchive archive;
        // This object has saved nothing and is handed no image, so it has to read the file. It
        // runs after the load under test, which in the removed-file case first has to create the
        // database.
        TTaskDatabase fresh(Db(), archive);
        auto read = std::make_unique<TTaskSlots>();
        RecordingObserver readObserver;
        const TLoadResult plain = fresh.Load(*read, &readObserver);
        ASSERT_TRUE(plain.Ok());
        for (int i = 0; i < TTaskSlots::Count; ++i) {
            ASSERT_EQ(IsLiveSlot(Slots[i]), IsLiveSlot((*read)[i])) << "slot " << i;
            if (IsLiveSlot(Slots[i])) {
                // Live slots must match in every byte, not just in their visible fields; empty
                // slots need only be empty in both tables.
                EXPECT_EQ(std::memcmp(&Slots[i], &(*read)[i], sizeof Slots[i]), 0) << "slot " << i;
            }
        }
        EXPECT_EQ(observer.Lines, readObserver.Lines);
        EXPECT_EQ(result.RecordsInFile, plain.RecordsInFile);
        EXPECT_FALSE(fs::exists(WorkFile()));
        // The next save compares against the file this load found.
        Slots[5] = Task("P", "next");
        EXPECT_EQ(Database->Save(Slots).Kind, TSaveKind::Saved);
    }
}

TEST_F(TaskDatabaseTest, LoadCountsEveryRecordOfTheFileButReadsAtMost1000) {
    std::vector<TTaskRecord> records;
    // Three records more than the table has slots: t0 to t999 fill slots 0 to 999, while t1000 to
    // t1002 are counted but not loaded.
    for (int i = 0; i < 1003; ++i) records.push_back(Task("P", "t" + std::to_string(i)));
    WriteDatabase(records);
    const TLoadResult result = Database->Load(Slots);
    EXPECT_EQ(result.Kind, TLoadKind::Loaded);
    EXPECT_EQ(result.RecordsInFile, 1003);
    EXPECT_EQ(TextOf(Slots[999]), "t999");
}

TEST_F(TaskDatabaseTest, FailuresOfTheLoadComeBackWithTheirError) {
    // The work file cannot be opened for reading.
    WriteDatabase({Task("P", "t")});
    // Declared outside the blocks so that the result outlives the fault and is checked with file
    // access working normally again.
    TLoadResult result;
    {
        FaultScope refused(WorkFileReadOpen(), EIO, static_cast<unsigned>(FaultOp::Open));
        result = Database->Load(Slots);
    }
    EXPECT_EQ(result.Kind, TLoadKind::ReadFailed);
    EXPECT_TRUE(result.Error);
    EXPECT_FALSE(Database->Loaded());

    // Making the first database fails: the error is handed back, not thrown.
    fs::remove(Db());
    {
        // With no database at the path, Load has to write a new one, and that write is what fails.
        FaultScope fault(1, EIO, static_cast<unsigned>(FaultOp::Write));
        result = Database->Load(Slots);
    }
    EXPECT_EQ(result.Kind, TLoadKind::Failed);
    EXPECT_THROW(std::rethrow_exception(result.Error), std::exception);
}

TEST_F(TaskDatabaseTest, SaveWritesTheLiveSlotsOnlyAfterALoadOfThisDatabase) {
    WriteDatabase({Task("P", "old")});
    Slots[0] = Task("P", "new");
    EXPECT_EQ(Database->Save(Slots).Kind, TSaveKind::NotLoaded);
    EXPECT_EQ(Describe(DatabaseRecords()), Describe(std::vector<TTaskRecord>{Task("P", "old")}));

    // The load overwrites the "new" put into slot 0 above with "old" from the file, so the "new"
    // expected below can only come from slot 1.
    ASSERT_TRUE(Database->Load(Slots).Ok());
    Slots[1] = Task("P", "new");
    // A full copy, so the comparison after the save covers the empty slots as well as the live
    // ones.
    const TTaskSlots before = Slots;
    EXPECT_EQ(Database->Save(Slots).Kind, TSaveKind::Saved);
    EXPECT_EQ(Describe(DatabaseRecords()), Describe(std::vector<TTaskRecord>{Task("P", "old"), Task("P", "new")}));
    EXPECT_EQ(std::memcmp(&before, &Slots, sizeof Slots), 0) << "the save changed the table";
    EXPECT_FALSE(fs::exists(WorkFile()));

    {
        // The table has not changed since the last save, yet the save still reaches a write and
        // fails there. Replaced stays false because the old file was never exchanged.
        FaultScope fault(1, ENOSPC, static_cast<unsigned>(FaultOp::Write));
        const TSaveResult failed = Database->Save(Slots);
        EXPECT_EQ(failed.Kind, TSaveKind::Failed);
        EXPECT_TRUE(failed.Error);
        EXPECT_FALSE(failed.Replaced);
    }
}

TEST_F(TaskDatabaseTest, BeforeReplaceSeesTheOldFileAndCanStopTheSave) {
    WriteDatabase({Task("P", "old")});
    ASSERT_TRUE(Database->Load(Slots).Ok());
    const std::string oldBytes = FileBytes(Db());
    std::vector<std::string> seen;
    // The check of the bytes sits inside the callback because only at that moment must the old
    // file still be in place; once Save returns, the path holds the new one.
    Database->OnBeforeReplace = [&](const std::string& path) {
        seen.push_back(path);
        EXPECT_EQ(FileBytes(path), oldBytes);
    };
    StoreText(Slots[0], "new");
    EXPECT_EQ(Database->Save(Slots).Kind, TSaveKind::Saved);
    // One entry means the callback ran once for the save, with the path of the database itself and
    // not of the work file.
    EXPECT_EQ(seen, std::vector<std::string>{Db()});
    EXPECT_NE(FileBytes(Db()), oldBytes);

    const std::string savedBytes = FileBytes(Db());
    // The exception must not escape from Save: it comes back as a Failed result, and the file
    // keeps the bytes of the previous save.
    Database->OnBeforeReplace = [](const std::string&) { throw std::runtime_error("no room for a version"); };
    StoreText(Slots[0], "newer");
    const TSaveResult refused = Database->Save(Slots);
    EXPECT_EQ(refused.Kind, TSaveKind::Failed);
    EXPECT_EQ(FileBytes(Db()), savedBytes);
}

}  // namespace
