// The window's "Открыть задания" merges a copy beside the database before it lists anything, and tells
// the user in one message box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/StoreFixture.h"
#include "taskstore/merge/TCopyMerge.h"

namespace {

class WindowOpenMerges : public StoreFixture {};

TEST_F(WindowOpenMerges, TheListShowsBothComputersTasks) {
    WriteDatabase({Task("Склад", "здесь")});
    // The other computer's file, as a sync client left it: it holds the same work file member.
    std::filesystem::rename(Db(), "Ordelin (2).dat");
    WriteDatabase({Task("Склад", "здесь"), Task("Склад", "там")});
    std::filesystem::rename(Db(), "keep.dat");
    std::filesystem::rename("Ordelin (2).dat", Db());
    std::filesystem::rename("keep.dat", "Ordelin (2).dat");
    Store.BeforeLoad = MergeCopiesBeforeLoad();
    Store.OnBeforeReplace = TVersionStore::KeepBeforeReplace();

    View.Name = "Склад";
    Store.cmdConnectClick();
    const std::vector<std::string> captions = View.Captions();
    EXPECT_EQ(captions.size(), 2u);
    EXPECT_TRUE(std::any_of(captions.begin(), captions.end(),
                            [](const std::string& c) { return c.find("там") != std::string::npos; }));
    ASSERT_EQ(View.Messages.size(), 1u);
    EXPECT_NE(View.Messages[0].find("с другого компьютера (файл \"Ordelin (2).dat\"): добавлено 1"), std::string::npos)
        << View.Messages[0];
    EXPECT_FALSE(std::filesystem::exists("Ordelin (2).dat"));
    EXPECT_EQ(DatabaseRecords().size(), 2u);

    // The merge is one step of the undo: it takes the database back to this computer's tasks.
    ASSERT_TRUE(Store.CanUndo());
    View.Messages.clear();
    Store.Undo();
    EXPECT_EQ(DatabaseRecords().size(), 1u);
    EXPECT_EQ(View.Captions().size(), 1u);
    EXPECT_FALSE(Store.CanUndo());
}

}  // namespace
