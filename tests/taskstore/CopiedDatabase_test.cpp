// Copies of the database under other names: a sync client's renamed copy still holds "Ordelin.dat.unp", and
// another archiver may have stored the work file with a folder; both open as databases. A kept version
// opened as a database is only read: nothing is written, locked or cleaned in the versions folder.
#include <filesystem>
#include <set>

#include "tests/support/StoreFixture.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TVersionStore.h"

namespace fs = std::filesystem;

namespace {

// Builds archives whose file or member names differ from the usual ones, and checks that
// TTaskDatabase loads them, saves into the same member and loads them again. A second test opens
// paths in the versions folder and checks that loading and saving leave the folder's file names
// and the kept version's bytes as they were. WriteArchive makes the input for the first test, and
// FilesIn gives the folder listings both tests compare.
class CopiedDatabaseTest : public StoreFixture {
protected:
    // An archive at path holding these records under memberPath (a relative path keeps its folder).
    void WriteArchive(const std::string& path, const std::string& memberPath, const std::vector<TTaskRecord>& records,
                      bool savePaths) {
        fs::create_directories(fs::path(Folder.File("stage/" + memberPath)).parent_path());
        Folder.Write("stage/" + memberPath, ImageOf(records));
        const fs::path old = fs::current_path();
        // The member is added by its relative path, so the stage folder must be the current one
        // while the archive is written. For the same reason path must be absolute: a relative one
        // would put the archive in the stage folder, which is deleted below.
        fs::current_path(Folder.File("stage"));
        TZLBArchive archive;
        archive.SetSavePaths(savePaths);
        archive.CreateArchive(path);
        archive.AddFile(memberPath);
        archive.CloseArchive();
        // Goes back before the removal, since Windows does not delete a process's current folder.
        fs::current_path(old);
        fs::remove_all(Folder.File("stage"));
    }

    // Lists names directly in the folder, without descending. A set makes the comparison
    // independent of the order in which the system lists them.
    std::set<std::string> FilesIn(const std::string& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(CopiedDatabaseTest, ASoundArchiveOpensUnderAnyNameAndKeepsItsMember) {
    struct Case {
        const char* Why;
        const char* File;
        const char* Member;
        bool SavePaths;
    };
    const Case cases[] = {
        {"Syncthing's conflict copy", "Ordelin.sync-conflict-20270102-021341-LMQ4TQD.dat", "Ordelin.dat.unp", false},
        {"Yandex Disk's copy", "Ordelin (2).dat", "Ordelin.dat.unp", false},
        {"the work file stored with a folder", "Ordelin.dat", "sub/Ordelin.dat.unp", true},
        {"a work file of another name", "Ordelin.dat", "Tasks.dat.unp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        const std::string path = Folder.File(c.File);
        // The last two cases share the name Ordelin.dat, so the earlier archive has to go first. A
        // missing file is no error here.
        fs::remove(path);
        WriteArchive(path, c.Member, {Task("P", "one"), Task("Q", "two")}, c.SavePaths);
        TTaskDatabase database(path, Archive);
        TTaskSlots slots;
        const TLoadResult loaded = database.Load(slots);
        ASSERT_EQ(loaded.Kind, TLoadKind::Loaded);
        EXPECT_EQ(TextOf(slots[1]), "two");
        slots[0] = Task("P", "changed");
        ASSERT_TRUE(database.Save(slots).Ok());
        // The member is replaced where it stands, under its own name: one member, read again.
        TZLBArchive check;
        check.OpenArchive(path);
        // A save that added its work file under the database's own name instead of replacing the
        // member would give two here.
        ASSERT_EQ(check.GetFileCount(), 1);
        TZLBFileEntry entry;
        check.GetFileEntry(0, entry);
        // The entry's name is compared without its folder, so sub/Ordelin.dat.unp is expected as
        // Ordelin.dat.unp.
        EXPECT_EQ(std::string(entry.FileName.View()), fs::path(c.Member).filename().string());
        check.CloseArchive();
        ASSERT_EQ(database.Load(slots).Kind, TLoadKind::Loaded);
        EXPECT_EQ(TextOf(slots[0]), "changed");
        // The task that was not touched must survive as well, which shows that the save wrote the
        // whole table.
        EXPECT_EQ(TextOf(slots[1]), "two");
        for (const std::string& name : FilesIn(Folder.Path()))
            EXPECT_EQ(name.find(".damaged-"), std::string::npos) << name;
    }
}

TEST_F(CopiedDatabaseTest, AKeptVersionOpenedAsADatabaseIsOnlyRead) {
    WriteDatabase({Task("P", "kept")});
    TVersionStore store(Db());
    const std::string version = store.Keep();
    ASSERT_FALSE(version.empty());
    Folder.Write("Ordelin.versions/20270101-100000.dat", "not an archive");
    // Taken after the damaged file is put there, so that file belongs to the expected listing,
    // while the absent path of the last case does not and would show up if it were created.
    const std::set<std::string> before = FilesIn(store.Folder());
    const std::string bytes = FileBytes(version);

    struct Case {
        const char* Why;
        std::string Path;
        TLoadKind Kind;
    };
    const Case cases[] = {
        {"a sound version", version, TLoadKind::Loaded},
        {"a damaged one: never set aside", Folder.File("Ordelin.versions/20270101-100000.dat"), TLoadKind::Unreadable},
        {"none there: nothing is made", Folder.File("Ordelin.versions/20270101-110000.dat"), TLoadKind::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        TTaskDatabase database(c.Path, Archive);
        TTaskSlots slots;
        const TLoadResult result = database.Load(slots);
        EXPECT_EQ(result.Kind, c.Kind);
        if (result.Ok()) {
            EXPECT_TRUE(result.ReadOnly);
            EXPECT_TRUE(result.KeptVersion);
            EXPECT_EQ(TextOf(slots[0]), "kept");
            slots[0] = Task("P", "changed");
            // The slot was changed first, so a save that went through would alter the version's
            // bytes, compared below.
            EXPECT_EQ(database.Save(slots).Kind, TSaveKind::ReadOnly);
        }
        // Checked after failed loads too: the names reveal a file made, renamed or left behind,
        // and the bytes reveal a rewrite under the same name.
        EXPECT_EQ(FilesIn(store.Folder()), before);
        EXPECT_EQ(FileBytes(version), bytes);
    }
}

}  // namespace
