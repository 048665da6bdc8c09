// Without the operation lock nothing is written: a lock file that is a folder, one that cannot be opened
// for writing, or a lock whose folder is missing. The load reads what is there (or nothing) and reports
// the database read-only with the reason; the save refuses; the files stay exactly as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tests/support/StoreFixture.h"
#include "archive/TZLBArchive.h"
#include "platform/PathText.h"
#include "taskstore/ReadOnlyReasonText.h"
#include "taskstore/TTaskDatabase.h"
#include "tests/support/ScratchFolderTest.h"

namespace fs = std::filesystem;
using testsupport::SnapshotTree;

namespace {

// Spoils the lock file beside the database and checks that loading then only reads and saving
// refuses. Each row of the table breaks the lock in one way and names the reason to be reported;
// the parameterised tests run each row against a good, a missing and a damaged database. They
// prepare the database, spoil the lock, take a snapshot of the folder, then load and save, and the
// snapshot must still match at the end. The last tests cover a lock with no folder, one lost after
// the load, and the mode of a new lock file.
struct LockRow {
    const char* Name;
    // Spoils the lock of the database at db (inside root); returns the database path to open.
    std::function<std::string(const fs::path& root)> Spoil;
    TReadOnlyReason Reason;
    bool NeedsNonRoot;  // a file mode that the administrator is not held to
};

// GoogleTest finds this by argument type and prints the row's name in its output; without it the
// row would be shown as raw bytes.
void PrintTo(const LockRow& row, std::ostream* os) { *os << row.Name; }

// A database of one task, made with the lock in working order.
void MakeDatabase(const std::string& path, const std::string& text) {
    TZLBArchive archive;
    TTaskDatabase db(path, archive);
    TTaskSlots slots;
    // The load comes first because a save without one is refused; on a missing file it also
    // creates the database.
    ASSERT_TRUE(db.Load(slots).Ok());
    slots[0] = Task("P", text);
    ASSERT_TRUE(db.Save(slots).Ok());
}

const LockRow LockRows[] = {
    {"LockIsAFolder",
     [](const fs::path& root) {
         fs::create_directory(root / "Ordelin.lock");
         return (root / "Ordelin.dat").string();
     },
     TReadOnlyReason::LockRefused, false},
#ifndef _WIN32
    {"LockFileNotWritable",
     [](const fs::path& root) {
         const std::string lock = (root / "Ordelin.lock").string();
         // The file has to exist before its mode can be taken away, and 0444 leaves it readable
         // but closed to writing even for its owner.
         testsupport::WriteFileBytes(lock, "");
         ::chmod(lock.c_str(), 0444);
         return (root / "Ordelin.dat").string();
     },
     TReadOnlyReason::LockRefused, true},
#endif
};

class LockUnavailable : public ScratchFolderTest, public ::testing::WithParamInterface<LockRow> {};

TEST_P(LockUnavailable, ExistingDatabaseIsReadButNeverWritten) {
    const LockRow& row = GetParam();
#ifndef _WIN32
    if (row.NeedsNonRoot && ::geteuid() == 0) GTEST_SKIP() << "the administrator opens any file for writing";
#endif
    MakeDatabase(P("Ordelin.dat"), "kept");
    // Making the database left a working lock file; a row that puts a folder there could not
    // create it over the file.
    fs::remove(P("Ordelin.lock"));
    const std::string path = row.Spoil(root);
    const auto before = SnapshotTree(root.string());

    TZLBArchive archive;
    TTaskDatabase db(path, archive);
    TTaskSlots slots;
    const TLoadResult loaded = db.Load(slots);
    ASSERT_EQ(loaded.Kind, TLoadKind::Loaded);
    EXPECT_TRUE(loaded.ReadOnly);
    EXPECT_EQ(loaded.ReadOnlyReason, row.Reason);
    EXPECT_EQ(TextOf(slots[0]), "kept");
    EXPECT_EQ(ReadOnlyLoadText(loaded.ReadOnlyReason, path, db.LockPath()),
              TaskMessages::LockRefused(P("Ordelin.lock")));

    slots[1] = Task("P", "lost?");
    const TSaveResult saved = db.Save(slots);
    EXPECT_EQ(saved.Kind, TSaveKind::ReadOnly);
    EXPECT_EQ(saved.ReadOnlyReason, row.Reason);
    EXPECT_EQ(SnapshotTree(root.string()), before);
}

TEST_P(LockUnavailable, NoDatabaseIsMadeAndADamagedOneIsNotSetAside) {
    const LockRow& row = GetParam();
#ifndef _WIN32
    if (row.NeedsNonRoot && ::geteuid() == 0) GTEST_SKIP() << "the administrator opens any file for writing";
#endif
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        // remove_all, since the round before may have left a folder or a file under this name.
        fs::remove_all(P("Ordelin.lock"));
        fs::remove(P("Ordelin.dat"));
        if (damaged) Put("Ordelin.dat", std::string(200, 'x') + std::string(36, '\0'));
        const std::string path = row.Spoil(root);
        const auto before = SnapshotTree(root.string());

        TZLBArchive archive;
        TTaskDatabase db(path, archive);
        TTaskSlots slots;
        const TLoadResult loaded = db.Load(slots);
        if (damaged) {
            EXPECT_EQ(loaded.Kind, TLoadKind::DamagedLeft);
        } else {
            // A missing database still gives Loaded although no file was made; ReadOnly is what
            // tells the two apart, so a caller has to look at both.
            EXPECT_EQ(loaded.Kind, TLoadKind::Loaded);
            EXPECT_TRUE(loaded.ReadOnly);
            EXPECT_EQ(loaded.ReadOnlyReason, row.Reason);
        }
        slots[0] = Task("P", "new");
        EXPECT_FALSE(db.Save(slots).Ok());
        EXPECT_EQ(SnapshotTree(root.string()), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, LockUnavailable, ::testing::ValuesIn(LockRows));

class LockFolderMissing : public ScratchFolderTest {};

TEST_F(LockFolderMissing, NothingIsMadeAndTheUserIsToldWhichFolder) {
    const std::string path = P("gone/Ordelin.dat");
    TZLBArchive archive;
    TTaskDatabase db(path, archive);
    TTaskSlots slots;
    const TLoadResult loaded = db.Load(slots);
    EXPECT_TRUE(loaded.ReadOnly);
    EXPECT_EQ(loaded.ReadOnlyReason, TReadOnlyReason::LockFolderMissing);
    slots[0] = Task("P", "new");
    const TSaveResult saved = db.Save(slots);
    EXPECT_EQ(saved.Kind, TSaveKind::ReadOnly);
    EXPECT_EQ(ReadOnlySaveText(saved.ReadOnlyReason, path, db.LockPath()),
              TaskMessages::NotSavedLockFolderMissing(ordelin::platform::ParentFolder(db.LockPath())));
    EXPECT_FALSE(fs::exists(P("gone")));
}

TEST_F(LockFolderMissing, ALockTakenAtLoadButGoneAtSaveRefusesTheSave) {
    // The lock file turned into a folder between the load and the save (another program's doing).
    MakeDatabase(P("Ordelin.dat"), "kept");
    TZLBArchive archive;
    TTaskDatabase db(P("Ordelin.dat"), archive);
    TTaskSlots slots;
    ASSERT_TRUE(db.Load(slots).Ok());
    // Rules out a lock that was refused from the start: the save tries the lock itself and does
    // not rely on what the load found.
    ASSERT_FALSE(db.ReadOnly());
    fs::remove(P("Ordelin.lock"));
    fs::create_directory(P("Ordelin.lock"));
    const std::string bytes = Get("Ordelin.dat");
    slots[1] = Task("P", "new");
    const TSaveResult saved = db.Save(slots);
    EXPECT_EQ(saved.Kind, TSaveKind::ReadOnly);
    EXPECT_EQ(saved.ReadOnlyReason, TReadOnlyReason::LockRefused);
    EXPECT_EQ(Get("Ordelin.dat"), bytes);
}

#ifndef _WIN32
TEST_F(LockFolderMissing, ALockFileMadeHereIsOpenToTheFoldersGroup) {
    // With this mask a file asked for as 0660 would come out as 0640, so finding 0660 shows that
    // the mode does not depend on the mask. The mask belongs to the whole process and is put back
    // before an assertion here can return.
    const mode_t old = ::umask(022);
    MakeDatabase(P("Ordelin.dat"), "kept");
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(P("Ordelin.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
}
#endif

}  // namespace
