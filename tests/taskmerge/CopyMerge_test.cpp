// The copies beside a database merged into it through its own save and moved into the versions folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MergeFixtures.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/VersionReader.h"
#include "taskstore/merge/TCopyMerge.h"
#include "taskstore/merge/TaskIdentity.h"
#include "tests/support/ScratchFolderTest.h"

using namespace mergefixtures;
namespace fs = std::filesystem;

namespace {

// Runs the whole merge on real files: conflict copies are put beside a database, TCopyMerge works
// through a TDatabaseSession, and the tests look at what is then on disk. They check the stored
// tasks, where the copies went, how many versions were kept and the words for the user.
// TwoComputers sets up the usual case with a common base, Run performs one merge, and Stored reads
// the database back afresh. Other tests leave out the base, refuse the save, damage the database
// or start the merge from a session's load.
const char* SyncthingCopy = "Ordelin.sync-conflict-20270102-021341-LMQ4TQD.dat";

// Each live task becomes its text, a slash, its status number and a blank, so the expected strings
// end in a blank. In them 0 is active, 2 important and 5 done. The order of the tasks is compared
// too.
std::string Show(const TTaskSlots& slots) {
    std::string text;
    for (const TTaskRecord& t : LiveTasks(slots)) text += TextOf(t) + "/" + std::to_string(t.Status) + " ";
    return text;
}

class CopyMerge : public ScratchFolderTest {
protected:
    std::string Db() const { return P("Ordelin.dat"); }

    // Both computers kept the file they shared when each saved first after parting.
    void TwoComputers(const std::vector<TTaskRecord>& base, const std::vector<TTaskRecord>& ours,
                      const std::vector<TTaskRecord>& theirs) {
        // One file is written and copied twice, because the base is recognised by two versions
        // with the same bytes.
        WriteCopy(P("base.dat"), base);
        fs::create_directories(P("Ordelin.versions"));
        fs::copy_file(P("base.dat"), P("Ordelin.versions/20270102-010000.dat"));
        fs::copy_file(P("base.dat"), P("Ordelin.versions/20270102-010500.dat"));
        // Left beside the database, this file could itself be taken for a copy to merge.
        fs::remove(P("base.dat"));
        WriteDatabase(Db(), ours);
        WriteCopy(P(SyncthingCopy), theirs);
    }

    // The session lives only inside this function, so it is gone before a test looks at the files.
    // KeepVersions makes the save put the file it replaces into the versions folder.
    TCopyMergeOutcome Run() {
        TDatabaseSession session(Db());
        session.KeepVersions();
        return TCopyMerge().Run(session);
    }

    TTaskSlots Stored() const {
        TTaskSlots slots;
        EXPECT_TRUE(ReadVersionTable(Db(), slots));
        return slots;
    }

    // Counts the files in the versions folder except the moved copies. rfind with position 0 tests
    // only the start of the name and returns 0 when it is "merged ".
    int KeptVersions() const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(P("Ordelin.versions")))
            n += entry.path().filename().string().rfind("merged ", 0) != 0;
        return n;
    }
};

TEST_F(CopyMerge, EveryChangeOfBothComputersIsKept) {
    TwoComputers({T("a"), T("b"), T("c")}, {T("a"), T("b", tsImportant), T("c"), T("from B")},
                 {T("a", tsDone), T("b"), T("c"), T("from A")});
    const std::string copyBytes = Get(SyncthingCopy);
    const TCopyMergeOutcome outcome = Run();

    EXPECT_TRUE(outcome.Saved);
    EXPECT_EQ(outcome.Merged, 1);
    // Against the base, the copy finished a and the database made b important, so both changes
    // stand. The copy's new task comes after the database's own.
    EXPECT_EQ(Show(Stored()), "a/5 b/2 c/0 from B/0 from A/0 ");
    EXPECT_FALSE(fs::exists(P(SyncthingCopy)));
    EXPECT_EQ(Get(std::string("Ordelin.versions/merged ") + SyncthingCopy), copyBytes);
    // Two versions from TwoComputers and one from the save.
    EXPECT_EQ(KeptVersions(), 3) << "the save kept the file it replaced";
    ASSERT_EQ(outcome.Messages.size(), 1u);
    // The counts are changes to the database: "from A" was added and a was changed. The new status
    // of b was there already and is not counted.
    EXPECT_NE(outcome.Messages[0].find("добавлено 1, изменено 1, удалено 0"), std::string::npos) << outcome.Messages[0];
}

TEST_F(CopyMerge, WithoutABaseNothingIsDeleted) {
    WriteDatabase(Db(), {T("a"), T("b")});
    // The copy lacks a. With no base, nothing tells whether it was deleted there or never there,
    // so it stays; b, found in both, is not doubled.
    WriteCopy(P("Ordelin (2).dat"), {T("b"), T("c")});
    const TCopyMergeOutcome outcome = Run();
    EXPECT_EQ(Show(Stored()), "a/0 b/0 c/0 ");
    ASSERT_EQ(outcome.Messages.size(), 1u);
    EXPECT_NE(outcome.Messages[0].find("ничего не удалено"), std::string::npos);
    EXPECT_TRUE(fs::exists(P("Ordelin.versions/merged Ordelin (2).dat")));
}

// A file copied in by hand from an older state changes nothing, and nothing is saved for it.
TEST_F(CopyMerge, OldStateCopiedByHandChangesNothing) {
    // Only the database and the two versions are wanted here, so the Syncthing copy is removed at
    // once.
    TwoComputers({T("a"), T("b")}, {T("a", tsDone)}, {T("x")});
    fs::remove(P(SyncthingCopy));
    fs::copy_file(P("Ordelin.versions/20270102-010000.dat"), P("Копия Ordelin.dat"));
    const std::string before = Get("Ordelin.dat");
    const TCopyMergeOutcome outcome = Run();
    EXPECT_FALSE(outcome.Saved);
    // The copy equals a kept version, so the only change since then is the database's own. It
    // still counts as merged and is moved away, though nothing was saved.
    EXPECT_EQ(outcome.Merged, 1);
    EXPECT_EQ(Get("Ordelin.dat"), before);
    EXPECT_FALSE(fs::exists(P("Копия Ordelin.dat")));
}

TEST_F(CopyMerge, TwoCopiesOneSave) {
    TwoComputers({T("a")}, {T("a"), T("b")}, {T("a"), T("c")});
    WriteCopy(P("Ordelin (conflicted copy 2027-01-02 093612).dat"), {T("a"), T("d")});
    const TCopyMergeOutcome outcome = Run();
    EXPECT_EQ(outcome.Merged, 2);
    EXPECT_EQ(outcome.Messages.size(), 2u);
    // The task d comes before c, so the copy named "Ordelin (conflicted copy ..." was merged
    // before the Syncthing one.
    EXPECT_EQ(Show(Stored()), "a/0 b/0 d/0 c/0 ");
    // Two versions were there before; a save for each copy would have made it 4.
    EXPECT_EQ(KeptVersions(), 3) << "one save for both copies";
}

TEST_F(CopyMerge, RefusedSaveMovesNothing) {
    TwoComputers({T("a")}, {T("a")}, {T("a"), T("c")});
    const std::string before = Get("Ordelin.dat");
    // Without write permission on the database the save is refused. The permission is given back
    // right after the run, before the checks and the removal of the folder.
    fs::permissions(Db(), fs::perms::owner_write, fs::perm_options::remove);
    const TCopyMergeOutcome outcome = Run();
    fs::permissions(Db(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(outcome.Saved);
    EXPECT_EQ(outcome.Merged, 0);
    EXPECT_EQ(Get("Ordelin.dat"), before);
    // The copy stays where it was, so its tasks are not lost and a later run can merge them.
    EXPECT_TRUE(fs::exists(P(SyncthingCopy)));
    ASSERT_EQ(outcome.Messages.size(), 1u);
    EXPECT_NE(outcome.Messages[0].find("не сохранены"), std::string::npos);
}

TEST_F(CopyMerge, NoCopyNoLoad) {
    WriteDatabase(Db(), {T("a")});
    // The session is made here and not through Run, because the test asks it afterwards whether it
    // loaded anything.
    TDatabaseSession session(Db());
    const TCopyMergeOutcome outcome = TCopyMerge().Run(session);
    EXPECT_TRUE(outcome.Messages.empty());
    EXPECT_FALSE(session.Loaded());
}

// The other computer moved the same copy in already: it is not kept twice; another file of that name stays.
TEST_F(CopyMerge, MovedNameTakenBySameOrOtherFile) {
    TwoComputers({T("a")}, {T("a")}, {T("a"), T("c")});
    const std::string moved = std::string("Ordelin.versions/merged ") + SyncthingCopy;
    fs::copy_file(P(SyncthingCopy), P(moved));
    // The file already under the moved name has the same bytes, so that name is given again. After
    // the next line its content differs, and the name gets " (2)" before the extension.
    EXPECT_EQ(TCopyMerge::MovedName(Db(), P(SyncthingCopy)), P(moved));
    Put(moved, "something else");
    EXPECT_EQ(TCopyMerge::MovedName(Db(), P(SyncthingCopy)),
              P("Ordelin.versions/merged Ordelin.sync-conflict-20270102-021341-LMQ4TQD (2).dat"));
}

// Every load of a session with the hook merges first; the caller takes the words after the load.
TEST_F(CopyMerge, SessionLoadMergesFirstAndKeepsTheWords) {
    TwoComputers({T("a")}, {T("a"), T("b")}, {T("a", tsDone)});
    TDatabaseSession session(Db());
    session.KeepVersions();
    session.BeforeLoad = MergeCopiesBeforeLoad();
    auto slots = std::make_unique<TTaskSlots>();
    ASSERT_TRUE(session.Load(*slots).Ok());
    // The merge ran inside Load before the slots were filled, so they already show a as done.
    EXPECT_EQ(Show(*slots), "a/5 b/0 ");
    const std::vector<std::string> notes = session.TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("изменено 1"), std::string::npos) << notes[0];
    // Taking the notes empties them, so the same words are not shown twice.
    EXPECT_TRUE(session.TakeNotes().empty());
    ASSERT_TRUE(session.Load(*slots).Ok());
    EXPECT_TRUE(session.TakeNotes().empty()) << "the copy is merged once";
}

// A damaged database is set aside by the merge's own load: the user is told, and the copy's tasks fill
// the new database, since nothing of the damaged one can be read.
TEST_F(CopyMerge, DamagedDatabaseIsToldAndTheCopyFillsTheNewOne) {
    WriteDatabase(Db(), {T("a")});
    WriteCopy(P("Ordelin (2).dat"), {T("a"), T("b")});
    Put("Ordelin.dat", "not an archive at all, just words");
    const TCopyMergeOutcome outcome = Run();
    // The damage is told first, then the merge.
    ASSERT_EQ(outcome.Messages.size(), 2u);
    EXPECT_NE(outcome.Messages[0].find("поврежден"), std::string::npos) << outcome.Messages[0];
    EXPECT_EQ(Show(Stored()), "a/0 b/0 ");
}

}  // namespace
