// A damaged database set aside: the message says where it went and, when kept versions exist, how to
// bring the tasks back from the newest one that can be restored.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/StoreFixture.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/TaskMessages.h"

namespace fs = std::filesystem;

namespace {

class DamagedMessageTest : public StoreFixture {
protected:
    std::string KeptAs() const {
        for (const auto& entry : fs::directory_iterator(Folder.Path()))
            if (entry.path().filename().string().rfind("Ordelin.dat.damaged-", 0) == 0) return entry.path().string();
        return {};
    }
    void Damage() { Folder.Write("Ordelin.dat", "no archive at all"); }
};

TEST_F(DamagedMessageTest, WithoutVersionsTheMessageSaysOnlyWhereTheFileWent) {
    Damage();
    View.Messages.clear();
    Store.LoadDatabase(Db());
    ASSERT_FALSE(KeptAs().empty());
    EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::DamagedKept(KeptAs())}));
}

TEST_F(DamagedMessageTest, WithVersionsTheMessageNamesTheRestoreAndTheNewestGoodVersion) {
    Store.OnBeforeReplace = TVersionStore::KeepBeforeReplace();
    WriteDatabase({Task("P", "a"), Task("P", "b"), Task("Q", "c")});
    Open("P");
    // Two saves keep two versions: the table of three tasks, then the one of four.
    for (const char* text : {"d", "e"}) {
        View.To = "P";
        View.Text = text;
        Store.cmdAddClick();
    }
    const auto versions = TVersionStore(Db()).List();
    ASSERT_EQ(versions.size(), 2u);
    ASSERT_EQ(versions[0].TaskCount, 4);
    Damage();
    View.Messages.clear();
    Store.LoadDatabase(Db());
    ASSERT_FALSE(KeptAs().empty());
    ASSERT_EQ(View.Messages.size(), 1u);
    const std::string& told = View.Messages[0];
    EXPECT_EQ(told, TaskMessages::DamagedKeptRestorable(KeptAs(), versions[0].Stamp.DateText(),
                                                        versions[0].Stamp.TimeText(), 4));
    for (const std::string& piece : {std::string("Подключение → Восстановить версию…"), std::string("ordelin versions"),
                                     versions[0].Stamp.DateText(), std::string("заданий: 4")})
        EXPECT_NE(told.find(piece), std::string::npos) << piece;
}

}  // namespace
