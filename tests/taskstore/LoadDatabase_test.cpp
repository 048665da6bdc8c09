// Loading the database into the slot table and the window, and saving it back.
#include <algorithm>
#include <cerrno>
#include <functional>

#include "tests/support/StoreFixture.h"
#include "platform/FaultInjection.h"

using ordelin::platform::FaultOp;
using ordelin::platform::FaultScope;
namespace fs = std::filesystem;

// Runs a store against a scratch folder and a fake window, and checks what a load puts into the
// slot table and the window, what a save writes back, and what either leaves alone when a file
// fails. Tests write a database, set the window's fields, load, then compare the window, the
// global table and the bytes on disk. A save is accepted only after a load that succeeded, so
// tests that expect one to go through load first. Messages pile up in the fake window and are
// cleared where an earlier one would blur the next check.
class LoadDatabaseTest : public StoreFixture {};

TEST_F(LoadDatabaseTest, FirstStartCreatesADatabaseOfOneEmptyRecordWithoutAWord) {
    View.Name = "Ordelin";
    // Stale entries are planted in the lists so that the empty result below proves the load
    // cleared them, not that they started out empty.
    View.NameItems = {"stale"};
    View.ToItems = {"stale"};
    View.Items = {{"old", 0, false}};
    Store.LoadDatabase(Db());

    EXPECT_TRUE(View.Messages.empty());
    const std::vector<TTaskRecord> records = DatabaseRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(IsFreeSlot(records[0]));
    EXPECT_FALSE(IsLiveSlot(records[0]));
    EXPECT_TRUE(View.NameItems.empty());
    EXPECT_TRUE(View.ToItems.empty());
    EXPECT_TRUE(View.Items.empty());
    EXPECT_EQ(View.Status, "Для программы \"Ordelin\" 0 заданий");
    EXPECT_EQ(View.Name, "Ordelin");
    EXPECT_EQ(View.Progress, 0);
    EXPECT_EQ(View.ColumnWidth, 475);
    EXPECT_FALSE(fs::exists(WorkFile()));
    EXPECT_TRUE(Store.Loaded());

    // The first save drops the empty record: it is not live.
    Store.SaveDatabase(Db());
    EXPECT_TRUE(View.Messages.empty());
    EXPECT_TRUE(DatabaseRecords().empty());
    EXPECT_FALSE(fs::exists(WorkFile()));
}

TEST_F(LoadDatabaseTest, ListsTheCurrentProgramAndFillsBothProgramListsInFirstRecordOrder) {
    // Names are compared exactly, so of the eight records only a1, a2 and a3 belong to "A"; "a"
    // and "A " are programs of their own, and the empty name gets no entry in the lists.
    WriteDatabase({Task("B", "b1"), Task("A", "a1", tsImportant, 45352), Task("", "orphan"), Task("A", "a2", 7, 45353),
                   Task("a", "lower"), Task("B", "b2"), Task("A ", "blank"), Task("A", "a3", tsDone, 45354)});
    View.Name = "A";
    Store.LoadDatabase(Db());

    EXPECT_EQ(View.NameItems, (std::vector<std::string>{"B", "A", "a", "A "}));
    EXPECT_EQ(View.ToItems, View.NameItems);
    ASSERT_EQ(View.Items.size(), 3u);
    EXPECT_EQ(View.Captions(), (std::vector<std::string>{"01.03.2024: a1", "02.03.2024: a2", "03.03.2024: a3"}));
    EXPECT_EQ(View.Items[0].ImageIndex, tsImportant);
    EXPECT_EQ(View.Items[1].ImageIndex, 7);  // a status outside the four codes is used as it is
    EXPECT_EQ(View.Items[2].ImageIndex, tsDone);
    for (const auto& item : View.Items) EXPECT_FALSE(item.Checked);
    EXPECT_EQ(View.Status, "Для программы \"A\" 3 заданий");
    // Eight records give one position each, 0 to 7, and the bar goes back to 0 at the end.
    EXPECT_EQ(View.ProgressHistory, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0}));
    // Slots follow the order of the file, not of the list: a2 is the second line but the fourth
    // record, so it sits in slot 3.
    EXPECT_EQ(Describe(TaskSlots[3]), Describe(Task("A", "a2", 7, 45353)));
    EXPECT_TRUE(IsFreeSlot(TaskSlots[8]) && !IsLiveSlot(TaskSlots[8]));
    EXPECT_TRUE(View.Messages.empty());
}

TEST_F(LoadDatabaseTest, EmptyNameFieldListsTheTasksWithoutAProgram) {
    WriteDatabase({Task("A", "a1"), Task("", "orphan")});
    // An empty field is a selection like another: it matches records whose program is empty, even
    // though such records add nothing to the program lists.
    View.Name = "";
    Store.LoadDatabase(Db());
    EXPECT_EQ(View.Captions(), (std::vector<std::string>{"01.03.2024: orphan"}));
    EXPECT_EQ(View.NameItems, (std::vector<std::string>{"A"}));
    EXPECT_EQ(View.Status, "Для программы \"\" 1 заданий");
}

TEST_F(LoadDatabaseTest, CyrillicNamesAndTextsComeBackAsTheyWereTyped) {
    WriteDatabase({Task("Бухгалтерия", "Сверить счета\r\nдо пятницы"), Task("Склад", "Инвентаризация")});
    View.Name = "Бухгалтерия";
    Store.LoadDatabase(Db());
    EXPECT_EQ(View.NameItems, (std::vector<std::string>{"Бухгалтерия", "Склад"}));
    EXPECT_EQ(View.Captions(), (std::vector<std::string>{"01.03.2024: Сверить счета\r\nдо пятницы"}));
}

TEST_F(LoadDatabaseTest, WholeRecordsAreReadAndAtMost1000) {
    struct Case {
        int Records;
        std::size_t ExtraBytes;
        int Loaded;
    };
    // A record takes 368 bytes. 1200 records and 367 more bytes make 441967, which is 1200 whole
    // records and a tail one byte short of another; the tail is dropped and the table's 1000 slots
    // end the read. The first row is an archive whose work file is empty: it loads as no tasks,
    // without a message.
    const Case cases[] = {{0, 0, 0}, {3, 100, 3}, {1000, 0, 1000}, {1001, 0, 1000}, {1200, 367, 1000}};
    for (const Case& c : cases) {
        std::vector<TTaskRecord> records;
        for (int i = 0; i < c.Records; ++i) records.push_back(Task("P", "t" + std::to_string(i)));
        WriteDatabaseBytes(ImageOf(records) + std::string(c.ExtraBytes, 'x'));
        // Without the reset, slots filled in the round before could be counted as live in this
        // one.
        TaskSlots.Reset();
        View.Name = "P";
        Store.LoadDatabase(Db());
        SCOPED_TRACE(c.Records);
        EXPECT_TRUE(View.Messages.empty());
        EXPECT_TRUE(Store.Loaded());
        EXPECT_EQ(static_cast<int>(View.Items.size()), c.Loaded);
        EXPECT_EQ(View.Status, "Для программы \"P\" " + std::to_string(c.Loaded) + " заданий");
        int live = 0;
        for (const TTaskRecord& slot : TaskSlots) live += IsLiveSlot(slot);
        EXPECT_EQ(live, c.Loaded);
    }
}

TEST_F(LoadDatabaseTest, SaveThenLoadPacksTheLiveSlotsInTheirOldOrder) {
    WriteDatabase({Task("P", "one")});
    Open("P");
    TaskSlots.Reset();
    TaskSlots[5] = Task("P", "five", tsDone, 45353);
    TaskSlots[6] = Task("P", "");       // a name and no text: neither written nor kept
    TaskSlots[40] = Task("", "forty");  // a text without a name: written again
    TaskSlots[999] = Task("Q", "last", 3, 45001);
    // Set to something other than zero, so that a save or load that copied the fields one by one
    // would show up in the byte comparisons.
    std::memset(TaskSlots[5].Alignment, 0xAB, 3);
    // Copied before the save because the load packs the table anew: slots 5, 40 and 999 come back
    // as 0, 1 and 2.
    const std::vector<TTaskRecord> live = {TaskSlots[5], TaskSlots[40], TaskSlots[999]};

    Store.SaveDatabase(Db());
    EXPECT_TRUE(View.Messages.empty());
    EXPECT_EQ(DatabaseBytes(), ImageOf(live));  // whole images, the insignificant bytes included
    EXPECT_FALSE(fs::exists(WorkFile()));

    Store.LoadDatabase(Db());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(&TaskSlots[i], &live[static_cast<std::size_t>(i)], 368), 0) << i;
    for (int i = 3; i < TTaskSlots::Count; ++i) {
        ASSERT_TRUE(IsFreeSlot(TaskSlots[i]) && !IsLiveSlot(TaskSlots[i])) << i;
        ASSERT_EQ(TaskSlots[i].Status, tsActive) << i;
    }
    // All three records are in the table, but "forty" has no program and "last" belongs to Q, so P
    // lists one line.
    EXPECT_EQ(View.Captions(), (std::vector<std::string>{"02.03.2024: five"}));
}

TEST_F(LoadDatabaseTest, AddProgramNameSkipsEmptyAndListedNames) {
    const char* names[] = {"A", "", "B", "A", "a", "B", "Б"};
    for (const char* name : names) Store.AddProgramName(name);
    EXPECT_EQ(View.NameItems, (std::vector<std::string>{"A", "B", "a", "Б"}));
    EXPECT_EQ(View.ToItems, View.NameItems);
}

TEST_F(LoadDatabaseTest, DatabasePathIsTheCurrentDirectoryAndOrdelinDat) {
    EXPECT_EQ(TTaskStore::DatabasePath(), fs::current_path().string() + "/Ordelin.dat");
    fs::create_directory("sub");
    fs::current_path("sub");
    EXPECT_EQ(TTaskStore::DatabasePath(), Folder.File("sub/Ordelin.dat"));
    // The root already ends in a slash, so joining folder, slash and name blindly would give
    // "//Ordelin.dat".
    fs::current_path("/");
    EXPECT_EQ(TTaskStore::DatabasePath(), "/Ordelin.dat");
}

// A failed read of the work file: its open is refused.
TEST_F(LoadDatabaseTest, UnreadableWorkFileIsReportedAndLeavesTheWindowAsFarAsItGot) {
    WriteDatabase({Task("P", "t")});
    View.Name = "P";
    View.NameItems = View.ToItems = {"old"};
    View.Items = {{"01.01.2024: old task", 0, false}};
    View.Status = "before";
    {
        // The first argument picks which open fails; here it is the one that reads the extracted
        // work file, so the archive itself is still read without trouble.
        FaultScope refused(WorkFileReadOpen(), EIO, static_cast<unsigned>(FaultOp::Open));
        Store.LoadDatabase(Db());
    }

    EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::CannotOpenDatabase}));
    // The load empties the program lists before it reads the work file, and replaces the task
    // lines and the status only afterwards, so a failure here leaves new and old side by side.
    EXPECT_TRUE(View.NameItems.empty());
    EXPECT_EQ(View.Captions(), (std::vector<std::string>{"01.01.2024: old task"}));
    EXPECT_EQ(View.Status, "before");
    EXPECT_EQ(View.Progress, 0);
    EXPECT_EQ(View.ColumnWidth, 475);
    EXPECT_FALSE(Store.Loaded());
}

TEST_F(LoadDatabaseTest, LeftoverWorkFileIsNeverReadAsTheDatabase) {
    // An archive without the work file as its member, an empty one or one under another name, holds no
    // database: it is kept aside as damaged, and the work file an earlier run left is not read for it.
    const std::string leftover = ImageOf({Task("P", "stale")});
    for (const bool emptyArchive : {true, false}) {
        SCOPED_TRACE(emptyArchive ? "empty archive" : "member under another name");
        // Drops the copy kept in the round before, so the search after the load can find only this
        // round's.
        for (const auto& entry : fs::directory_iterator(Folder.Path()))
            if (entry.path().filename().string().rfind("Ordelin.dat.damaged-", 0) == 0) fs::remove(entry.path());
        if (emptyArchive)
            Folder.Write("Ordelin.dat", "");
        else
            WriteDatabaseBytes(ImageOf({Task("P", "t")}), "other.txt");
        const std::string input = FileBytes(Db());
        Folder.Write("Ordelin.dat.unp", leftover);
        View.Messages.clear();
        View.Name = "P";
        Store.LoadDatabase(Db());
        std::string keptAs;
        for (const auto& entry : fs::directory_iterator(Folder.Path()))
            if (entry.path().filename().string().rfind("Ordelin.dat.damaged-", 0) == 0) keptAs = entry.path().string();
        ASSERT_FALSE(keptAs.empty());
        EXPECT_EQ(FileBytes(keptAs), input);
        EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::DamagedKept(keptAs)}));
        EXPECT_TRUE(View.Items.empty());
        EXPECT_TRUE(Store.Loaded());
        for (const TTaskRecord& slot : TaskSlots) EXPECT_NE(TextOf(slot), "stale");
        EXPECT_FALSE(fs::exists(WorkFile()));
    }
}

TEST_F(LoadDatabaseTest, SaveAfterAFailedLoadWritesNothingAndSaysSo) {
    WriteDatabase({Task("P", "keep me"), Task("Q", "and me")});
    const std::string before = FileBytes(Db());
    {
        FaultScope refused(WorkFileReadOpen(), EIO, static_cast<unsigned>(FaultOp::Open));
        Store.LoadDatabase(Db());
    }
    View.Messages.clear();
    // A live task in the table is what would replace both stored ones if the save went by the
    // table alone.
    TaskSlots[0] = Task("P", "would replace everything");

    Store.SaveDatabase(Db());
    EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::NotLoaded}));
    EXPECT_EQ(FileBytes(Db()), before);

    // A load that succeeds again lifts the guard.
    WriteDatabase({Task("P", "fresh")});
    Store.LoadDatabase(Db());
    ASSERT_TRUE(Store.Loaded());
    View.Messages.clear();
    Store.SaveDatabase(Db());
    EXPECT_TRUE(View.Messages.empty());
    EXPECT_EQ(Describe(DatabaseRecords()), Describe(std::vector<TTaskRecord>{Task("P", "fresh")}));
}

TEST_F(LoadDatabaseTest, SaveBeforeAnyLoadWritesNothing) {
    WriteDatabase({Task("P", "keep me")});
    const std::string before = FileBytes(Db());
    // The table was not filled from this file, so writing it out would lose the stored task.
    Store.SaveDatabase(Db());
    EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::NotLoaded}));
    EXPECT_EQ(FileBytes(Db()), before);
}

TEST_F(LoadDatabaseTest, DamagedDatabaseIsKeptBesideTheNewOne) {
    struct Case {
        const char* Why;
        std::function<std::string(const std::string&)> Damage;
    };
    const Case cases[] = {
        {"not an archive", [](const std::string&) { return std::string("not an archive at all"); }},
        {"one byte changed",
         [](const std::string& good) {
             std::string bad = good;
             // XOR with a nonzero mask changes the byte whatever it held; assigning a fixed value
             // could hit the one already there and damage nothing.
             bad[bad.size() / 2] ^= 0x40;
             return bad;
         }},
        {"cut short", [](const std::string& good) { return good.substr(0, good.size() - 10); }},
    };
    WriteDatabase({Task("P", "precious")});
    const std::string good = FileBytes(Db());
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        const std::string damaged = c.Damage(good);
        Folder.Write("Ordelin.dat", damaged);
        View.Messages.clear();
        View.Name = "P";
        Store.LoadDatabase(Db());

        ++round;
        std::vector<std::string> kept;
        for (const auto& entry : fs::directory_iterator(Folder.Path()))
            if (entry.path().filename().string().rfind("Ordelin.dat.damaged-", 0) == 0)
                kept.push_back(entry.path().string());
        ASSERT_EQ(static_cast<int>(kept.size()), round);  // earlier copies are never overwritten
        std::string keptAs;
        // Found by contents, because the end of the name is not known in advance; the three
        // damaged inputs differ, so just one copy matches.
        for (const std::string& k : kept)
            if (FileBytes(k) == damaged) keptAs = k;
        ASSERT_FALSE(keptAs.empty());
        EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::DamagedKept(keptAs)}));
        EXPECT_EQ(DatabaseRecords().size(), 1u);  // the new, empty database
        EXPECT_TRUE(View.Items.empty());
        EXPECT_TRUE(Store.Loaded());
    }
}

// Out of reach is not the same as damaged: a file that cannot be opened may be perfectly good, so
// it is neither renamed nor replaced, and Loaded stays false so that no save goes over it.
TEST_F(LoadDatabaseTest, DatabaseOutOfReachIsLeftAsItIsAndNothingLoads) {
    WriteDatabase({Task("P", "precious")});
    const std::string good = FileBytes(Db());
    {
        // Access denied when the archive opens the file.
        FaultScope fault(1, EACCES, static_cast<unsigned>(FaultOp::Open));
        Store.LoadDatabase(Db());
    }
    EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::Unreadable(Db())}));
    EXPECT_EQ(FileBytes(Db()), good);
    EXPECT_FALSE(Store.Loaded());
    // Nothing beside it but the lock file, which holds no data.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Ordelin.dat", "Ordelin.lock"}));

    // A folder in the database's place.
    fs::remove(Db());
    fs::create_directory(Db());
    View.Messages.clear();
    Store.LoadDatabase(Db());
    EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::FolderInPlace(Db())}));
    EXPECT_TRUE(fs::is_directory(Db()));
    EXPECT_FALSE(Store.Loaded());

    View.Messages.clear();
    Store.SaveDatabase(Db());
    EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::NotLoaded}));
    EXPECT_TRUE(fs::is_directory(Db()));
}

TEST_F(LoadDatabaseTest, FailedSaveSaysSoAndKeepsTheDatabase) {
    WriteDatabase({Task("P", "old")});
    Open("P");
    const std::string before = FileBytes(Db());
    TaskSlots[0] = Task("P", "new");
    struct Case {
        const char* Why;
        FaultOp Op;
        std::uint64_t Nth;
    };
    // Nth counts operations of the given kind within one save: the first write goes to the work
    // file, the second to the archive, so 2 lets the work file through and breaks the rewrite.
    const Case cases[] = {
        {"work file cannot be created", FaultOp::Open, 1},
        {"work file write fails", FaultOp::Write, 1},
        {"archive rewrite fails", FaultOp::Write, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        View.Messages.clear();
        {
            FaultScope fault(c.Nth, ENOSPC, static_cast<unsigned>(c.Op));
            Store.SaveDatabase(Db());
        }
        // Each round gets this message and not NotLoaded: a failed save leaves the store loaded,
        // so the user can try again without a reload.
        EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::CannotOpenFile}));
        EXPECT_EQ(FileBytes(Db()), before);
    }
    // A missing database is not recreated by the save.
    fs::remove(Db());
    View.Messages.clear();
    Store.SaveDatabase(Db());
    EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::CannotOpenFile}));
    EXPECT_FALSE(fs::exists(Db()));
}

TEST_F(LoadDatabaseTest, FailedRecreationEndsTheLoadAndKeepsTheWindow) {
    struct Case {
        const char* Why;
        int Error;
        bool Throws;                        // to the error box, with the file layer's own words
        std::vector<std::string> Messages;  // or said in a box of the store's own
    };
    const Case cases[] = {
        {"an input/output error", EIO, true, {}},
        {"a full disk", ENOSPC, false, {TaskMessages::DiskFullOnLoad(Db())}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        // With no database the load has to create one, and the first write of that creation is the
        // one that fails.
        fs::remove(Db());
        // A new fake, so that ColumnWidth starts from -1 and still shows it afterwards if the load
        // ended before setting the width.
        View = FakeTaskView();
        View.Name = "P";
        View.NameItems = View.ToItems = {"kept"};
        View.Status = "before";
        bool threw = false;
        {
            FaultScope fault(1, c.Error, static_cast<unsigned>(FaultOp::Write));
            try {
                Store.LoadDatabase(Db());
            } catch (const std::exception&) {
                threw = true;
            }
        }
        // A full disk is turned into a message by the store, while EIO leaves LoadDatabase as an
        // exception; the window must look the same either way.
        EXPECT_EQ(threw, c.Throws);
        EXPECT_EQ(View.NameItems, (std::vector<std::string>{"kept"}));
        EXPECT_EQ(View.Status, "before");
        EXPECT_EQ(View.ColumnWidth, -1);
        EXPECT_FALSE(Store.Loaded());
        EXPECT_EQ(View.Messages, c.Messages);
        // No half-made database may stay behind: an archive cut short would count as a damaged one
        // on the next load.
        EXPECT_FALSE(fs::exists(Db()));
    }
}
