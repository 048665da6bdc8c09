// The per-computer save log: each save says which file it replaced and which it wrote, so the file two
// computers' copies both came from is found among the kept versions; a cut or foreign line is passed over.
#include <ctime>
#include <filesystem>

#include "tests/support/StoreFixture.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TVersionLog.h"
#include "taskstore/TVersionStore.h"

namespace fs = std::filesystem;

namespace {

class VersionLogTest : public StoreFixture {
protected:
    // A save of these tasks by the computer of that id, at that second of the day.
    void SaveAs(const std::string& computer, int second, const std::vector<TTaskRecord>& tasks) {
        TTaskDatabase database(Db(), Archive);
        TVersionStore store(Db(), [second] { return std::time_t(1798000000) + second; });
        store.SetComputer(computer);
        store.Attach(database);
        TTaskSlots slots;
        ASSERT_TRUE(database.Load(slots).Ok());
        slots.EmptyAll();
        for (std::size_t i = 0; i < tasks.size(); ++i) slots[static_cast<int>(i)] = tasks[i];
        ASSERT_TRUE(database.Save(slots).Ok());
    }
    TSavedFileId IdNow() { return *TVersionLog::IdOf(Db()); }
    std::string Versions() const { return TVersionStore::FolderFor(Db()); }
};

TEST_F(VersionLogTest, EachSaveTellsWhichFileItReplacedAndWroteAndWhereTheReplacedOneIsKept) {
    WriteDatabase({Task("P", "base")});
    const TSavedFileId base = IdNow();
    SaveAs("AAAAAA", 1, {Task("P", "base"), Task("P", "on A")});
    const TSavedFileId first = IdNow();
    SaveAs("AAAAAA", 2, {Task("P", "base"), Task("P", "on A"), Task("P", "more")});
    const TSavedFileId second = IdNow();

    const std::vector<TSaveLogEntry> lines = TVersionLog(Versions(), "AAAAAA").Entries();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Replaced, base);
    EXPECT_EQ(lines[0].Written, first);
    EXPECT_EQ(lines[1].Replaced, first);
    EXPECT_EQ(lines[1].Written, second);
    EXPECT_EQ(lines[1].Computer, "AAAAAA");
    EXPECT_TRUE(fs::exists(Versions() + "/saves-AAAAAA.log"));

    // From the file on disk back to its base: the save that wrote it, the one before, the version kept.
    const TVersionLog log(Versions(), "BBBBBB");  // any computer reads every log
    const auto wrote = log.SaveThatWrote(second);
    ASSERT_TRUE(wrote.has_value());
    EXPECT_EQ(wrote->Replaced, first);
    const auto kept = log.VersionHolding(base);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*TVersionLog::IdOf(Versions() + "/" + *kept + ".dat"), base);
    EXPECT_EQ(FileBytes(Versions() + "/" + *kept + ".dat").size(), static_cast<std::size_t>(base.Size));

    // Another computer's saves go to its own log; lookups see both.
    SaveAs("BBBBBB", 3, {Task("Q", "on B")});
    EXPECT_EQ(TVersionLog(Versions(), "AAAAAA").Entries().size(), 2u);
    EXPECT_EQ(TVersionLog(Versions(), "BBBBBB").Entries().size(), 1u);
    EXPECT_EQ(log.AllEntries().size(), 3u);
    EXPECT_TRUE(log.VersionHolding(second).has_value());

    // A version pruned or deleted is no base any more.
    fs::remove(Versions() + "/" + *kept + ".dat");
    EXPECT_FALSE(log.VersionHolding(base).has_value());
    EXPECT_FALSE(log.VersionHolding(TSavedFileId{0x12345678u, 99}).has_value());
}

TEST_F(VersionLogTest, TheWindowsSavesAreLoggedToo) {
    WriteDatabase({Task("Old", "o")});
    const TSavedFileId before = IdNow();
    TVersionStore::TSaveHooks hooks = TVersionStore::KeepAndLog({}, "WWWWWW");
    Store.OnBeforeReplace = hooks.BeforeReplace;
    Store.OnAfterReplace = hooks.AfterReplace;
    Open("Old");
    View.To = "Old";
    View.Text = "новое";
    Store.cmdAddClick();
    const std::vector<TSaveLogEntry> lines = TVersionLog(Versions(), "WWWWWW").Entries();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Replaced, before);
    EXPECT_EQ(lines[0].Written, IdNow());
    EXPECT_TRUE(TVersionLog(Versions(), "WWWWWW").VersionHolding(before).has_value());
}

TEST_F(VersionLogTest, CutAndForeignLinesArePassedOver) {
    fs::create_directories(Versions());
    const std::string good = "0000000a 100 0000000b 200 20270102-090000_AAAAAA\n";
    struct Row {
        const char* Why;
        std::string Text;
        std::size_t Lines;
    };
    const Row rows[] = {
        {"a good line", good, 1},
        {"a line cut by a power cut", good + "0000000b 200 0000", 1},
        {"no version kept", "0000000a 100 0000000b 200 -\n", 1},
        {"words, not numbers", "hello world this is not\n" + good, 1},
        {"a short CRC", "000a 100 0000000b 200 -\n", 0},
        {"a negative size", "0000000a -5 0000000b 200 -\n", 0},
        {"an empty log", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        Folder.Write("Ordelin.versions/saves-AAAAAA.log", row.Text);
        EXPECT_EQ(TVersionLog(Versions(), "AAAAAA").Entries().size(), row.Lines);
    }
    // A file named like a log of no computer is nobody's log.
    Folder.Write("Ordelin.versions/saves-notanid.log", good);
    Folder.Write("Ordelin.versions/saves-AAAAAA.log", good);
    EXPECT_EQ(TVersionLog(Versions(), "AAAAAA").AllEntries().size(), 1u);
    const auto entry = TVersionLog(Versions(), "AAAAAA").Entries().at(0);
    EXPECT_EQ(entry.Replaced, (TSavedFileId{0xa, 100}));
    EXPECT_EQ(entry.Version, "20270102-090000_AAAAAA");

    // What Record writes reads back as it was.
    fs::remove(Versions() + "/saves-AAAAAA.log");
    TSaveLogEntry written{{0xdeadbeef, 12345}, {0x01020304, 678}, "", "AAAAAA"};
    TVersionLog(Versions(), "AAAAAA").Record(written);
    written.Version = "20270102-093000-2_AAAAAA";
    TVersionLog(Versions(), "AAAAAA").Record(written);
    const std::vector<TSaveLogEntry> back = TVersionLog(Versions(), "AAAAAA").Entries();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Version, "");
    EXPECT_EQ(back[1], written);
}

}  // namespace
