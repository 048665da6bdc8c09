// One database reached by two paths: a link data/Ordelin.dat -> ../share/Ordelin.dat and the file itself.
// The lock, the work file and the versions belong to the real file, so both paths take turns through one
// lock, and the link's folder gets nothing but the link.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <filesystem>
#include <string>

#include "tests/support/StoreFixture.h"
#include "archive/TZLBArchive.h"
#include "platform/DatabaseLock.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TVersionStore.h"
#include "tests/support/ScratchFolderTest.h"

namespace fs = std::filesystem;
using ordelin::platform::DatabaseLock;
using ordelin::platform::LockOutcome;
using ordelin::platform::LockRange;

namespace {

// Builds a share folder and a data folder joined by a relative link, then drives TTaskDatabase
// objects opened by either path against the one file. The link points at nothing after SetUp, so a
// test has to make the real file, through MakeByName or Put, before it loads through the link.
// Outcomes are read from the load and save kinds and from what then lies in the two folders.
class DatabaseByTwoPaths : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        fs::create_directory(P("share"));
        fs::create_directory(P("data"));
        // A relative target is resolved from the link's own folder, data, not from the current
        // directory, so it leads to share/Ordelin.dat.
        fs::create_symlink("../share/Ordelin.dat", P("data/Ordelin.dat"));
    }
    std::string Linked() const { return P("data/Ordelin.dat"); }
    std::string Real() const { return P("share/Ordelin.dat"); }
    // A link to nothing is refused (a share not mounted): the database is first made by its own name.
    void MakeByName() const {
        TZLBArchive archive;
        TTaskDatabase direct(Real(), archive);
        TTaskSlots slots;
        ASSERT_EQ(direct.Load(slots).Kind, TLoadKind::Created);
    }
};

TEST_F(DatabaseByTwoPaths, LockWorkFileAndVersionsAreBesideTheRealFile) {
    TZLBArchive archive;
    TTaskDatabase linked(Linked(), archive);
    // Comparing fs::path values compares their spelling: the expected path keeps "data/..", the
    // link's text joined to its folder. The next check asks the file system instead, so there any
    // spelling of share will do.
    EXPECT_EQ(fs::path(linked.LockPath()), fs::path(P("data/../share/Ordelin.lock")));
    EXPECT_TRUE(fs::equivalent(fs::path(linked.WorkFile()).parent_path(), P("share")));

    linked.OnBeforeReplace = TVersionStore::KeepBeforeReplace();
    MakeByName();
    TTaskSlots slots;
    ASSERT_EQ(linked.Load(slots).Kind, TLoadKind::Loaded);
    slots[0] = Task("P", "one");
    ASSERT_TRUE(linked.Save(slots).Ok());
    slots[1] = Task("P", "two");
    // The second save fills another slot, so the table differs from the file again and there is
    // something to write.
    ASSERT_TRUE(linked.Save(slots).Ok());

    EXPECT_TRUE(fs::is_symlink(Linked()));
    EXPECT_TRUE(fs::is_regular_file(Real()));
    EXPECT_TRUE(fs::exists(P("share/Ordelin.lock")));
    EXPECT_FALSE(TVersionStore(Real()).List().empty());
    // The versions seen by either path are the same ones.
    EXPECT_EQ(TVersionStore(Linked()).List().size(), TVersionStore(Real()).List().size());
    // Comparing the whole listing catches a lock, work file or version folder left beside the
    // link, whatever its name.
    std::vector<std::string> inData;
    for (const auto& entry : fs::directory_iterator(P("data"))) inData.push_back(entry.path().filename().string());
    EXPECT_EQ(inData, std::vector<std::string>{"Ordelin.dat"});
}

TEST_F(DatabaseByTwoPaths, TheLockTakenByOnePathHoldsOffTheOther) {
    MakeByName();
    for (const bool byLink : {true, false}) {
        SCOPED_TRACE(byLink ? "held through the real name, loaded through the link"
                            : "held through the link, loaded through the real name");
        // The holder goes out of scope at the end of each round, which frees the lock for the
        // other direction.
        DatabaseLock holder(DatabaseLock::LockPathFor(byLink ? Real() : P("data/../share/Ordelin.dat")));
        ASSERT_EQ(holder.TryLock(LockRange::Operation), LockOutcome::Taken);
        TZLBArchive archive;
        TTaskDatabase other(byLink ? Linked() : Real(), archive);
        other.LockTimeoutMs = 50;
        TTaskSlots slots;
        EXPECT_EQ(other.Load(slots).Kind, TLoadKind::Busy);
    }
}

TEST_F(DatabaseByTwoPaths, ASaveThroughOnePathIsSeenAsAChangeByTheOther) {
    MakeByName();
    TZLBArchive a1, a2;
    TTaskDatabase linked(Linked(), a1), direct(Real(), a2);
    TTaskSlots s1, s2;
    ASSERT_TRUE(linked.Load(s1).Ok());
    ASSERT_TRUE(direct.Load(s2).Ok());
    s1[0] = Task("P", "by link");
    ASSERT_TRUE(linked.Save(s1).Ok());
    s2[0] = Task("P", "by name");
    // direct loaded before the save through the link, so its picture of the file is stale and its
    // own save is refused. The reload then finds "by link" in slot 0, which shows that "by name"
    // never reached the file.
    EXPECT_EQ(direct.Save(s2).Kind, TSaveKind::ChangedOutside);
    ASSERT_TRUE(direct.Load(s2).Ok());
    EXPECT_EQ(TextOf(s2[0]), "by link");
}

TEST_F(DatabaseByTwoPaths, ADamagedFileBehindTheLinkIsSetAsideBesideItAndTheLinkStays) {
    // 100 bytes of junk, then 36 zero bytes, which DatabaseMembers_test.cpp calls an empty
    // trailer.
    Put("share/Ordelin.dat", std::string(100, 'x') + std::string(36, '\0'));
    TZLBArchive archive;
    TTaskDatabase linked(Linked(), archive);
    TTaskSlots slots;
    const TLoadResult loaded = linked.Load(slots);
    ASSERT_EQ(loaded.Kind, TLoadKind::DamagedReplaced);
    EXPECT_TRUE(fs::equivalent(fs::path(loaded.KeptAs).parent_path(), P("share")));
    EXPECT_TRUE(fs::is_symlink(Linked()));
    EXPECT_TRUE(fs::is_regular_file(Real()));
}

}  // namespace

#endif
