// The stamp tells a file apart from the one stamped before: another file moved into its place, the same
// file written again, a file gone; and it stays equal while nothing happened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/FileStamp.h"
#include "tests/support/ScratchFolderTest.h"

using ordelin::platform::FileStamp;
using ordelin::platform::TakeFileStamp;

namespace {

class FileStampTest : public ScratchFolderTest {
public:
    // The table's changes reach the folder through these.
    using ScratchFolderTest::Get;
    using ScratchFolderTest::P;
    using ScratchFolderTest::Put;
};

TEST_F(FileStampTest, ReadsTheTailThroughTheSameHandle) {
    Put("db", "0123456789abcdef");
    const FileStamp stamp = TakeFileStamp(P("db"), 4);
    EXPECT_TRUE(stamp.Exists);
    EXPECT_TRUE(stamp.Regular);
    EXPECT_EQ(stamp.Size, 16);
    EXPECT_EQ(stamp.Tail, "cdef");
    // A file shorter than the tail gives what it has.
    Put("short", "ab");
    EXPECT_EQ(TakeFileStamp(P("short"), 36).Tail, "ab");
    EXPECT_EQ(TakeFileStamp(P("db"), 4), stamp);
}

TEST_F(FileStampTest, NothingThereIsNotAnError) {
    const FileStamp stamp = TakeFileStamp(P("missing"), 36);
    EXPECT_FALSE(stamp.Exists);
    EXPECT_EQ(stamp, FileStamp{});
}

TEST_F(FileStampTest, EveryKindOfChangeIsSeen) {
    struct Row {
        const char* Name;
        void (*Change)(FileStampTest&);
    };
    const Row rows[] = {
        {"OtherFileMovedIn",
         [](FileStampTest& t) {
             // The same bytes and the same time: only the file's identity differs.
             t.Put("new", t.Get("db"));
             std::filesystem::last_write_time(t.P("new"), std::filesystem::last_write_time(t.P("db")));
             std::filesystem::rename(t.P("new"), t.P("db"));
         }},
        {"RewrittenInPlaceSameSize", [](FileStampTest& t) { t.Put("db", "0123456789abcdeX"); }},
        {"TimeChangedOnly",
         [](FileStampTest& t) {
             std::filesystem::last_write_time(t.P("db"),
                                              std::filesystem::last_write_time(t.P("db")) + std::chrono::seconds(3));
         }},
        {"Grown", [](FileStampTest& t) { t.Put("db", "0123456789abcdef+"); }},
        {"Removed", [](FileStampTest& t) { std::filesystem::remove(t.P("db")); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Put("db", "0123456789abcdef");
        const FileStamp before = TakeFileStamp(P("db"), 4);
        // Old-style clocks count in coarse steps: a rewrite must not hide in the same tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        row.Change(*this);
        EXPECT_NE(TakeFileStamp(P("db"), 4), before);
    }
}

TEST_F(FileStampTest, AFolderIsNotARegularFile) {
    std::filesystem::create_directory(P("folder"));
#ifndef _WIN32
    const FileStamp stamp = TakeFileStamp(P("folder"), 36);
    EXPECT_TRUE(stamp.Exists);
    EXPECT_FALSE(stamp.Regular);
    EXPECT_TRUE(stamp.Tail.empty());
#else
    EXPECT_ANY_THROW(TakeFileStamp(P("folder"), 36));
#endif
}

}  // namespace
