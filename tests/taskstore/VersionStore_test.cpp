// Versions of the database: their names, the rule that keeps or removes them (with a clock the test
// turns), that a version is the replaced file itself, listing with task counts and damage, and restore,
// also over a damaged database and through a save that fails.
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <set>

#include "tests/support/StoreFixture.h"
#include "platform/FaultInjection.h"
#include "platform/LocalDate.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/VersionReader.h"
#include "taskstore/VersionRetention.h"
#include "taskstore/VersionStamp.h"
#include "tests/support/FaultKind.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/LocalMoment.h"

using ordelin::platform::FaultOp;
using ordelin::platform::FaultScope;
namespace fs = std::filesystem;

using testsupport::LocalMoment;

namespace {

// Leaves the stamp's other fields, such as Computer, at their defaults, and a sequence of 1 stands
// for the first version of its second, which carries no number in its name.
TVersionStamp Stamp(int year, int month, int day, int hour, int minute = 0, int second = 0, int sequence = 1) {
    TVersionStamp s;
    s.Year = year;
    s.Month = month;
    s.Day = day;
    s.Hour = hour;
    s.Minute = minute;
    s.Second = second;
    s.Sequence = sequence;
    return s;
}

// Parsing is checked in both directions: a text is accepted only if the stamp read from it writes
// the very same text, so each stamp has one spelling.
TEST(VersionStampTest, NamesReadBackAndAnythingElseIsNoVersion) {
    struct Row {
        const char* Name;
        bool IsVersion;
    };
    // The edges are chosen in pairs. Second 60 passes but hour 24 does not, and 29 February passes
    // in 2024 but not in 2023. A number starts at 2 without leading zeros: "-1" would be a second
    // spelling of the plain name.
    const Row rows[] = {{"20261216-101500", true},
                        {"20261216-101500-2", true},
                        {"20261216-235960", true},
                        {"20240229-000000", true},
                        {"20261216-101500-12", true},
                        {"20261216-101500-1", false},
                        {"20261216-101500-0", false},
                        {"20261216-101500-02", false},
                        {"20261216-101500-", false},
                        {"20230229-000000", false},
                        {"20261316-101500", false},
                        {"20261216-241500", false},
                        {"20261216101500", false},
                        {"2026121-101500", false},
                        {"20261216-1015", false},
                        {"20261216-101500x", false},
                        {"Ordelin", false},
                        {"", false},
                        {"20261216-101500-2-3", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto stamp = ParseVersionName(row.Name);
        ASSERT_EQ(stamp.has_value(), row.IsVersion);
        if (stamp) {
            EXPECT_EQ(stamp->Name(), row.Name);
        }
    }
    const TVersionStamp s = *ParseVersionName("20261216-091505-3");
    EXPECT_EQ(s.DateText(), "16.12.2026");
    EXPECT_EQ(s.TimeText(), "09:15:05");
    EXPECT_EQ(s.Sequence, 3);
    // Order: by the moment, then by the number of the second.
    EXPECT_LT(Stamp(2026, 12, 16, 9, 15, 5), Stamp(2026, 12, 16, 9, 15, 5, 2));
    EXPECT_LT(Stamp(2026, 12, 16, 9, 15, 5, 9), Stamp(2026, 12, 16, 9, 15, 6));
    // The sequence compares as a number. Compared as text, "-10" would come before "-2" and the
    // tenth version of a second would look older than the second one.
    EXPECT_LT(Stamp(2026, 12, 16, 9, 15, 5, 2), Stamp(2026, 12, 16, 9, 15, 5, 10));
    EXPECT_EQ(VersionStampAt(LocalMoment(2026, 12, 16, 10, 15, 0)).Name(), "20261216-101500");
}

// The rule is tested without files or a clock: VersionsToKeep takes stamps sorted newest first and
// today's day count, and answers with one flag per stamp in the same order.
TEST(VersionRetentionTest, KeepsTheTwentyNewestAndTheLastOfEachDayForThirtyDays) {
    const int today = Stamp(2026, 12, 16, 0).DayCount();
    struct Row {
        const char* Name;
        std::vector<TVersionStamp> NewestFirst;
        std::set<std::size_t> Kept;  // indices into NewestFirst
    };
    std::vector<Row> rows;
    {
        // 25 saves today: only the 20 newest; the day's last one is among them.
        Row row{"25 saves in one day", {}, {}};
        // Minutes run from 23:59 down to 23:35. Indices 0 to 19 end at 23:40; the five older ones
        // go, because the last save of their day is index 0, already kept.
        for (int i = 0; i < 25; ++i) row.NewestFirst.push_back(Stamp(2026, 12, 16, 23, 59 - i));
        for (std::size_t i = 0; i < 20; ++i) row.Kept.insert(i);
        rows.push_back(row);
    }
    {
        // One save a day for 40 days: 20 by number, and the days up to 29 days back by date.
        Row row{"one save a day for 40 days", {}, {}};
        // Here the index equals the days back: 0 to 19 stay by number, 20 to 29 by date as the
        // only save of their day, and 30 to 39 go.
        for (int back = 0; back < 40; ++back) {
            const auto civil = *ordelin::platform::CivilFromDayCount(today - back);
            row.NewestFirst.push_back(Stamp(civil.Year, civil.Month, civil.Day, 12));
        }
        for (std::size_t i = 0; i < 30; ++i) row.Kept.insert(i);
        rows.push_back(row);
    }
    {
        // Three saves a day for 12 days: the 20 newest, then only each older day's last one.
        Row row{"three saves a day for 12 days", {}, {}};
        for (int back = 0; back < 12; ++back) {
            const auto civil = *ordelin::platform::CivilFromDayCount(today - back);
            for (int hour : {18, 12, 6}) row.NewestFirst.push_back(Stamp(civil.Year, civil.Month, civil.Day, hour));
        }
        // With three stamps a day the index is 3 * back plus 0, 1 or 2. Index 19 is 12:00 six days
        // back; index 20, 06:00 of that day, goes because the day's last save is index 18.
        for (std::size_t i = 0; i < 20; ++i) row.Kept.insert(i);
        for (std::size_t i = 21; i < 36; i += 3) row.Kept.insert(i);  // 18:00 of days 7 to 11 back
        rows.push_back(row);
    }
    {
        // Old saves only: the 20 newest stay whatever their age, the rest go.
        Row row{"22 saves of last year", {}, {}};
        // The days run from 30 June down to 9 June 2025. All are too old for the daily rule, so
        // only the count matters and the saves of 10 and 9 June, indices 20 and 21, go.
        for (int i = 0; i < 22; ++i) row.NewestFirst.push_back(Stamp(2025, 6, 30 - i, 10));
        for (std::size_t i = 0; i < 20; ++i) row.Kept.insert(i);
        rows.push_back(row);
    }
    {
        // Beyond the 20: the day 29 back is still kept, the day 30 back is not.
        Row row{"the edge of the 30 days", {}, {}};
        // Twenty saves of today use up the places by number, so the two older stamps after them
        // can stay only by the daily rule.
        for (int i = 0; i < 20; ++i) row.NewestFirst.push_back(Stamp(2026, 12, 16, 23, 59 - i));
        // Counting back from 16 December, 29 days is 17 November and 30 days is 16 November. Today
        // counts as one of the thirty days, so index 20 stays and index 21 goes.
        for (int back : {29, 30}) {
            const auto civil = *ordelin::platform::CivilFromDayCount(today - back);
            row.NewestFirst.push_back(Stamp(civil.Year, civil.Month, civil.Day, 9));
        }
        for (std::size_t i = 0; i < 21; ++i) row.Kept.insert(i);
        rows.push_back(row);
    }
    // An empty list must give an empty answer, which the size check below covers.
    rows.push_back({"no versions", {}, {}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::vector<bool> keep = VersionsToKeep(row.NewestFirst, today);
        // The sizes must agree before the flags are turned into indices, or a missing flag would
        // pass for a version that is removed.
        ASSERT_EQ(keep.size(), row.NewestFirst.size());
        std::set<std::size_t> kept;
        for (std::size_t i = 0; i < keep.size(); ++i)
            if (keep[i]) kept.insert(i);
        EXPECT_EQ(kept, row.Kept);
    }
}

// Joins a database and its version store through one clock that the test sets. WriteDatabase puts
// the first file in place without a version; after that each SaveAt replaces a file and so adds
// one version before the rule prunes.
class VersionStoreTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        Database = std::make_unique<TTaskDatabase>(Db(), Archive);
        // The lambda reads the member whenever the store asks for the time, so setting Clock later
        // moves the store's time without building it again.
        Versions = std::make_unique<TVersionStore>(Db(), [this] { return Clock; });
        // Names as a computer without an id writes them, as older versions of the program did: the rule,
        // the order and the restore are the same for them (VersionComputers_test has the ids).
        Versions->SetComputer("");
        // From here on a save through Database also keeps the file it replaces; the tests never
        // call Keep themselves.
        Versions->Attach(*Database);
    }

    // Loads, sets the table to these tasks and saves, at this moment.
    void SaveAt(std::time_t moment, const std::vector<TTaskRecord>& tasks) {
        // The clock is set before the save because the version made during the save takes its name
        // from it.
        Clock = moment;
        // A failed ASSERT leaves only this helper, not the test that called it, so the test runs
        // on and later checks may fail as a consequence.
        ASSERT_TRUE(Database->Load(Slots).Ok());
        Slots.EmptyAll();
        for (std::size_t i = 0; i < tasks.size(); ++i) Slots[static_cast<int>(i)] = tasks[i];
        ASSERT_EQ(Database->Save(Slots).Kind, TSaveKind::Saved);
    }

    // Gives the names in the store's own order, newest first, which the tests rely on when they
    // look at the front, the back or an index. Tests that check task counts or damage call List
    // without the false.
    std::vector<std::string> VersionNames() const {
        std::vector<std::string> names;
        for (const TVersionInfo& v : Versions->List(false)) names.push_back(v.Name());
        return names;
    }

    // Follows slot order and passes over slots that are not live, so the result compares directly
    // with the list of tasks that was saved.
    std::vector<std::string> Texts(const TTaskSlots& slots) const {
        std::vector<std::string> texts;
        for (const TTaskRecord& r : slots)
            if (IsLiveSlot(r)) texts.push_back(TextOf(r));
        return texts;
    }

    std::time_t Clock = 0;
    TTaskSlots Slots;
    std::unique_ptr<TTaskDatabase> Database;
    std::unique_ptr<TVersionStore> Versions;
};

TEST_F(VersionStoreTest, EverySaveKeepsTheReplacedFileByteForByteUnderTheSavesTime) {
    EXPECT_EQ(TVersionStore::FolderFor(Db()), Folder.File("Ordelin.versions"));
    WriteDatabase({Task("P", "one")});
    const std::string first = FileBytes(Db());
    // This save replaces the file holding only "one", so the version named 10:15:00 has the
    // content from before that moment, not what was saved then.
    SaveAt(LocalMoment(2026, 12, 16, 10, 15, 0), {Task("P", "one"), Task("P", "two")});
    const std::string second = FileBytes(Db());
    // The name for this second is taken, so the version gets the number 2 and holds the two tasks
    // of the save before.
    SaveAt(LocalMoment(2026, 12, 16, 10, 15, 0), {Task("P", "three")});  // the same second
    SaveAt(LocalMoment(2026, 12, 16, 11, 0, 1), {Task("P", "four")});

    // Newest first also holds within one second: the numbered version comes before the plain one.
    EXPECT_EQ(VersionNames(), (std::vector<std::string>{"20261216-110001", "20261216-101500-2", "20261216-101500"}));
    EXPECT_EQ(FileBytes(Folder.File("Ordelin.versions/20261216-101500.dat")), first);
    EXPECT_EQ(FileBytes(Folder.File("Ordelin.versions/20261216-101500-2.dat")), second);

    const std::vector<TVersionInfo> listed = Versions->List();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].TaskCount, 1);  // "three"
    EXPECT_EQ(listed[1].TaskCount, 2);
    EXPECT_EQ(listed[2].TaskCount, 1);
    for (const TVersionInfo& v : listed) EXPECT_FALSE(v.Damaged);
    // Nothing but versions in the folder: no scratch copy is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder.File("Ordelin.versions")), fs::directory_iterator()), 3);
}

// Pruning runs at every save, so a version removed on one day cannot return later. The test shows
// that 160 such steps end with the same set the rule would choose at the end.
TEST_F(VersionStoreTest, SavesOverWeeksKeepWhatTheRuleKeepsAndRemoveTheRest) {
    WriteDatabase({Task("P", "start")});
    // Four saves a day for 40 days, at 08, 12, 16 and 20 o'clock.
    for (int day = 0; day < 40; ++day)
        for (int hour : {8, 12, 16, 20})
            SaveAt(LocalMoment(2026, 11, 1, hour, 0, 0) + day * 86400, {Task("P", std::to_string(day * 100 + hour))});
    const std::vector<std::string> names = VersionNames();
    // The clock stands on 10 December, 20:00: the 20 newest are the last five days; then the last of each
    // day back to 11 November, 29 days back.
    ASSERT_EQ(names.size(), 20u + 25u);
    // A version is named by the save that replaced it: the newest holds what 16:00 wrote, kept at 20:00.
    EXPECT_EQ(names.front(), "20261210-200000");
    // Four versions a day make the twenty newest cover 10 back to 6 December, and the oldest of
    // them is that of 08:00 on the 6th.
    EXPECT_EQ(names[19], "20261206-080000");
    EXPECT_EQ(names[20], "20261205-200000");
    // From 5 December back to 11 November are 25 days, each with one version left.
    EXPECT_EQ(names.back(), "20261111-200000");
    // The name starts with eight date digits and a dash, so the time begins at position 9.
    for (std::size_t i = 20; i < names.size(); ++i) EXPECT_EQ(names[i].substr(9), "200000") << names[i];
}

// The next number must follow the highest one in use, not fill the first gap. Pruning frees the
// plain name and low numbers during the loop; a new version under one of them would sort as the
// oldest and be pruned next.
TEST_F(VersionStoreTest, ManySavesInOneSecondStayInTheOrderTheyWereMade) {
    WriteDatabase({Task("P", "start")});
    std::string lastReplaced;
    for (int i = 0; i < 25; ++i) {
        // Read before each save, so after the loop it holds the file that the last save replaced,
        // which version 25 must match.
        lastReplaced = FileBytes(Db());
        SaveAt(LocalMoment(2026, 12, 16, 10, 0, 0), {Task("P", std::to_string(i))});
    }
    const std::vector<std::string> names = VersionNames();
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "20261216-100000-25");
    // Of the numbers 1 to 25 the twenty highest stay, so 6 is the oldest left.
    EXPECT_EQ(names.back(), "20261216-100000-6");
    EXPECT_EQ(FileBytes(Folder.File("Ordelin.versions/20261216-100000-25.dat")), lastReplaced);
}

TEST_F(VersionStoreTest, OtherFilesOfTheFolderAreLeftAlone) {
    WriteDatabase({Task("P", "start")});
    fs::create_directories(Folder.File("Ordelin.versions"));
    Folder.Write("Ordelin.versions/notes.txt", "mine");
    // The stem reads as a version far older than the others, so only the ending keeps this file
    // from being listed and pruned.
    Folder.Write("Ordelin.versions/19990101-000000.bak", "mine too");
    // More than twenty saves are needed here, since with fewer the rule would have nothing to
    // remove.
    for (int i = 0; i < 25; ++i) SaveAt(LocalMoment(2026, 12, 16, 10, 0, i), {Task("P", std::to_string(i))});
    EXPECT_EQ(Folder.Read("Ordelin.versions/notes.txt"), "mine");
    EXPECT_EQ(Folder.Read("Ordelin.versions/19990101-000000.bak"), "mine too");
    // The two foreign files are neither listed nor take one of the twenty places.
    EXPECT_EQ(VersionNames().size(), 20u);
}

TEST_F(VersionStoreTest, AVersionThatCannotBeKeptDoesNotStopTheSave) {
    WriteDatabase({Task("P", "start")});
    // With a plain file under the folder's name no version can be stored. SaveAt itself checks
    // that the save still reports Saved.
    Folder.Write("Ordelin.versions", "a file where the folder would go");
    SaveAt(LocalMoment(2026, 12, 16, 10, 0, 0), {Task("P", "saved")});
    EXPECT_EQ(Describe(DatabaseRecords()), Describe(std::vector<TTaskRecord>{Task("P", "saved")}));
    EXPECT_EQ(Folder.Read("Ordelin.versions"), "a file where the folder would go");
}

TEST_F(VersionStoreTest, DamagedVersionsAreListedAsDamagedAndNeverRestored) {
    WriteDatabase({Task("P", "one")});
    SaveAt(LocalMoment(2026, 12, 16, 10, 0, 0), {Task("P", "two")});
    SaveAt(LocalMoment(2026, 12, 16, 11, 0, 0), {Task("P", "three")});
    std::string bytes = FileBytes(Folder.File("Ordelin.versions/20261216-100000.dat"));
    // XOR with a value other than zero changes the byte for certain and keeps the file's length,
    // so the damage can be found only from the content.
    bytes[bytes.size() / 2] ^= 0x55;
    Folder.Write("Ordelin.versions/20261216-100000.dat", bytes);
    // The name is a proper version name, so the file must appear in the list, marked as damaged,
    // rather than be left out.
    Folder.Write("Ordelin.versions/20261216-120000.dat", "not an archive at all");

    const std::vector<TVersionInfo> listed = Versions->List();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_TRUE(listed[0].Damaged);  // 12:00
    EXPECT_FALSE(listed[1].Damaged);
    EXPECT_EQ(listed[1].TaskCount, 1);
    EXPECT_TRUE(listed[2].Damaged);  // 10:00

    const std::string before = FileBytes(Db());
    for (const char* name : {"20261216-100000", "20261216-120000"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Versions->Restore(name, *Database, Slots).Kind, TRestoreKind::Damaged);
        EXPECT_EQ(FileBytes(Db()), before);
    }
    // A well-formed name without a file gets its own answer, distinct from a version that exists
    // but is damaged.
    EXPECT_EQ(Versions->Restore("20261216-130000", *Database, Slots).Kind, TRestoreKind::NotFound);
    EXPECT_EQ(FileBytes(Db()), before);
}

TEST_F(VersionStoreTest, RestoreKeepsTheCurrentDatabaseFirstAndCanItselfBeRestoredAway) {
    WriteDatabase({Task("P", "one"), Task("Q", "two")});
    SaveAt(LocalMoment(2026, 12, 16, 10, 0, 0), {Task("P", "wrong")});
    const std::string wrong = FileBytes(Db());

    // The restore saves through the database and so keeps a version too. Moving the clock gives
    // that version the name 10:05:00; without it the name would be 10:00:00 with the number 2.
    Clock = LocalMoment(2026, 12, 16, 10, 5, 0);
    ASSERT_TRUE(Database->Load(Slots).Ok());
    const TRestoreResult restored = Versions->Restore("20261216-100000", *Database, Slots);
    ASSERT_TRUE(restored.Ok());
    EXPECT_EQ(restored.TaskCount, 2);
    // A restore changes both sides: the table in memory and, as checked next, the file on disk.
    EXPECT_EQ(Texts(Slots), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(Describe(DatabaseRecords()), Describe(std::vector<TTaskRecord>{Task("P", "one"), Task("Q", "two")}));
    // The database the restore replaced is the newest version now.
    EXPECT_EQ(FileBytes(Folder.File("Ordelin.versions/20261216-100500.dat")), wrong);

    // Undoing the restore is just another restore, of the version the first one made.
    ASSERT_TRUE(Database->Load(Slots).Ok());
    ASSERT_TRUE(Versions->Restore("20261216-100500", *Database, Slots).Ok());
    EXPECT_EQ(Texts(Slots), std::vector<std::string>{"wrong"});
}

TEST_F(VersionStoreTest, RestoreWorksOverADamagedDatabase) {
    WriteDatabase({Task("P", "one")});
    SaveAt(LocalMoment(2026, 12, 16, 10, 0, 0), {Task("P", "two")});
    // Overwrites the database that held "two", so the only sound copy left is the version with
    // "one".
    Folder.Write("Ordelin.dat", "garbage where the database was");
    Clock = LocalMoment(2026, 12, 16, 10, 1, 0);
    // The load sets the damaged file aside and makes an empty database; the restore fills it.
    const TLoadResult load = Database->Load(Slots);
    ASSERT_EQ(load.Kind, TLoadKind::DamagedReplaced);
    ASSERT_TRUE(Versions->Restore("20261216-100000", *Database, Slots).Ok());
    EXPECT_EQ(Describe(DatabaseRecords()), Describe(std::vector<TTaskRecord>{Task("P", "one")}));
    // The restore must leave the damaged file that the load set aside as it was.
    EXPECT_EQ(FileBytes(load.KeptAs), "garbage where the database was");
}

TEST_F(VersionStoreTest, ARestoreThatFailsAnywhereLeavesTheDatabaseAndTheTableAsTheyWere) {
    const testsupport::FaultKind kinds[] = {{"rename", FaultOp::Rename, EIO},
                                            {"write", FaultOp::Write, ENOSPC},
                                            {"temporary file", FaultOp::TempFile, EACCES},
                                            {"flush", FaultOp::Flush, EIO}};
    for (const testsupport::FaultKind& kind : kinds) {
        int notSaved = 0;
        // Round n makes the n-th operation of this kind fail. The rounds go on until a restore
        // finishes without reaching its n-th operation, so every such step of the restore has
        // failed once.
        for (std::uint64_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(kind.Name) + " #" + std::to_string(n));
            // Each round starts from the same state, as the round before may have restored the
            // database or added a version.
            fs::remove_all(Folder.File("Ordelin.versions"));
            WriteDatabase({Task("P", "one")});
            SaveAt(LocalMoment(2026, 12, 16, 10, 0, 0), {Task("P", "two")});
            ASSERT_TRUE(Database->Load(Slots).Ok());
            const std::string before = FileBytes(Db());
            TRestoreResult result;
            bool fired = false;
            {
                // The scope covers the restore alone, so the preparation above and the checks
                // below do their own file work undisturbed.
                FaultScope fault(n, kind.Error, static_cast<unsigned>(kind.Op));
                result = Versions->Restore("20261216-100000", *Database, Slots);
                // Asked while the scope is still open, because the answer belongs to the fault set
                // up there.
                fired = ordelin::platform::FaultInjection::Fired();
            }
            // Success is possible even when the fault fired, for example if only the keeping of a
            // version failed, which does not stop a save. The restored tasks must then be complete
            // in the file and the table.
            if (result.Ok()) {
                EXPECT_EQ(Describe(DatabaseRecords()), Describe(std::vector<TTaskRecord>{Task("P", "one")}));
                EXPECT_EQ(Texts(Slots), std::vector<std::string>{"one"});
            } else {
                // Refused before the save (the version could not be read) or the save failed: nothing changed.
                EXPECT_TRUE(result.Kind != TRestoreKind::Unreadable || result.Error);
                // The version is there in every round, so a failed operation must not be reported
                // as a missing version.
                EXPECT_NE(result.Kind, TRestoreKind::NotFound);
                notSaved += result.Kind == TRestoreKind::NotSaved;
                EXPECT_EQ(FileBytes(Db()), before);
                EXPECT_EQ(Texts(Slots), std::vector<std::string>{"two"});
            }
            // Leaves only after the checks, so the last round, which ran without a failure, is
            // checked as well.
            if (!fired) break;
        }
        // Shows that the rounds reached the save itself. Without this the test could pass with
        // failures that only hit the reading of the version.
        if (kind.Op == FaultOp::Rename || kind.Op == FaultOp::Write) {
            EXPECT_GT(notSaved, 0) << kind.Name;
        }
    }
}

TEST_F(VersionStoreTest, TheLoadNeverReadsOrExtractsAVersion) {
    WriteDatabase({Task("P", "one")});
    SaveAt(LocalMoment(2026, 12, 16, 10, 0, 0), {Task("P", "two")});
    // Taken before the load, so that any file the load adds, changes or removes among the versions
    // shows in the comparison.
    const testsupport::TreeSnapshot versions = testsupport::SnapshotTree(Folder.File("Ordelin.versions"));
    // Even with the database gone, a load makes a new one rather than take a version.
    fs::remove(Db());
    ASSERT_EQ(Database->Load(Slots).Kind, TLoadKind::Created);
    // The folder still holds a version with the task "one", so an empty table shows that nothing
    // was taken from it.
    EXPECT_TRUE(Texts(Slots).empty());
    EXPECT_EQ(testsupport::SnapshotTree(Folder.File("Ordelin.versions")), versions);
    EXPECT_FALSE(fs::exists(Folder.File("Ordelin.versions/Ordelin.dat.unp")));
}

}  // namespace
