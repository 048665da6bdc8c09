// A database in a folder whose writes the system refuses (a read-only copy, a backup medium) is read
// through a work file in the user's temporary folder: the tasks are shown, the user is told that nothing
// can be saved there, every save is refused with that message, and neither folder keeps anything.
// Running as root, a folder's mode keeps nobody out: the refusal is injected at the opens of the load.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "StoreHarness.h"
#include "platform/FaultInjection.h"
#include "taskstore/TaskMessages.h"

using namespace reliability;
using namespace testsupport;
using ordelin::platform::FaultInjection;
using ordelin::platform::FaultOp;
using ordelin::platform::FaultScope;
namespace fs = std::filesystem;

namespace {

// Points the user's temporary folder somewhere the test can watch, for the lifetime of a scope.
class TempFolderScope {
public:
    explicit TempFolderScope(const std::string& folder) {
        if (const char* old = std::getenv("TMPDIR")) FOld = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TempFolderScope() {
        if (FOld)
            ::setenv("TMPDIR", FOld->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    TempFolderScope(const TempFolderScope&) = delete;
    TempFolderScope& operator=(const TempFolderScope&) = delete;

private:
    std::optional<std::string> FOld;
};

std::vector<TTaskRecord> Table() {
    return {MakeRecord("P", "прочитать"), MakeRecord("Q", "other"), MakeRecord("P", "second", tsImportant)};
}

// Makes a folder the current directory, where the handlers look for the database, for a scope.
class CurrentFolderScope {
public:
    explicit CurrentFolderScope(const std::string& folder) : FOld(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolderScope() { fs::current_path(FOld); }
    CurrentFolderScope(const CurrentFolderScope&) = delete;
    CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

private:
    fs::path FOld;
};

// The tree without the lock file, which holds no tasks.
TreeSnapshot Tree(const std::string& root) {
    TreeSnapshot tree = SnapshotTree(root);
    tree.erase("db/Ordelin.lock");
    return tree;
}

// The tree without the work file, which a failed read leaves in the folder as it always has.
TreeSnapshot WithoutWorkFile(TreeSnapshot tree) {
    tree.erase("db/Ordelin.dat.unp");
    return tree;
}

class ReadOnlyFolder : public StoreHarness, public ::testing::WithParamInterface<int> {};

TEST_P(ReadOnlyFolder, DatabaseIsReadThroughTheTemporaryFolderAndNeverWritten) {
    const int refusal = GetParam();
    const std::string bytes = DatabaseImage(RecordsImage(Table()));
    fs::create_directories(Scratch.File("tmp"));
    TempFolderScope temp(Scratch.File("tmp"));
    CurrentFolderScope current(Folder());
    const std::string folder = fs::current_path().string();  // as the handlers spell it
    int readOnlyLoads = 0;
    for (std::uint64_t n = 1;; ++n) {
        SCOPED_TRACE("open " + std::to_string(n));
        WriteFileBytes(Db(), bytes);
        Restart();
        const TreeSnapshot before = Tree(Scratch.Path());
        bool fired = false;
        {
            FaultScope refused(n, refusal, static_cast<unsigned>(FaultOp::Open));
            try {
                Store->cmdConnectClick();
            } catch (const std::exception&) {
                // An archive that cannot be read is the error box's; only the outcome below matters.
            }
            fired = FaultInjection::Fired();
        }
        if (!fired) break;
        if (View.Messages != std::vector<std::string>{TaskMessages::ReadOnlyFolder(folder)}) {
            EXPECT_EQ(WithoutWorkFile(Tree(Scratch.Path())), before) << "the load left something behind";
            continue;
        }

        ++readOnlyLoads;
        EXPECT_EQ(Tree(Scratch.Path()), before) << "the read-only load left something behind";
        EXPECT_TRUE(Store->Loaded());
        EXPECT_EQ(Describe(LiveSlots()), Describe(Table()));
        EXPECT_EQ(View.Captions().size(), 2u);
        EXPECT_EQ(View.NameItems, (std::vector<std::string>{"P", "Q"}));

        // Every change is refused with the same words before the table changes.
        View.Messages.clear();
        View.Text = "new task";
        View.To = "P";
        Store->cmdAddClick();
        View.Tick({0});
        View.Action = 4;  // delete
        Store->cmdDeleteClick();
        const std::string refusedSave = TaskMessages::NotSavedReadOnly(folder);
        EXPECT_EQ(View.Messages, (std::vector<std::string>{refusedSave, refusedSave}));
        EXPECT_EQ(Describe(LiveSlots()), Describe(Table()));
        Store->SaveDatabase(TTaskStore::DatabasePath());
        EXPECT_EQ(View.Messages.back(), refusedSave);
        EXPECT_EQ(Tree(Scratch.Path()), before) << "a refused save wrote something";

        // Told once: opening again reads again without a second box.
        View.Messages.clear();
        {
            FaultScope again(n, refusal, static_cast<unsigned>(FaultOp::Open));
            Store->cmdConnectClick();
        }
        EXPECT_TRUE(View.Messages.empty());

        // Once the folder takes writes again, so do the saves.
        Store->cmdConnectClick();
        EXPECT_TRUE(View.Messages.empty());
        View.Messages.clear();
        Store->cmdAddClick();
        EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::Added("P")}));
        const auto records = OnDisk();
        ASSERT_TRUE(records.has_value());
        EXPECT_EQ(records->size(), Table().size() + 1);
    }
    EXPECT_GT(readOnlyLoads, 0) << "no refusal reached the work file";
}

INSTANTIATE_TEST_SUITE_P(Refusals, ReadOnlyFolder, ::testing::Values(EACCES, EROFS, EPERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == EACCES  ? "AccessDenied"
                                    : info.param == EROFS ? "ReadOnlyMedium"
                                                          : "NotPermitted";
                         });

}  // namespace
