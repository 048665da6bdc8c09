// The stored sync settings that `ordelin sync setup` and the window's dialog share: what one writes the
// other reads back, a value with a line break (which would make a second key) is refused with the file
// left as it was, and no file reads as no setup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "taskstore/caldav/TSyncSettings.h"
#include "tests/support/ScratchFolder.h"

namespace {

class SyncSettings : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        FOld = old ? old : "";
        FHadOld = old != nullptr;
        setenv("XDG_CONFIG_HOME", Folder.Path().c_str(), 1);
    }
    void TearDown() override {
        if (FHadOld)
            setenv("XDG_CONFIG_HOME", FOld.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    testsupport::ScratchFolder Folder{"sync-settings"};
    std::string FOld;
    bool FHadOld = false;
};

TEST_F(SyncSettings, WhatIsSavedIsReadBackFromTheOneFile) {
    EXPECT_EQ(caldav::SyncSettingsPath(), Folder.File("ordelin/sync.conf"));
    const caldav::TSyncSettings none = caldav::LoadSyncSettings();
    EXPECT_TRUE(none.Url.empty() && none.User.empty() && none.List.empty());
    struct TRow {
        const char* Name;
        caldav::TSyncSettings Settings;
    };
    const TRow rows[] = {
        {"a list's own address", {"https://dav.example.org/anna/tasks/", "anna", ""}},
        {"a server and a list name", {"https://dav.example.org/", "anna", "Задачи дома"}},
        {"an equals sign in a value", {"https://dav.example.org/?a=b", "anna=1", "x=y"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_TRUE(caldav::SaveSyncSettings(row.Settings));
        const caldav::TSyncSettings read = caldav::LoadSyncSettings();
        EXPECT_EQ(read.Url, row.Settings.Url);
        EXPECT_EQ(read.User, row.Settings.User);
        EXPECT_EQ(read.List, row.Settings.List);
    }
}

TEST_F(SyncSettings, AValueWithALineBreakIsRefusedAndTheFileKept) {
    ASSERT_TRUE(caldav::SaveSyncSettings({"https://dav.example.org/", "anna", "Задачи"}));
    const std::string before = Folder.Read("ordelin/sync.conf");
    const caldav::TSyncSettings rows[] = {
        {"https://dav.example.org/\nuser=mallory", "anna", ""},
        {"https://dav.example.org/", "anna\r", ""},
        {"https://dav.example.org/", "anna", "a\nurl=https://elsewhere/"},
    };
    for (const caldav::TSyncSettings& row : rows) {
        SCOPED_TRACE(row.Url + "|" + row.User + "|" + row.List);
        EXPECT_FALSE(caldav::SaveSyncSettings(row));
        EXPECT_EQ(Folder.Read("ordelin/sync.conf"), before);
    }
}

}  // namespace
