// Versions in a folder that two computers share through a sync client: names carry the computer that made
// them, so two computers never write two files under one name; each computer prunes only its own (and those
// named before names carried a computer), the rule holding for each; a database with more members than its
// work file still gives sound versions.
#include <ctime>
#include <filesystem>
#include <map>

#include "tests/support/StoreFixture.h"
#include "platform/ComputerId.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/VersionReader.h"
#include "taskstore/VersionStamp.h"
#include "tests/support/LocalMoment.h"

namespace fs = std::filesystem;

using testsupport::LocalMoment;

namespace {

TEST(VersionComputerNames, NamesCarryTheComputerAndReadBack) {
    struct Row {
        const char* Name;
        bool IsVersion;
        const char* Computer;
        int Sequence;
    };
    const Row rows[] = {
        {"20270102-093000_K7Q2XA", true, "K7Q2XA", 1},
        {"20270102-093000-3_K7Q2XA", true, "K7Q2XA", 3},
        {"20270102-093000", true, "", 1},  // as older versions named it
        {"20270102-093000_k7q2xa", false, "", 0},
        {"20270102-093000_K7Q2X", false, "", 0},
        {"20270102-093000_K7Q2X1", false, "", 0},
        {"20270102-093000_", false, "", 0},
        {"20270102-093000_K7Q2XA-2", false, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto stamp = ParseVersionName(row.Name);
        ASSERT_EQ(stamp.has_value(), row.IsVersion);
        if (!stamp) continue;
        EXPECT_EQ(stamp->Computer, row.Computer);
        EXPECT_EQ(stamp->Sequence, row.Sequence);
        EXPECT_EQ(stamp->Name(), row.Name);
    }
}

TEST(VersionComputerNames, AComputersIdIsShortStableAndShowsNothingOfItsSource) {
    const std::string id = ordelin::platform::ComputerId();
    EXPECT_TRUE(ordelin::platform::IsComputerId(id)) << id;
    EXPECT_EQ(ordelin::platform::ComputerId(), id);
    EXPECT_EQ(ordelin::platform::ComputerIdFrom("0123456789abcdef0123456789abcdef"),
              ordelin::platform::ComputerIdFrom("0123456789abcdef0123456789abcdef"));
    EXPECT_NE(ordelin::platform::ComputerIdFrom("0123456789abcdef0123456789abcdef"),
              ordelin::platform::ComputerIdFrom("0123456789abcdef0123456789abcdee"));
    EXPECT_EQ(ordelin::platform::ComputerIdFrom("anything").find("anything"), std::string::npos);
}

class VersionComputersTest : public StoreFixture {
protected:
    // A version kept by the computer of that id at that moment.
    std::string KeepAs(const std::string& computer, std::time_t moment) {
        TVersionStore store(Db(), [moment] { return moment; });
        store.SetComputer(computer);
        return store.Keep();
    }
    std::map<std::string, int> CountByComputer() {
        std::map<std::string, int> counts;
        for (const TVersionInfo& v : TVersionStore(Db()).List(false)) ++counts[v.Stamp.Computer];
        return counts;
    }
};

TEST_F(VersionComputersTest, TwoComputersNeverShareANameAndEachPrunesOnlyItsOwn) {
    WriteDatabase({Task("P", "a")});
    // Both computers save in the same second: two files, two names.
    const std::string a = KeepAs("AAAAAA", LocalMoment(2027, 1, 2, 9));
    const std::string b = KeepAs("BBBBBB", LocalMoment(2027, 1, 2, 9));
    EXPECT_NE(a, b);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));

    // Versions of older Ordelin, without a computer: this computer's own.
    fs::create_directories(Folder.File("Ordelin.versions"));
    for (int i = 0; i < 5; ++i)
        fs::copy_file(a, Folder.File("Ordelin.versions/20270101-10000" + std::to_string(i) + ".dat"));

    // Computer A saves thirty times more; B's versions are B's to prune, and stay.
    for (int i = 0; i < 30; ++i) KeepAs("AAAAAA", LocalMoment(2027, 1, 2, 10, i));
    std::map<std::string, int> counts = CountByComputer();
    EXPECT_EQ(counts["BBBBBB"], 1);
    // A's twenty most recent of today; the older unnamed ones of yesterday give way but the day's last.
    EXPECT_EQ(counts["AAAAAA"], 20);
    EXPECT_EQ(counts[""], 1);

    // B's own rule holds for B alone.
    for (int i = 0; i < 25; ++i) KeepAs("BBBBBB", LocalMoment(2027, 1, 2, 11, i));
    counts = CountByComputer();
    EXPECT_EQ(counts["BBBBBB"], 20);
    EXPECT_EQ(counts["AAAAAA"], 20);
}

TEST_F(VersionComputersTest, AnotherComputersVersionListsAndRestores) {
    WriteDatabase({Task("P", "from B")});
    const std::string kept = KeepAs("BBBBBB", LocalMoment(2027, 1, 2, 9));
    WriteDatabase({Task("P", "now")});
    TVersionStore store(Db());
    store.SetComputer("AAAAAA");
    const std::vector<TVersionInfo> listed = store.List();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_FALSE(listed[0].Damaged);
    EXPECT_EQ(listed[0].Name(), "20270102-090000_BBBBBB");
    TTaskDatabase database(Db(), Archive);
    TTaskSlots slots;
    ASSERT_TRUE(database.Load(slots).Ok());
    ASSERT_TRUE(store.Restore(listed[0].Name(), database, slots).Ok());
    EXPECT_EQ(TextOf(DatabaseRecords().at(0)), "from B");
}

TEST_F(VersionComputersTest, ADatabaseWithASecondMemberGivesSoundVersions) {
    // The work file, and beside it a note another tool put into the archive.
    fs::create_directories(Folder.File("stage"));
    Folder.Write("stage/Ordelin.dat.unp", ImageOf({Task("P", "one"), Task("Q", "two")}));
    Folder.Write("stage/note.txt", "a note");
    TZLBArchive archive;
    archive.CreateArchive(Db());
    archive.AddFile(Folder.File("stage/note.txt"));
    archive.AddFile(Folder.File("stage/Ordelin.dat.unp"));
    archive.CloseArchive();
    const std::string kept = KeepAs("AAAAAA", LocalMoment(2027, 1, 2, 9));
    TTaskSlots table;
    ASSERT_TRUE(ReadVersionTable(kept, table));
    EXPECT_EQ(LiveTaskCount(table), 2);
    EXPECT_EQ(TextOf(table[1]), "two");

    // Two candidates and none under the database's own name: neither is taken for the tasks.
    Folder.Write("stage/a.unp", ImageOf({Task("P", "a")}));
    Folder.Write("stage/b.unp", ImageOf({Task("P", "b")}));
    fs::remove(Db());
    archive.CreateArchive(Db());
    archive.AddFile(Folder.File("stage/a.unp"));
    archive.AddFile(Folder.File("stage/b.unp"));
    archive.CloseArchive();
    EXPECT_FALSE(ReadVersionTable(KeepAs("AAAAAA", LocalMoment(2027, 1, 2, 10)), table));
}

}  // namespace
