// Where the database lives: behind a link, behind a dangling link, behind a query that fails, as a FIFO,
// read-only, with attributes the user set, in a folder whose name holds a backslash, and with a link
// planted under the work file's name.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

#include "tests/support/StoreFixture.h"
#include "platform/FaultInjection.h"
#include "taskstore/TTaskDatabase.h"

namespace fs = std::filesystem;
using ordelin::platform::FaultOp;
using ordelin::platform::FaultScope;

namespace {

// Puts the database path, or the names around it, into an awkward state, then loads and saves
// through a TTaskDatabase of the test's own, through the window's Store, or both. Folder snapshots
// and file bytes from before and after are compared in several tests, so a stray write shows even
// when the reported outcome is right. A save counts only after a successful load: without one it
// answers NotLoaded.
class DatabaseLocation : public StoreFixture {
protected:
    // An exception thrown inside the loop that sets the alarm would skip its alarm(0). The signal
    // would then end the whole process during some later test, so it is cancelled here as well.
    void TearDown() override {
        alarm(0);
        StoreFixture::TearDown();
    }
    std::string F(const std::string& rel) const { return Folder.File(rel); }
    // The folder as a load may leave it untouched: without the lock file, which the first load makes.
    testsupport::TreeSnapshot TreeWithoutLock() const {
        testsupport::TreeSnapshot tree = testsupport::SnapshotTree(Folder.Path());
        tree.erase("Ordelin.lock");
        return tree;
    }
    // Program and text of each record of the database: an added task carries today's date.
    std::vector<std::string> Tasks() {
        std::vector<std::string> out;
        for (const TTaskRecord& r : DatabaseRecords()) out.push_back(ProgramNameOf(r) + "|" + TextOf(r));
        return out;
    }
    // Adds a task through the window's add button: a load, a save and a reload.
    void AddTask(const std::string& program, const std::string& text) {
        View.To = program;
        View.Text = text;
        Store.cmdAddClick();
    }
};

TEST_F(DatabaseLocation, ASaveWritesThroughTheLinkAndTheLinkStays) {
    fs::create_directories(F("share"));
    // WriteDatabase writes at the plain path, so the file is made there first, then moved into
    // share and replaced by the link.
    WriteDatabase({Task("P", "first")});
    fs::rename(Db(), F("share/Ordelin.dat"));
    fs::create_symlink("share/Ordelin.dat", Db());
    // Group write is a bit that the common umask 022 strips from a new file. Finding 0664 after
    // the save therefore shows that the mode was carried over to the file now in place.
    fs::permissions(F("share/Ordelin.dat"), static_cast<fs::perms>(0664));
    // Some file systems refuse user attributes; the check below is then left out instead of
    // failing.
    const bool attributes = ::setxattr(F("share/Ordelin.dat").c_str(), "user.sync", "yes", 3, 0) == 0;

    Open("P");
    AddTask("P", "second");

    EXPECT_EQ(View.Messages, std::vector<std::string>{TaskMessages::Added("P")});
    EXPECT_TRUE(fs::is_symlink(Db()));
    EXPECT_EQ(Tasks(), (std::vector<std::string>{"P|first", "P|second"}));
    EXPECT_EQ(fs::status(F("share/Ordelin.dat")).permissions(), static_cast<fs::perms>(0664));
    if (attributes) {
        char value[8] = {};
        // getxattr returns the length of the value, 3 for "yes".
        EXPECT_EQ(::getxattr(F("share/Ordelin.dat").c_str(), "user.sync", value, sizeof value), 3);
    }
    EXPECT_TRUE(testsupport::FilesStartingWith(F("share"), "ZLB").empty());
    EXPECT_TRUE(testsupport::FilesStartingWith(Folder.Path(), "ZLB").empty());
}

TEST_F(DatabaseLocation, WhatIsNotADatabaseIsNeverReplacedByANewOne) {
    // Plant and Message are functions because they must run later, once the folder has been
    // emptied for their row. InjectedQueryError comes last with a default of 0, so rows without a
    // fault can leave it out.
    struct Row {
        const char* Why;
        std::function<void()> Plant;
        TLoadKind Kind;
        std::function<std::string()> Message;
        int InjectedQueryError = 0;
    };
    const std::vector<Row> rows{
        {"a dangling link (the share is not mounted)", [this] { fs::create_symlink(F("unmounted/Ordelin.dat"), Db()); },
         TLoadKind::DanglingLink, [this] { return TaskMessages::DanglingLink(Db()); }},
        {"a loop of links",
         [this] {
             // Each link names the other, so following them never reaches a file and the status
             // query fails.
             fs::create_symlink(F("loop"), Db());
             fs::create_symlink(Db(), F("loop"));
         },
         TLoadKind::Unreadable, [this] { return TaskMessages::Unreadable(Db()); }},
        {"an input/output error of the status query", [this] { WriteDatabase({Task("P", "kept")}); },
         TLoadKind::Unreadable, [this] { return TaskMessages::Unreadable(Db()); }, EIO},
        {"a FIFO", [this] { ASSERT_EQ(mkfifo(Db().c_str(), 0644), 0); }, TLoadKind::NotAFile,
         [this] { return TaskMessages::NotAFile(Db()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        // Emptied, not removed: the folder is the current directory.
        for (const auto& entry : fs::directory_iterator(Folder.Path())) fs::remove_all(entry.path());
        row.Plant();
        const testsupport::TreeSnapshot before = TreeWithoutLock();
        alarm(20);  // a FIFO opened plainly waits for ever

        TTaskSlots slots;
        TTaskDatabase database(Db(), Archive);
        TLoadResult result;
        {
            // The fault lives only in this block: the load meets the error, while the save and the
            // snapshots after it run undisturbed. The pointer is there because only some rows want
            // a fault.
            std::unique_ptr<FaultScope> fault;
            if (row.InjectedQueryError)
                fault = std::make_unique<FaultScope>(1, row.InjectedQueryError, unsigned(FaultOp::Query));
            result = database.Load(slots);
        }
        EXPECT_EQ(static_cast<int>(result.Kind), static_cast<int>(row.Kind));
        // This matters most in the EIO row, where a good database stands at the path: a query that
        // fails must not be taken for a missing file and answered with a new one.
        EXPECT_EQ(TreeWithoutLock(), before);
        EXPECT_FALSE(fs::exists(F("unmounted")));
        // The table is empty after a failed load, and saving it would wipe out whatever stands at
        // the path.
        EXPECT_EQ(database.Save(slots).Kind, TSaveKind::NotLoaded);

        // The window tells the user in Russian.
        if (!row.InjectedQueryError) {
            // The EIO row stays out of this part: its fault has ended, so connecting would find a
            // good database and have no error to tell.
            View.Messages.clear();
            View.Name = "P";
            Store.cmdConnectClick();
            EXPECT_EQ(View.Messages, std::vector<std::string>{row.Message()});
            EXPECT_EQ(TreeWithoutLock(), before);
        }
        alarm(0);
    }
}

TEST_F(DatabaseLocation, AReadOnlyDatabaseIsNotReplaced) {
    WriteDatabase({Task("P", "first")});
    Open("P");
    // Mode 0444 does not by itself stop a rename over the file, which needs write permission on
    // the folder only. The store has to look at the file's own mode to refuse.
    fs::permissions(Db(), static_cast<fs::perms>(0444));
    const std::string before = FileBytes(Db());
    // Taken after Open, so that files the first load makes, such as the lock, already belong to
    // the expected state.
    const testsupport::TreeSnapshot tree = testsupport::SnapshotTree(Folder.Path());

    AddTask("P", "second");
    EXPECT_EQ(testsupport::SnapshotTree(Folder.Path()), tree) << "no work file, no kept copy, nothing else";

    EXPECT_EQ(View.Messages, std::vector<std::string>{TaskMessages::FileReadOnly(Db())});
    EXPECT_EQ(FileBytes(Db()), before);
    EXPECT_EQ(fs::status(Db()).permissions(), static_cast<fs::perms>(0444));
    EXPECT_TRUE(testsupport::FilesStartingWith(Folder.Path(), "ZLB").empty());

    TTaskSlots slots;
    TTaskDatabase database(Db(), Archive);
    ASSERT_TRUE(database.Load(slots).Ok());
    // The table goes back exactly as it was loaded, and the answer is still FileReadOnly, not a
    // quiet success for a save with nothing to change.
    EXPECT_EQ(database.Save(slots).Kind, TSaveKind::FileReadOnly);
    EXPECT_EQ(FileBytes(Db()), before);
}

TEST_F(DatabaseLocation, ADataFolderWithABackslashInItsNameWorks) {
    // The C++ literal stands for my\tasks, a single folder name on POSIX. Code that took the
    // backslash for a separator would look for, or make, a folder "my", which the check further
    // down rules out.
    const std::string folder = F("my\\tasks");
    fs::create_directories(folder);
    fs::current_path(folder);
    Open("P");
    AddTask("P", "one");
    EXPECT_EQ(View.Messages, std::vector<std::string>{TaskMessages::Added("P")});
    EXPECT_EQ(Tasks(), std::vector<std::string>{"P|one"});
    EXPECT_EQ(View.Status, TaskMessages::StatusCount("P", 1));
    EXPECT_FALSE(fs::exists(F("my")));
    // Goes back to the scratch folder, the current directory the fixture works with, before
    // teardown.
    fs::current_path(Folder.Path());
}

TEST_F(DatabaseLocation, ALinkPlantedAsTheWorkFileIsNeverWrittenThrough) {
    WriteDatabase({Task("P", "first")});
    Folder.Write("outside.txt", "precious");
    for (const char* step : {"load", "save"}) {
        SCOPED_TRACE(step);
        // fs::remove deletes a link itself and not its target, and does nothing when the name is
        // free.
        fs::remove(WorkFile());
        fs::create_symlink(F("outside.txt"), WorkFile());
        TTaskSlots slots;
        TTaskDatabase database(Db(), Archive);
        if (std::string(step) == "load") {
            EXPECT_TRUE(database.Load(slots).Ok());
        } else {
            ASSERT_TRUE(database.Load(slots).Ok());
            // The load has to have cleared the first link by now, since create_symlink throws when
            // the name is taken. This second link is the one the save meets.
            fs::create_symlink(F("outside.txt"), WorkFile());
            slots[1] = Task("P", "second");
            EXPECT_TRUE(database.Save(slots).Ok());
        }
        EXPECT_EQ(Folder.Read("outside.txt"), "precious");
        // fs::exists follows links and outside.txt is still there, so a link left under this name
        // would count as existing.
        EXPECT_FALSE(fs::exists(WorkFile()));
    }
    // Only the save round added a task; the load round left the database with "first" alone.
    EXPECT_EQ(Tasks(), (std::vector<std::string>{"P|first", "P|second"}));
}

}  // namespace

#endif
