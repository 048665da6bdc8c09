// What a database file may hold besides the tasks the table has room for: other members, in any order,
// no work file at all, and more than 1000 records. The load takes only its work file, the save replaces
// only that member, and nothing the user had is lost without being told where it went.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <utility>

#include "tests/support/StoreFixture.h"
#include "platform/FaultInjection.h"
#include "taskstore/TTaskDatabase.h"

using ordelin::platform::FaultOp;
using ordelin::platform::FaultScope;
using testsupport::FilesStartingWith;
using testsupport::SnapshotTree;
using testsupport::TreeSnapshot;
namespace fs = std::filesystem;

namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

class DatabaseMembersTest : public StoreFixture {
protected:
    // An archive at the database's path holding these members, in this order.
    void WriteArchive(const Members& members) {
        fs::remove(Db());
        TZLBArchive archive;
        archive.CreateArchive(Db());
        archive.SetCompressionLevel(fcMaximum);
        for (const auto& [name, bytes] : members) {
            fs::remove_all(Outside.File("stage"));
            fs::create_directories(Outside.File("stage"));
            Outside.Write("stage/" + name, bytes);
            archive.AddFile(Outside.File("stage/" + name));
        }
        archive.CloseArchive();
    }
    // The members of the database as they stand, read apart from the store and outside its folder.
    Members ReadMembers() {
        Members out;
        TZLBArchive archive;
        archive.OpenArchive(Db());
        for (int i = 0; i < archive.GetFileCount(); ++i) {
            TZLBFileEntry entry;
            archive.GetFileEntry(i, entry);
            archive.ExtractFile(i, Outside.File("probe"));
            out.emplace_back(std::string(entry.FileName.View()), Outside.Read("probe"));
        }
        return out;
    }
    // The files of the database's folder other than the database and its lock file.
    TreeSnapshot FolderBesideTheDatabase() const {
        TreeSnapshot tree = SnapshotTree(Folder.Path());
        tree.erase("Ordelin.dat");
        tree.erase("Ordelin.lock");  // the lock file, which holds no tasks
        return tree;
    }
    // Files of the folder whose name starts with prefix, by full path.
    std::vector<std::string> Named(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& [name, bytes] : FilesStartingWith(Folder.Path(), prefix)) out.push_back(Folder.File(name));
        return out;
    }

    testsupport::ScratchFolder Outside{"outside"};
};

// The other members are never written into the data folder, whatever their names, and the save puts the
// work file back in its own place among them.
TEST_F(DatabaseMembersTest, OnlyTheWorkFileIsReadAndReplacedWhereverItStands) {
    const std::string work = ImageOf({Task("P", "first"), Task("Q", "other program"), Task("P", "second")});
    const std::string help = "a help file that came inside the database";
    const std::string notes = "notes";
    struct Case {
        const char* Why;
        Members Layout;
    };
    const Case cases[] = {
        {"work file first", {{"Ordelin.dat.unp", work}, {"Ordelin.chm", help}, {"notes.txt", notes}}},
        {"work file between", {{"Ordelin.chm", help}, {"Ordelin.dat.unp", work}, {"notes.txt", notes}}},
        {"work file last", {{"Ordelin.chm", help}, {"notes.txt", notes}, {"Ordelin.dat.unp", work}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        Folder.Write("Ordelin.chm", "the user's own help file");
        WriteArchive(c.Layout);
        const TreeSnapshot before = FolderBesideTheDatabase();

        Open("P");
        ASSERT_TRUE(Store.Loaded());
        EXPECT_EQ(View.Captions(), (std::vector<std::string>{"01.03.2024: first", "01.03.2024: second"}));
        EXPECT_EQ(FolderBesideTheDatabase(), before) << "the load wrote into the folder";

        TaskSlots[1] = Task("Q", "changed");
        Store.SaveDatabase(Db());
        EXPECT_TRUE(View.Messages.empty()) << View.Messages.front();
        Members expected = c.Layout;
        for (auto& [name, bytes] : expected)
            if (name == "Ordelin.dat.unp")
                bytes = ImageOf({Task("P", "first"), Task("Q", "changed"), Task("P", "second")});
        EXPECT_EQ(ReadMembers(), expected);
        EXPECT_EQ(FolderBesideTheDatabase(), before) << "the save left something in the folder";
        View.Messages.clear();
    }
}

// An archive that opens but holds no work file, as the zeros a power cut leaves of an unsynced copy, is
// damaged: kept aside whole, a new database made, and the saves work again.
TEST_F(DatabaseMembersTest, ArchiveWithoutTheWorkFileIsSetAsideAndANewOneMade) {
    struct Case {
        const char* Why;
        std::function<std::string()> Bytes;
    };
    const Case cases[] = {
        {"an empty file", [] { return std::string(); }},
        {"one zero byte", [] { return std::string(1, '\0'); }},
        {"35 zero bytes", [] { return std::string(35, '\0'); }},
        {"36 zero bytes, an empty trailer", [] { return std::string(36, '\0'); }},
        {"only another member",
         [this] {
             WriteArchive({{"notes.txt", "not a task"}});
             return FileBytes(Db());
         }},
        {"the work file only inside a folder",
         [this] {
             TZLBArchive archive;
             fs::remove(Db());
             fs::create_directories(Outside.File("stage/sub"));
             Outside.Write("stage/sub/Ordelin.dat.unp", ImageOf({Task("P", "t")}));
             archive.SetSavePaths(true);
             archive.CreateArchive(Db());
             archive.AddFile(Outside.File("stage/sub/Ordelin.dat.unp"));
             archive.CloseArchive();
             return FileBytes(Db());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        for (const std::string& old : Named("Ordelin.dat.damaged-")) fs::remove(old);
        const std::string input = c.Bytes();
        Folder.Write("Ordelin.dat", input);
        View.Messages.clear();
        View.Name = "P";
        Store.LoadDatabase(Db());

        const std::vector<std::string> kept = Named("Ordelin.dat.damaged-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(FileBytes(kept[0]), input);
        EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::DamagedKept(kept[0])}));
        ASSERT_TRUE(Store.Loaded());
        const Members fresh = ReadMembers();
        ASSERT_EQ(fresh.size(), 1u);
        EXPECT_EQ(fresh[0].first, "Ordelin.dat.unp");
        EXPECT_EQ(fresh[0].second.size(), 368u) << "one empty record";

        View.Messages.clear();
        TaskSlots[0] = Task("P", "new");
        Store.SaveDatabase(Db());
        EXPECT_TRUE(View.Messages.empty()) << View.Messages.front();
        EXPECT_EQ(Describe(DatabaseRecords()), Describe(std::vector<TTaskRecord>{Task("P", "new")}));
    }
}

std::vector<TTaskRecord> Numbered(int count) {
    std::vector<TTaskRecord> records;
    for (int i = 0; i < count; ++i) records.push_back(Task("P", "t" + std::to_string(i)));
    return records;
}

// A table of 1000 slots cannot hold a longer file; the first save that would drop the rest keeps the
// whole file aside first and says where, once.
TEST_F(DatabaseMembersTest, RecordsPastTheTableAreKeptWholeBeforeTheFirstSaveDropsThem) {
    WriteDatabase(Numbered(1003));
    const std::string whole = FileBytes(Db());
    Open("P");
    ASSERT_EQ(View.Items.size(), 1000u);
    View.Tick({0});
    View.Action = 2;  // done
    Store.cmdDeleteClick();

    const std::vector<std::string> kept = Named("Ordelin.dat.full-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(FileBytes(kept[0]), whole);
    EXPECT_EQ(View.Messages,
              (std::vector<std::string>{TaskMessages::WholeFileKept(kept[0], 1000), TaskMessages::Marked}));
    std::vector<TTaskRecord> saved = Numbered(1000);
    saved[0].Status = tsDone;
    EXPECT_EQ(Describe(DatabaseRecords()), Describe(saved));
    EXPECT_EQ(FolderBesideTheDatabase().size(), 1u) << "only the kept copy stands beside the database";

    // The file now holds what the table holds: later saves keep nothing more.
    View.Messages.clear();
    View.Tick({1});
    Store.cmdDeleteClick();
    EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::Marked}));
    EXPECT_EQ(Named("Ordelin.dat.full-"), kept);
}

// The message counts what the save wrote: after a delete among the first 1000, 999.
TEST_F(DatabaseMembersTest, TheKeptWholeFileMessageCountsTheTasksWritten) {
    WriteDatabase(Numbered(1003));
    Open("P");
    View.Tick({0});
    View.Action = 4;  // delete
    Store.cmdDeleteClick();
    const std::vector<std::string> kept = Named("Ordelin.dat.full-");
    ASSERT_EQ(kept.size(), 1u);
    // The kept copy's name is the store's own (its separator differs on Windows): the count is the point.
    ASSERT_EQ(View.Messages.size(), 2u);
    EXPECT_EQ(View.Messages[1], TaskMessages::Deleted);
    const std::string told = View.Messages[0];
    EXPECT_EQ(told.rfind(TaskMessages::WholeFileKept("", 999).substr(0, told.find("\"")), 0), 0u) << told;
    EXPECT_NE(told.find("записано только 999."), std::string::npos) << told;
    EXPECT_NE(told.find(std::filesystem::path(kept[0]).filename().string() + "\""), std::string::npos) << told;
    EXPECT_EQ(DatabaseRecords().size(), 999u);
}

TEST_F(DatabaseMembersTest, ATableThatHoldsTheWholeFileKeepsNoCopy) {
    for (const int records : {1, 999, 1000}) {
        SCOPED_TRACE(records);
        WriteDatabase(Numbered(records));
        Open("P");
        View.Tick({0});
        View.Action = 2;
        Store.cmdDeleteClick();
        EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::Marked}));
        EXPECT_TRUE(Named("Ordelin.dat.full-").empty());
        View.Messages.clear();
    }
}

// A save that fails keeps the database whole; the copy is made once, whole or not at all, and the save
// that finally succeeds says where it is.
TEST_F(DatabaseMembersTest, WholeCopyIsMadeOnceAndNeverHalf) {
    struct Case {
        const char* Why;
        FaultOp Op;
        int Nth;
        bool CopyMade;
    };
    const Case cases[] = {
        {"the copy cannot be started", FaultOp::TempFile, 1, false},
        {"the copy cannot be written", FaultOp::Write, 2, false},
        {"the copy cannot be renamed into place", FaultOp::Rename, 1, false},
        {"the save fails after the copy", FaultOp::Rename, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        for (const std::string& old : Named("Ordelin.dat.full-")) fs::remove(old);
        WriteDatabase(Numbered(1002));
        const std::string whole = FileBytes(Db());
        auto slots = std::make_unique<TTaskSlots>();
        TTaskDatabase database(Db(), Archive);
        ASSERT_TRUE(database.Load(*slots).Ok());
        (*slots)[0] = Task("P", "changed");

        TSaveResult failed;
        {
            FaultScope fault(c.Nth, ENOSPC, static_cast<unsigned>(c.Op));
            failed = database.Save(*slots);
        }
        EXPECT_EQ(failed.Kind, TSaveKind::Failed);
        EXPECT_EQ(FileBytes(Db()), whole);
        const std::vector<std::string> afterFailure = Named("Ordelin.dat.full-");
        EXPECT_EQ(afterFailure.size(), c.CopyMade ? 1u : 0u);
        EXPECT_EQ(failed.KeptAs, c.CopyMade ? afterFailure.at(0) : "");
        TreeSnapshot beside = FolderBesideTheDatabase();
        beside.erase("Ordelin.dat.unp");  // a failed save leaves its work file, as ever
        EXPECT_EQ(beside.size(), afterFailure.size()) << "a partial copy stayed behind";

        const TSaveResult saved = database.Save(*slots);
        ASSERT_EQ(saved.Kind, TSaveKind::Saved);
        const std::vector<std::string> copies = Named("Ordelin.dat.full-");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(saved.KeptAs, copies[0]);
        EXPECT_EQ(FileBytes(copies[0]), whole);
        EXPECT_EQ(DatabaseRecords().size(), 1000u);
    }
}

}  // namespace
