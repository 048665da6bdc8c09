// The sync state: what one sync writes the next reads back whole, and a damaged or cut-off file is an
// error, never taken for a first sync (which would pair afresh and could double tasks).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "taskstore/TaskFields.h"
#include "taskstore/caldav/TSyncState.h"
#include "tests/support/ScratchFolder.h"

namespace {

using namespace caldav;

// Fields in the file are separated by tabs and entries by line breaks, so the values here carry
// tabs, line breaks and a backslash of their own. Without escaping, such a value would split into
// extra fields or lines when read back.
TEST(SyncState, ReadsBackWhatWasWritten) {
    testsupport::ScratchFolder folder("syncstate");
    TSyncState state;
    state.ListUrl = "http://127.0.0.1:5232/phone/tasks/";
    TSyncEntry e;
    e.Href = "/phone/tasks/a b.ics";
    e.Uid = "u\t1\\x";
    e.ETag = "\"e-1\"";
    e.Base = {"Работа", "две\r\nстроки\tтаб", tsImportant};
    StoreProgramName(e.Local, "Работа");
    // The record's text is shorter than the one in Base, so a reader that filled one from the
    // other would be caught.
    StoreText(e.Local, "две\r\nстроки");
    e.Local.Status = 7;
    e.Local.Date = 45352.0;
    // The second entry is all empty fields and must still come back as an entry, not be skipped as
    // a blank line.
    state.Entries = {e, TSyncEntry{}};
    const std::string path = folder.File("sub/state");
    SaveSyncState(path, state);
    const auto back = LoadSyncState(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ListUrl, state.ListUrl);
    ASSERT_EQ(back->Entries.size(), 2u);
    const TSyncEntry& b = back->Entries[0];
    EXPECT_EQ(b.Href, e.Href);
    EXPECT_EQ(b.Uid, e.Uid);
    EXPECT_EQ(b.ETag, e.ETag);
    EXPECT_EQ(b.Base, e.Base);
    EXPECT_EQ(TextOf(b.Local), "две\r\nстроки");
    EXPECT_EQ(b.Local.Status, 7);
    EXPECT_EQ(b.Local.Date, 45352.0);
    // The file holds task texts, so it must be closed to everyone but its owner. The mask is 077:
    // mode 0600 leaves nothing, while 0640 would leave 040 and fail.
    const auto perms = std::filesystem::status(path).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

// The list's version is kept beside the address, and a state written without one (by an earlier Ordelin,
// or after a sync that left something to send) reads back with none, so the next sync reads the list.
TEST(SyncState, KeepsTheListVersionAndReadsAStateWithout) {
    testsupport::ScratchFolder folder("syncstate");
    for (const std::string& version : {std::string("sync-token http://radicale.org/ns/sync/ab\tc"), std::string()}) {
        SCOPED_TRACE(version.empty() ? "no version" : version);
        TSyncState state;
        state.ListUrl = "http://127.0.0.1:5232/phone/tasks/";
        state.ListVersion = version;
        // Both rounds save to the same path, so the second also shows that a save replaces the
        // earlier file, version included.
        const std::string path = folder.File("state");
        SaveSyncState(path, state);
        std::ifstream in(path);
        std::string head;
        std::getline(in, head);
        // The first and the last tab are the same one when the line has a single separator, as it
        // does without a version. A version adds a second separator, so the two positions differ.
        EXPECT_EQ(head.find('\t') == head.rfind('\t'), version.empty()) << head;
        const auto back = LoadSyncState(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->ListUrl, state.ListUrl);
        EXPECT_EQ(back->ListVersion, version);
    }
}

// A missing file gives an empty result, which the caller can take for a first sync; a file that
// exists but can't be read whole throws, so the two can't be confused.
TEST(SyncState, NoFileIsAFirstSyncADamagedOneAnError) {
    testsupport::ScratchFolder folder("syncstate");
    EXPECT_FALSE(LoadSyncState(folder.File("none")));
    TSyncState state;
    state.Entries.resize(2);
    SaveSyncState(folder.File("s"), state);
    const std::string whole = folder.Read("s");
    struct Case {
        const char* Name;
        std::string Bytes;
    };
    // The last line is "end" and its line break, four bytes, so dropping four leaves complete
    // entries with no end mark. The last row keeps the genuine first line and a proper end line,
    // so the entry with two fields is its only flaw.
    const Case cases[] = {
        {"cut off before its end line", whole.substr(0, whole.size() - 4)},
        {"empty", ""},
        {"another file", "hello\n"},
        {"a line with too few fields", whole.substr(0, whole.find('\n') + 1) + "a\tb\nend\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        folder.Write("bad", c.Bytes);
        EXPECT_THROW(LoadSyncState(folder.File("bad")), std::runtime_error);
    }
}

TEST(SyncState, LivesInTheStateFolderOutsideTheSyncedOne) {
    const char* old = std::getenv("XDG_STATE_HOME");
    // The value is copied before the first setenv, which may invalidate the pointer getenv gave.
    // After that, old serves only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("XDG_STATE_HOME", "/x/state", 1);
    EXPECT_EQ(StateFolder(), "/x/state/ordelin");
    const std::string a = StatePath("/d/one/Ordelin.dat", "http://127.0.0.1/l/");
    EXPECT_EQ(a.rfind("/x/state/ordelin/", 0), 0u);
    EXPECT_NE(a, StatePath("/d/two/Ordelin.dat", "http://127.0.0.1/l/")) << "another database, another state";
    EXPECT_NE(a, StatePath("/d/one/Ordelin.dat", "http://127.0.0.1/m/")) << "another list, another state";
    // A relative XDG_STATE_HOME is ignored and the folder under HOME is used instead. HOME is
    // given a value if it has none, because both the fallback and the expected string need one.
    setenv("XDG_STATE_HOME", "relative", 1);
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/h", 1);
    EXPECT_EQ(StateFolder(), std::string(std::getenv("HOME")) + "/.local/state/ordelin");
    if (old)
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

}  // namespace
