// Versions that stay whole and in their own place: a version of more than a table is counted and restored
// whole, dates ahead of the clock never crowd out today's versions, a small disk never makes a save fail
// because of a version, a versions folder that is not a writable folder of our own is never written or
// pruned (and the user is told once), and what killed saves left is removed by the lock holder.
#ifndef _WIN32  // links, modes and the administrator are POSIX's here
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <set>

#include "tests/support/StoreFixture.h"
#include "platform/FaultInjection.h"
#include "taskstore/LeftoverTempFiles.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/VersionRetention.h"
#include "taskstore/VersionStamp.h"
#include "tests/support/LocalMoment.h"

using ordelin::platform::FaultOp;
using ordelin::platform::FaultScope;
namespace fs = std::filesystem;

using testsupport::LocalMoment;

namespace {

class VersionSafetyTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        TVersionStore::ForgetNotices();
        Database = std::make_unique<TTaskDatabase>(Db(), Archive);
        Database->OnBeforeReplace = [this](const std::string& path) {
            TVersionStore store(path, [this] { return Clock; });
            if (FreeSpace) store.SetFreeSpace(FreeSpace);
            try {
                store.Keep();
            } catch (const std::exception&) {
                // As the window's hook: the save goes on.
            }
        };
        Versions = std::make_unique<TVersionStore>(Db(), [this] { return Clock; });
    }
    void TearDown() override {
        TVersionStore::ForgetNotices();
        StoreFixture::TearDown();
    }

    void SaveAt(std::time_t moment, const std::vector<TTaskRecord>& tasks) {
        Clock = moment;
        ASSERT_TRUE(Database->Load(Slots).Ok());
        Slots.EmptyAll();
        for (std::size_t i = 0; i < tasks.size(); ++i) Slots[static_cast<int>(i)] = tasks[i];
        ASSERT_EQ(Database->Save(Slots).Kind, TSaveKind::Saved);
    }

    std::set<std::string> FilesIn(const std::string& folder) const {
        std::set<std::string> names;
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    std::time_t Clock = 0;
    TVersionStore::TFreeSpace FreeSpace;
    TTaskSlots Slots;
    std::unique_ptr<TTaskDatabase> Database;
    std::unique_ptr<TVersionStore> Versions;
};

TEST_F(VersionSafetyTest, AVersionOfMoreThanATableIsCountedWholeAndKeptWholeBeforeItsRestore) {
    std::vector<TTaskRecord> many;
    for (int i = 0; i < 1200; ++i) many.push_back(Task("P", "t" + std::to_string(i)));
    WriteDatabase(many);
    SaveAt(LocalMoment(2026, 12, 16, 10), {Task("P", "after")});
    const std::vector<TVersionInfo> listed = Versions->List();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].TaskCount, 1200);
    EXPECT_EQ(listed[0].RecordsInFile, 1200);
    const std::string version = FileBytes(listed[0].Path);

    ASSERT_TRUE(Database->Load(Slots).Ok());
    const TRestoreResult restored = Versions->Restore(listed[0].Name(), *Database, Slots);
    ASSERT_TRUE(restored.Ok());
    ASSERT_FALSE(restored.KeptAs.empty());
    EXPECT_EQ(FileBytes(restored.KeptAs), version);
    EXPECT_EQ(fs::path(restored.KeptAs).parent_path(), fs::path(Db()).parent_path());
    EXPECT_EQ(DatabaseRecords().size(), 1000u);

    // A version that fits a table is restored as ever, with nothing kept beside it.
    SaveAt(LocalMoment(2026, 12, 16, 11), {Task("P", "small")});
    ASSERT_TRUE(Database->Load(Slots).Ok());
    const TRestoreResult small = Versions->Restore(Versions->List().front().Name(), *Database, Slots);
    EXPECT_TRUE(small.Ok());
    EXPECT_TRUE(small.KeptAs.empty());
}

TEST_F(VersionSafetyTest, TheWindowsRestoreOfMoreThanATableKeepsTheWholeVersionAndSaysSo) {
    std::vector<TTaskRecord> many;
    for (int i = 0; i < 1200; ++i) many.push_back(Task("P", "t" + std::to_string(i)));
    WriteDatabase(many);
    const std::string version = TVersionStore(Db()).Keep();
    ASSERT_FALSE(version.empty());
    WriteDatabase({Task("P", "now")});
    Store.LoadDatabase(Db());
    View.Messages.clear();
    const std::string name = fs::path(version).stem().string();
    Store.RestoreVersion(name);
    std::string keptAs;
    for (const std::string& file : FilesIn(Folder.Path()))
        if (file.rfind("Ordelin.dat.full-", 0) == 0) keptAs = Folder.File(file);
    ASSERT_FALSE(keptAs.empty());
    EXPECT_EQ(FileBytes(keptAs), FileBytes(version));
    ASSERT_FALSE(View.Messages.empty());
    EXPECT_EQ(View.Messages.front(), TaskMessages::VersionWholeKept(keptAs, 1200));
    EXPECT_EQ(DatabaseRecords().size(), 1000u);
}

TEST_F(VersionSafetyTest, VersionsDatedAheadOfTheClockNeverPushOutTodaysVersions) {
    WriteDatabase({Task("P", "start")});
    // A clock that was once half a year ahead left 25 versions behind.
    for (int i = 0; i < 25; ++i) SaveAt(LocalMoment(2027, 6, 1, 10, i), {Task("P", "ahead " + std::to_string(i))});
    for (int i = 0; i < 10; ++i) SaveAt(LocalMoment(2027, 1, 2, 9, i), {Task("P", "today " + std::to_string(i))});
    int today = 0;
    int ahead = 0;
    for (const TVersionInfo& v : Versions->List(false)) (v.Stamp.Year == 2027 && v.Stamp.Month == 1 ? today : ahead)++;
    EXPECT_EQ(today, 10);
    EXPECT_EQ(ahead, 20);  // what the rule kept while they were the present

    // The rule itself: versions ahead stay and take no place; the rest are kept as without them.
    TVersionStamp now = VersionStampAt(LocalMoment(2027, 1, 2, 12));
    std::vector<TVersionStamp> stamps;
    for (int i = 0; i < 3; ++i) stamps.push_back(VersionStampAt(LocalMoment(2027, 6, 1, 10, 3 - i)));
    for (int i = 0; i < 22; ++i) stamps.push_back(VersionStampAt(LocalMoment(2027, 1, 2, 11, 59 - i)));
    const std::vector<bool> keep = VersionsToKeepAt(stamps, now);
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        SCOPED_TRACE(stamps[i].Name());
        EXPECT_EQ(keep[i], i < 3 + 20);
    }
}

TEST_F(VersionSafetyTest, OnASmallDiskAVersionGivesWayAndTheSaveGoesThrough) {
    WriteDatabase({Task("P", "start")});
    // Twenty versions of today: the twenty-first save must first make room for its own.
    for (int i = 0; i < 20; ++i) SaveAt(LocalMoment(2027, 1, 2, 9, i), {Task("P", std::to_string(i))});
    ASSERT_TRUE(TVersionStore::TakeNotices().empty());
    int saves = 0;
    for (const char* why : {"too little room for the version", "the disk fills during its copy"}) {
        SCOPED_TRACE(why);
        const std::set<std::string> before = FilesIn(Folder.File("Ordelin.versions"));
        if (std::string(why).rfind("too", 0) == 0) {
            FreeSpace = [](const std::string&) { return std::int64_t(4096); };
            SaveAt(LocalMoment(2027, 1, 2, 11, saves++), {Task("P", why)});
        } else {
            FreeSpace = nullptr;
            Database->OnBeforeReplace = [this](const std::string& path) {
                TVersionStore store(path, [this] { return Clock; });
                // The first write of the version's copy finds the disk full.
                FaultScope full(1, ENOSPC, static_cast<unsigned>(FaultOp::Write));
                store.Keep();
            };
            SaveAt(LocalMoment(2027, 1, 2, 11, saves++), {Task("P", why)});
        }
        EXPECT_EQ(TextOf(DatabaseRecords().at(0)), why);
        std::set<std::string> expected = before;
        // A full disk found during the copy: the room the rule would have made anyway was made first.
        if (!FreeSpace) expected.erase(expected.begin());
        EXPECT_EQ(FilesIn(Folder.File("Ordelin.versions")), expected) << "a version or a partial copy was written";
    }
    // Told once for the run, in Russian, though it happened twice.
    EXPECT_EQ(TVersionStore::TakeNotices(),
              std::vector<std::string>{TaskMessages::VersionNotKeptDiskFull(Folder.File("Ordelin.versions"))});
}

TEST_F(VersionSafetyTest, AVersionsFolderThatIsNotAWritableFolderOfOurOwnIsNeverWrittenOrPruned) {
    const std::string folder = Folder.File("Ordelin.versions");
    struct Case {
        const char* Why;
        std::function<void()> Make;
        std::string Notice;
    };
    const Case cases[] = {
        {"a file in its place", [&] { Folder.Write("Ordelin.versions", "mine"); },
         TaskMessages::VersionsFolderNotOwn(folder)},
        {"a link to another folder",
         [&] {
             // Files there are named like versions: none of them may go.
             fs::create_directories(Folder.File("elsewhere"));
             for (int i = 0; i < 25; ++i)
                 Folder.Write(
                     "elsewhere/2026010" + std::to_string(1 + i % 9) + "-1000" + std::to_string(10 + i) + ".dat",
                     "the user's own");
             fs::create_directory_symlink(Folder.File("elsewhere"), folder);
         },
         TaskMessages::VersionsFolderNotOwn(folder)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        TVersionStore::ForgetNotices();
        WriteDatabase({Task("P", "start")});
        c.Make();
        const std::set<std::string> elsewhere = FilesIn(Folder.File("elsewhere"));
        SaveAt(LocalMoment(2027, 1, 2, 9), {Task("P", "one")});
        SaveAt(LocalMoment(2027, 1, 2, 10), {Task("P", "two")});
        EXPECT_EQ(TextOf(DatabaseRecords().at(0)), "two");
        EXPECT_EQ(FilesIn(Folder.File("elsewhere")), elsewhere);
        if (fs::is_regular_file(folder)) {
            EXPECT_EQ(FileBytes(folder), "mine");
        }
        EXPECT_TRUE(Versions->List(false).empty());
        EXPECT_EQ(TVersionStore::TakeNotices(), std::vector<std::string>{c.Notice});
        fs::remove_all(folder);
        fs::remove_all(Folder.File("elsewhere"));
    }
}

TEST_F(VersionSafetyTest, AVersionsFolderTheUserMayNotWriteGetsNoVersionAndTheUserIsToldOnce) {
    if (::geteuid() == 0) GTEST_SKIP() << "the administrator may write any folder";
    const std::string folder = Folder.File("Ordelin.versions");
    WriteDatabase({Task("P", "start")});
    fs::create_directories(folder);
    Folder.Write("Ordelin.versions/20260101-100000.dat", "another user's");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    SaveAt(LocalMoment(2027, 1, 2, 9), {Task("P", "one")});
    SaveAt(LocalMoment(2027, 1, 2, 10), {Task("P", "two")});
    EXPECT_EQ(TextOf(DatabaseRecords().at(0)), "two");
    EXPECT_EQ(FilesIn(folder), std::set<std::string>{"20260101-100000.dat"});
    EXPECT_EQ(TVersionStore::TakeNotices(), std::vector<std::string>{TaskMessages::VersionsFolderNotWritable(folder)});
    fs::permissions(folder, fs::perms::owner_all);
}

TEST_F(VersionSafetyTest, TheLockHolderRemovesWhatKilledSavesLeftAndOnlyThat) {
    WriteDatabase({Task("P", "start")});
    SaveAt(LocalMoment(2027, 1, 2, 9), {Task("P", "one")});
    const std::string image = FileBytes(Db());
    // The database is a link into another folder: its versions and a killed rewrite's "ZLB" file are there,
    // beside the file the link leads to.
    fs::create_directories(Folder.File("real"));
    fs::rename(Db(), Folder.File("real/Ordelin.dat"));
    fs::rename(Folder.File("Ordelin.versions"), Folder.File("real/Ordelin.versions"));
    fs::create_symlink(Folder.File("real/Ordelin.dat"), Db());
    Folder.Write("real/ZLBq1w2e3", image.substr(0, image.size() / 2));
    Folder.Write("real/ZLBnotour", "plain text, not ours");
    // What a save killed while it copied a version leaves: a whole database, or nothing yet.
    Folder.Write("real/Ordelin.versions/keepAb12Cd", image);
    Folder.Write("real/Ordelin.versions/keepZZ99zz", "");
    // Not ours: other content, another name.
    Folder.Write("real/Ordelin.versions/keepNotOur", "notes of the user");
    Folder.Write("real/Ordelin.versions/keep-notes.dat", image);

    ASSERT_TRUE(Database->Load(Slots).Ok());
    std::set<std::string> versions = FilesIn(Folder.File("real/Ordelin.versions"));
    versions.erase("saves-" + Versions->Computer() + ".log");
    EXPECT_EQ(versions, (std::set<std::string>{"20270102-090000_" + Versions->Computer() + ".dat", "keepNotOur",
                                               "keep-notes.dat"}));
    std::set<std::string> real = FilesIn(Folder.File("real"));
    real.erase("Ordelin.lock");
    real.erase("Ordelin.versions");
    EXPECT_EQ(real, (std::set<std::string>{"Ordelin.dat", "ZLBnotour"}));

    // A versions folder that is a link is never looked into.
    fs::remove_all(Folder.File("Ordelin.versions"));
    fs::create_directories(Folder.File("linked"));
    Folder.Write("linked/keepAb12Cd", image);
    fs::create_directory_symlink(Folder.File("linked"), Folder.File("Ordelin.versions"));
    RemoveSaveLeftovers(Db());
    EXPECT_EQ(FileBytes(Folder.File("linked/keepAb12Cd")), image);
}

}  // namespace

#endif
