// The task store on Windows: the database in the current directory with its backslash, a Russian
// folder name, and another program holding Ordelin.dat while the store loads or saves it.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FakeTaskView.h"
#include "tests/support/StoreFixture.h"
#include "archive/TZLBArchive.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskSlots.h"
#include "tests/windows/WinTestSupport.h"

namespace {

using wintest::OtherHandle;
using wintest::ReadBytes;
using wintest::ScratchFolder;

class WinTaskStore : public ::testing::Test {
protected:
    WinTaskStore() : Folder("store") {}
    void SetUp() override {
        TaskSlots.Reset();
        GetCurrentDirectoryW(MAX_PATH + 1, FSaved);
        ASSERT_TRUE(SetCurrentDirectoryW(wintest::Wide(Folder.Path()).c_str()));
        View.ListWidth = 500;
    }
    void TearDown() override {
        SetCurrentDirectoryW(FSaved);
        TaskSlots.Reset();
    }

    std::string Db() const { return Folder / "Ordelin.dat"; }

    // The open button for a program, then the add button with a text for it.
    void Open(const std::string& program) {
        View.Name = program;
        View.Messages.clear();
        Store.cmdConnectClick();
    }
    void Add(const std::string& program, const std::string& text) {
        View.To = program;
        View.Text = text;
        View.Messages.clear();
        Store.cmdAddClick();
    }
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> out;
        for (const std::string& name : wintest::NamesIn(Folder.Path()))
            // The lock file and the kept versions belong beside the database.
            if (name != "Ordelin.dat" && name != "Ordelin.lock" && name != "Ordelin.versions") out.push_back(name);
        return out;
    }

    ScratchFolder Folder;
    FakeTaskView View;
    TZLBArchive Archive;
    TTaskStore Store{View, Archive};

private:
    wchar_t FSaved[MAX_PATH + 1] = {};
};

// The database is the current directory, a backslash and "Ordelin.dat"; a drive root has its own.
TEST_F(WinTaskStore, DatabasePathFollowsTheCurrentDirectory) {
    const std::string root = wintest::SystemTempFolder().substr(0, 3);  // "C:\"
    std::filesystem::create_directories(wintest::FsPath(Folder / "Программа 2"));
    struct Case {
        std::string Enter, Expected;
    };
    for (const Case& c : std::vector<Case>{{Folder.Path(), Folder / "Ordelin.dat"},
                                           {Folder / "Программа 2\\", Folder / "Программа 2\\Ordelin.dat"},
                                           {root, root + "Ordelin.dat"}}) {
        ASSERT_TRUE(SetCurrentDirectoryW(wintest::Wide(c.Enter).c_str()));
        EXPECT_EQ(TTaskStore::DatabasePath(), c.Expected);
    }
}

// Tasks added in a folder with a Russian name are in the database there, and the store leaves
// nothing else behind and holds nothing open.
TEST_F(WinTaskStore, AddedTasksAreKeptInARussianFolder) {
    Open("Ordelin");
    EXPECT_TRUE(View.Messages.empty());
    EXPECT_TRUE(Store.Loaded());
    ASSERT_TRUE(wintest::FsPath(Db()).has_filename());
    EXPECT_TRUE(std::filesystem::exists(wintest::FsPath(Db())));

    Add("Ordelin", "купить хлеб");
    Add("Ordelin", "Ёлка \"в кавычках\"");
    EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::Added("Ordelin")}));
    EXPECT_TRUE(Leftovers().empty()) << "no work file, no temporary file";
    EXPECT_EQ(wintest::TryOpen(Db(), GENERIC_READ | GENERIC_WRITE, 0), static_cast<DWORD>(ERROR_SUCCESS));

    // A second store, as after a restart, reads them back.
    TaskSlots.Reset();
    FakeTaskView view;
    TZLBArchive archive;
    TTaskStore store(view, archive);
    view.Name = "Ordelin";
    view.ListWidth = 500;
    store.cmdConnectClick();
    ASSERT_EQ(view.Items.size(), 2u);
    EXPECT_NE(view.Items[0].Caption.find(": купить хлеб"), std::string::npos) << view.Items[0].Caption;
    EXPECT_NE(view.Items[1].Caption.find(": Ёлка \"в кавычках\""), std::string::npos) << view.Items[1].Caption;
    EXPECT_EQ(view.Status, TaskMessages::StatusCount("Ordelin", 2));
}

// A program writing the database keeps the load out: the user is told, the file stays as it was,
// and no new database is made in its place.
TEST_F(WinTaskStore, DatabaseHeldByAWriterIsLeftAlone) {
    Open("Ordelin");
    Add("Ordelin", "задача");
    const std::string before = ReadBytes(Db());
    {
        OtherHandle writer(Db(), GENERIC_WRITE, FILE_SHARE_READ);
        ASSERT_TRUE(writer.IsOpen());
        Open("Ordelin");
        EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::Unreadable(Db())}));
        EXPECT_FALSE(Store.Loaded());
    }
    EXPECT_EQ(ReadBytes(Db()), before);
    EXPECT_TRUE(Leftovers().empty());
    Open("Ordelin");
    EXPECT_TRUE(View.Messages.empty());
    EXPECT_EQ(View.Items.size(), 1u);
}

// A program reading the database keeps the save from replacing it: the user is told, the database
// on disk and the table stay as they were, and the next save after it lets go goes through.
TEST_F(WinTaskStore, SaveWhileAnotherProgramReadsTheDatabase) {
    Open("Ordelin");
    Add("Ordelin", "первая");
    const std::string before = ReadBytes(Db());
    {
        OtherHandle reader(Db(), GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(reader.IsOpen());
        Add("Ordelin", "вторая");
        EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::CannotOpenFile}));
    }
    EXPECT_EQ(ReadBytes(Db()), before);
    for (const std::string& name : Leftovers())
        EXPECT_NE(name.rfind("ZLB", 0), 0u) << "a temporary file stayed: " << name;

    Add("Ordelin", "третья");
    EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::Added("Ordelin")}));
    ASSERT_EQ(View.Items.size(), 2u) << "the refused task did not ride along";
    EXPECT_NE(View.Items[1].Caption.find(": третья"), std::string::npos);
    EXPECT_TRUE(Leftovers().empty());
}

}  // namespace

#endif  // _WIN32
