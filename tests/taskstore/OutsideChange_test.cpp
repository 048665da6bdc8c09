// Another writer beside this one: a second copy of the program, a sync client that moves a newer file in,
// a file rewritten in place, a file swapped while a load reads it, a writer that holds the database's lock.
// Whatever happens, nothing a writer was told is saved is lost, and a table older than the file is never
// written over it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/StoreFixture.h"
#include "platform/DatabaseLock.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TVersionStore.h"

using ordelin::platform::DatabaseLock;
using ordelin::platform::LockOutcome;
using ordelin::platform::LockRange;
namespace fs = std::filesystem;

namespace {

// A copy of the program with no window: its own archive, table and database object, so its own lock.
struct Copy {
    explicit Copy(const std::string& path) : Database(path, Archive) {}
    TZLBArchive Archive;
    TTaskSlots Slots;
    TTaskDatabase Database;

    void Put(const TTaskRecord& task) { Slots[Slots.FirstFree()] = task; }
};

std::vector<std::string> LiveTexts(const TTaskSlots& slots) {
    std::vector<std::string> out;
    for (const TTaskRecord& slot : slots)
        if (IsLiveSlot(slot)) out.push_back(TextOf(slot));
    return out;
}

std::vector<std::string> Texts(const std::vector<TTaskRecord>& records) {
    std::vector<std::string> out;
    for (const TTaskRecord& r : records) out.push_back(TextOf(r));
    return out;
}

class OutsideChangeTest : public StoreFixture {
public:
    // The table's changes reach the folder through these.
    using StoreFixture::Db;
    using StoreFixture::FileBytes;

    // Another machine's newer file, written apart and moved into the database's place as a sync client does.
    void MoveInFromOutside(const std::vector<TTaskRecord>& records) {
        const std::string db = Db();
        fs::rename(db, Folder.File("mine.dat"));
        WriteDatabase(records);
        fs::rename(db, Folder.File("theirs.dat"));
        fs::rename(Folder.File("mine.dat"), db);
        fs::rename(Folder.File("theirs.dat"), db);
    }
};

TEST_F(OutsideChangeTest, TwoCopiesNeverSaveOverEachOther) {
    WriteDatabase({Task("P", "old")});
    Copy a(Db()), b(Db());
    ASSERT_TRUE(a.Database.Load(a.Slots).Ok());
    ASSERT_TRUE(b.Database.Load(b.Slots).Ok());

    a.Put(Task("P", "A1"));
    ASSERT_EQ(a.Database.Save(a.Slots).Kind, TSaveKind::Saved);
    // B's table is older than the file now: nothing of it is written, and it is not trusted again.
    b.Put(Task("P", "B1"));
    EXPECT_EQ(b.Database.Save(b.Slots).Kind, TSaveKind::ChangedOutside);
    EXPECT_EQ(Texts(DatabaseRecords()), (std::vector<std::string>{"old", "A1"}));
    EXPECT_EQ(b.Database.Save(b.Slots).Kind, TSaveKind::NotLoaded);

    // Loaded again, B adds on top of A's task.
    ASSERT_TRUE(b.Database.Load(b.Slots).Ok());
    b.Put(Task("P", "B1"));
    ASSERT_EQ(b.Database.Save(b.Slots).Kind, TSaveKind::Saved);
    // And A, whose table now misses B1, is refused in turn.
    EmptySlot(a.Slots[0]);
    EXPECT_EQ(a.Database.Save(a.Slots).Kind, TSaveKind::ChangedOutside);
    EXPECT_EQ(Texts(DatabaseRecords()), (std::vector<std::string>{"old", "A1", "B1"}));

    // A copy's own saves follow one another without a reload.
    ASSERT_TRUE(a.Database.Load(a.Slots).Ok());
    for (const char* text : {"A2", "A3"}) {
        a.Put(Task("P", text));
        EXPECT_EQ(a.Database.Save(a.Slots).Kind, TSaveKind::Saved) << text;
    }
    EXPECT_EQ(Texts(DatabaseRecords()), (std::vector<std::string>{"old", "A1", "B1", "A2", "A3"}));
}

TEST_F(OutsideChangeTest, AFileChangedOutsideIsNeverOverwritten) {
    struct Row {
        const char* Name;
        std::function<void(OutsideChangeTest&)> Change;
    };
    const Row rows[] = {
        {"NewerFileMovedIn",
         [](OutsideChangeTest& t) {
             t.MoveInFromOutside({Task("P", "old"), Task("P", "theirs")});
         }},
        {"RewrittenInPlace",
         [](OutsideChangeTest& t) {
             // The same file, its bytes changed where they stand (a restore that writes into the file).
             std::string bytes = t.FileBytes(t.Db());
             std::string other = bytes;
             other[other.size() - 1] ^= 0x01;
             std::ofstream(t.Db(), std::ios::binary | std::ios::in | std::ios::out)
                 .write(other.data(), std::streamsize(other.size()));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        WriteDatabase({Task("P", "old")});
        Copy mine(Db());
        ASSERT_TRUE(mine.Database.Load(mine.Slots).Ok());
        row.Change(*this);
        const bool existed = fs::exists(Db());
        const std::string outside = existed ? FileBytes(Db()) : std::string();
        mine.Put(Task("P", "mine"));
        EXPECT_EQ(mine.Database.Save(mine.Slots).Kind, TSaveKind::ChangedOutside);
        EXPECT_EQ(fs::exists(Db()), existed);
        if (existed) {
            EXPECT_EQ(FileBytes(Db()), outside);
        }
        EXPECT_FALSE(fs::exists(WorkFile()));
    }
}

TEST_F(OutsideChangeTest, AFileRemovedOutsideIsNotMadeAgainBySave) {
    WriteDatabase({Task("P", "old")});
    Copy mine(Db());
    ASSERT_TRUE(mine.Database.Load(mine.Slots).Ok());
    fs::remove(Db());
    mine.Put(Task("P", "mine"));
    EXPECT_EQ(mine.Database.Save(mine.Slots).Kind, TSaveKind::Failed);
    EXPECT_FALSE(fs::exists(Db()));
    // Another file where it was is another database: not written over either.
    WriteDatabase({Task("P", "theirs")});
    EXPECT_EQ(mine.Database.Save(mine.Slots).Kind, TSaveKind::ChangedOutside);
    EXPECT_EQ(Texts(DatabaseRecords()), std::vector<std::string>{"theirs"});
}

TEST_F(OutsideChangeTest, TheWindowShowsTheNewFileAndSaysTheChangeWasNotSaved) {
    WriteDatabase({Task("P", "a")});
    Open("P");
    MoveInFromOutside({Task("P", "a"), Task("P", "from the other machine")});

    // The add is applied to the new file, not refused; the user is told so.
    View.To = "P";
    View.Text = "mine";
    Store.cmdAddClick();
    EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::AppliedToNewContents, TaskMessages::Added("P")}));
    ASSERT_EQ(View.Items.size(), 3u);
    EXPECT_NE(View.Items[1].Caption.find("from the other machine"), std::string::npos);
    EXPECT_EQ(LiveTexts(TaskSlots), (std::vector<std::string>{"a", "from the other machine", "mine"}));
    EXPECT_EQ(Texts(DatabaseRecords()), (std::vector<std::string>{"a", "from the other machine", "mine"}));

    // The list now is the file: the next add goes through as usual.
    View.Messages.clear();
    Store.cmdAddClick();
    EXPECT_EQ(View.Messages, std::vector<std::string>{TaskMessages::Added("P")});
    EXPECT_EQ(Texts(DatabaseRecords()), (std::vector<std::string>{"a", "from the other machine", "mine", "mine"}));

    // An apply meets the same check; the ticked tasks that are gone are passed over and named.
    MoveInFromOutside({Task("P", "only this")});
    View.Messages.clear();
    View.Action = 4;
    View.Tick({0, 1, 2, 3});
    Store.cmdDeleteClick();
    EXPECT_EQ(View.Messages,
              (std::vector<std::string>{TaskMessages::AppliedPassingOver({"a", "from the other machine", "mine"}),
                                        TaskMessages::Deleted}));
    EXPECT_EQ(Texts(DatabaseRecords()), std::vector<std::string>{"only this"});
    EXPECT_EQ(LiveTexts(TaskSlots), std::vector<std::string>{"only this"});
    EXPECT_EQ(View.Items.size(), 1u);
}

// An import and the restore of a version meet a file changed meanwhile as every other change does: what
// they changed in the table the user saw is applied to the new file, and the other program's task stays.
TEST_F(OutsideChangeTest, AnImportAndARestoreAreAppliedToTheNewFile) {
    Store.OnBeforeReplace = TVersionStore::KeepBeforeReplace();
    WriteDatabase({Task("P", "a")});
    Open("P");
    MoveInFromOutside({Task("P", "a"), Task("P", "theirs")});

    // The import's way into the store: tasks put into the table, then the one save.
    const int slot = TaskSlots.FirstFree();
    const TTaskRecord free = TaskSlots[slot];
    TaskSlots[slot] = Task("P", "imported");
    EXPECT_TRUE(Store.SaveTable([&] { TaskSlots[slot] = free; }));
    EXPECT_EQ(View.Messages, std::vector<std::string>{TaskMessages::AppliedToNewContents});
    EXPECT_EQ(Texts(DatabaseRecords()), (std::vector<std::string>{"a", "theirs", "imported"}));
    EXPECT_EQ(LiveTexts(TaskSlots), (std::vector<std::string>{"a", "theirs", "imported"}));

    // All three deleted, the version that delete kept is restored over a file that gained "later" outside.
    Open("P");
    View.Action = 4;
    View.Tick({0, 1, 2});
    Store.cmdDeleteClick();
    ASSERT_TRUE(DatabaseRecords().empty());
    std::vector<TVersionInfo> versions = TVersionStore(Db()).List();
    const auto kept =
        std::find_if(versions.begin(), versions.end(), [](const TVersionInfo& v) { return v.TaskCount == 3; });
    ASSERT_NE(kept, versions.end());
    MoveInFromOutside({Task("P", "later")});
    View.Messages.clear();
    Store.RestoreVersion(kept->Name());
    EXPECT_EQ(View.Messages,
              (std::vector<std::string>{TaskMessages::AppliedToNewContents,
                                        TaskMessages::Restored(kept->Stamp.DateText(), kept->Stamp.TimeText(), 4)}));
    std::vector<std::string> restored = Texts(DatabaseRecords());
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(restored, (std::vector<std::string>{"a", "imported", "later", "theirs"}));
    EXPECT_EQ(View.Captions().size(), 4u);
}

TEST_F(OutsideChangeTest, ALoadNeverMixesAFileWithTheOneMovedInWhileItRead) {
    // The file is replaced after its check and before its work file is extracted: the load must list the
    // new file whole, never the old registry over the new bytes.
    std::vector<TTaskRecord> newer;
    for (int i = 0; i < 40; ++i) newer.push_back(Task("P", "newer task " + std::to_string(i) + std::string(50, 'n')));
    WriteDatabase(newer);
    fs::rename(Db(), Folder.File("newer.dat"));
    WriteDatabase({Task("P", "old")});

    Copy reader(Db());
    bool swapped = false;
    reader.Archive.OnArchiveOpened = [&](TZLBArchive&) {
        if (swapped) return;
        swapped = true;
        fs::rename(Folder.File("newer.dat"), Db());
    };
    const TLoadResult result = reader.Database.Load(reader.Slots);
    ASSERT_TRUE(swapped);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(LiveTexts(reader.Slots), Texts(newer));
    // What it read is what the next save compares against.
    reader.Put(Task("P", "after"));
    EXPECT_EQ(reader.Database.Save(reader.Slots).Kind, TSaveKind::Saved);
    EXPECT_EQ(DatabaseRecords().size(), newer.size() + 1);
}

TEST_F(OutsideChangeTest, AWriterHoldingTheLockShutsOutLoadAndSaveAndTheWorkFile) {
    WriteDatabase({Task("P", "old")});
    Copy mine(Db());
    mine.Database.LockTimeoutMs = 50;
    ASSERT_TRUE(mine.Database.Load(mine.Slots).Ok());
    mine.Put(Task("P", "mine"));

    DatabaseLock other(DatabaseLock::LockPathFor(Db()));
    ASSERT_EQ(other.TryLock(LockRange::Operation), LockOutcome::Taken);
    // The other writer's work file, in use while it holds the lock.
    Folder.Write("Ordelin.dat.unp", "theirs");
    const std::string before = FileBytes(Db());
    EXPECT_EQ(mine.Database.Save(mine.Slots).Kind, TSaveKind::Busy);
    EXPECT_EQ(FileBytes(Db()), before);
    EXPECT_EQ(Folder.Read("Ordelin.dat.unp"), "theirs");
    EXPECT_EQ(mine.Database.Load(mine.Slots).Kind, TLoadKind::Busy);
    EXPECT_FALSE(mine.Database.Loaded());
    EXPECT_EQ(Folder.Read("Ordelin.dat.unp"), "theirs");

    // Let go, it goes through; and the window hears it in Russian while it is held.
    other.Unlock(LockRange::Operation);
    fs::remove(WorkFile());
    ASSERT_TRUE(mine.Database.Load(mine.Slots).Ok());
    mine.Put(Task("P", "mine"));
    EXPECT_EQ(mine.Database.Save(mine.Slots).Kind, TSaveKind::Saved);
    EXPECT_EQ(Texts(DatabaseRecords()), (std::vector<std::string>{"old", "mine"}));
}

TEST_F(OutsideChangeTest, TheWindowIsToldWhenTheDatabaseIsBusy) {
    WriteDatabase({Task("P", "old")});
    Store.LockTimeoutMs = 50;
    Open("P");
    DatabaseLock other(DatabaseLock::LockPathFor(Db()));
    ASSERT_EQ(other.TryLock(LockRange::Operation), LockOutcome::Taken);
    const std::string before = FileBytes(Db());

    View.To = "P";
    View.Text = "mine";
    Store.cmdAddClick();
    EXPECT_EQ(View.Messages, std::vector<std::string>{TaskMessages::DatabaseBusy});
    EXPECT_EQ(LiveTexts(TaskSlots), std::vector<std::string>{"old"});
    EXPECT_EQ(FileBytes(Db()), before);

    View.Messages.clear();
    Store.cmdConnectClick();
    EXPECT_EQ(View.Messages, std::vector<std::string>{TaskMessages::DatabaseBusyNotLoaded});
    EXPECT_FALSE(Store.Loaded());

    other.Unlock(LockRange::Operation);
    Open("P");
    Store.cmdAddClick();
    EXPECT_EQ(Texts(DatabaseRecords()), (std::vector<std::string>{"old", "mine"}));
}

}  // namespace
