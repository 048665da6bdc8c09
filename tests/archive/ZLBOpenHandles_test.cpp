// Members read from and written to files the caller holds open: the bytes are the handle's, whatever stands
// at the file's name by then, an extraction stops writing at the bound it is given, and a cut extraction
// still checks the whole member when asked to.
#include <gtest/gtest.h>

#include <filesystem>

#include "ArchiveTestSupport.h"
#include "platform/File.h"

using namespace ztest;
namespace fsys = ordelin::platform;

namespace {

class ZLBOpenHandles : public ScratchTest {};

Bytes Written(fsys::File& file) {
    Bytes out(static_cast<std::size_t>(file.Size()));
    file.Seek(0);
    if (!out.empty()) {
        EXPECT_EQ(file.Read(out.data(), out.size()), out.size());
    }
    return out;
}

TEST_F(ZLBOpenHandles, AddAndReplaceTakeTheHandlesBytesNotWhatStandsAtTheName) {
    const Bytes first = TextLike(9000, 3);
    const Bytes second = Random(4000, 5);
    Put("decoy", "not these bytes");
    TZLBArchive a;
    a.CreateArchive(P("x.zlb"));
    {
        fsys::File source = fsys::CreateFileAfresh(P("w.unp"));
        source.Write(first.data(), first.size());
        // Another file renamed over the name after it was written: never read.
        std::filesystem::rename(P("decoy"), P("w.unp"));
        a.AddFileFrom(source, P("w.unp"));
    }
    ASSERT_EQ(a.GetFileCount(), 1);
    EXPECT_EQ(a.FindFile("w.unp"), 0);
    {
        fsys::File out = fsys::CreateFileAfresh(P("out1"));
        a.ExtractFileTo(0, out);
        EXPECT_EQ(Written(out), first);
    }
    {
        fsys::File source = fsys::CreateFileAfresh(P("other-name"));
        source.Write(second.data(), second.size());
        std::filesystem::remove(P("other-name"));
        std::filesystem::create_symlink(P("out1"), P("other-name"));
        a.ReplaceFileFrom(source, 0);
    }
    // The member keeps its stored name; its bytes are the handle's.
    EXPECT_EQ(a.FindFile("w.unp"), 0);
    fsys::File out = fsys::CreateFileAfresh(P("out2"));
    a.ExtractFileTo(0, out);
    EXPECT_EQ(Written(out), second);
    EXPECT_THROW(a.ReplaceFileFrom(out, 1), EZLBError);
}

TEST_F(ZLBOpenHandles, ExtractionWritesAtMostTheBoundAndStillChecksTheWholeMember) {
    const Bytes content = TextLike(50000, 9);
    {
        TZLBArchive a;
        a.CreateArchive(P("x.zlb"));
        AddMember(a, P("m.txt"), content);
    }
    struct Case {
        const char* Why;
        std::int64_t Bound;
        std::size_t Expected;
    };
    for (const Case& c : {Case{"no bound", -1, content.size()}, Case{"a bound inside", 12345, 12345},
                          Case{"a bound past the end", 90000, content.size()}, Case{"nothing", 0, 0}}) {
        SCOPED_TRACE(c.Why);
        for (const bool check : {false, true}) {
            TZLBArchive a;
            a.SetCheckCRC(check);
            a.OpenArchive(P("x.zlb"));
            fsys::File out = fsys::CreateFileAfresh(P("out"));
            EXPECT_EQ(a.ExtractFileTo(0, out, c.Bound), static_cast<std::int64_t>(c.Expected));
            EXPECT_EQ(Written(out), Bytes(content.begin(), content.begin() + static_cast<long>(c.Expected)));
        }
    }

    // A member whose CRC does not match: found by the check even where the bound cut the writing short.
    TZLBArchive a;
    a.OpenArchive(P("x.zlb"));
    TZLBFileEntry entry;
    a.GetFileEntry(0, entry);
    entry.CRC ^= 1;
    a.SetFileEntry(0, entry);
    a.SetCheckCRC(true);
    fsys::File out = fsys::CreateFileAfresh(P("out"));
    EXPECT_THROW(a.ExtractFileTo(0, out, 100), EZLBError);
    a.SetCheckCRC(false);
    fsys::File again = fsys::CreateFileAfresh(P("again"));
    EXPECT_EQ(a.ExtractFileTo(0, again, 100), 100);
}

}  // namespace
