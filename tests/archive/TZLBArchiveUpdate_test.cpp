// AddFile, ReplaceFile and BuildFileList.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "ArchiveTestSupport.h"
#include "archive/ZLBPath.h"
#include "platform/FaultInjection.h"
#include "platform/FileSystem.h"

using namespace ztest;
namespace fsys = ordelin::platform;

namespace {

// Changes archives through AddFile and ReplaceFile and checks the result on disk, in the entries
// held in memory and in the files extracted again; BuildFileList is tested on plain folders. A
// successful change builds a new archive, swaps it in and reopens it, so entries can be read from
// the same object right after the call. Tests of refused or failed changes keep a copy of the
// archive's bytes from before, which must still match. Some of them alter the disk behind an open
// object.
class ZLBUpdate : public ScratchTest {
protected:
    // Returns copies, so a list taken before a change can be compared with one taken after it.
    std::vector<TZLBFileEntry> EntriesOf(TZLBArchive& a) {
        std::vector<TZLBFileEntry> out(static_cast<std::size_t>(a.GetFileCount()));
        for (int i = 0; i < a.GetFileCount(); ++i) a.GetFileEntry(i, out[static_cast<std::size_t>(i)]);
        return out;
    }
};

TEST_F(ZLBUpdate, AddToANewArchiveBringsTheFileIntoBeing) {
    TZLBArchive a;
    a.CreateArchive(P("new.zlb"));
    int opened = 0;
    // Set after CreateArchive, so the one event counted belongs to AddFile.
    a.OnArchiveOpened = [&](TZLBArchive&) { ++opened; };
    AddMember(a, P("a.txt"), TextLike(500));
    EXPECT_TRUE(std::filesystem::exists(P("new.zlb")));
    EXPECT_FALSE(a.IsNewArchive());
    EXPECT_EQ(opened, 1) << "reopened from the new file";
    ASSERT_EQ(a.GetFileCount(), 1);
    TZLBFileEntry e;
    a.GetFileEntry(0, e);
    EXPECT_EQ(e.DataOffset, 0);
    EXPECT_EQ(Name(e.FileName), "a.txt");
    // A single member at offset 0 means that the registry starts where its stored bytes end.
    EXPECT_EQ(a.ArchiveInfo().RegistryOffset, e.StoredSize);
}

TEST_F(ZLBUpdate, StoredOrCompressedByStrictShortening) {
    // Find contents whose level-6 stream is exactly as long as they are, and one byte longer.
    const Bytes head = Random(300);
    Bytes equal, longer;
    // The random head keeps the stream longer than the contents at first. An added 'a' lengthens
    // the contents by one byte but the stream by hardly anything, so the gap closes as k grows
    // until both lengths agree.
    for (std::size_t k = 0; k < 400 && equal.empty(); ++k) {
        Bytes c = head;
        c.insert(c.end(), k, 'a');
        if (Deflate(c, Z_DEFAULT_COMPRESSION).size() == c.size()) equal = c;
    }
    ASSERT_FALSE(equal.empty()) << "no content found whose stream is as long as itself";
    // At k = 0 this tries the equal contents themselves, which fail the strict comparison. The
    // loop has no limit and ends because a longer run of one letter compresses ever better.
    for (std::size_t k = 0; longer.empty(); ++k) {
        Bytes c = equal;
        c.insert(c.end(), k, 'a');
        if (Deflate(c, Z_DEFAULT_COMPRESSION).size() < c.size()) longer = c;
    }
    struct Case {
        const char* name;
        Bytes content;
        int stored;
    };
    // Equal length is no gain, so that member goes in plain. So does the ten-byte text, too short
    // to make up for what the stream itself adds.
    const std::vector<Case> cases = {
        {"empty", {}, 1}, {"equal", equal, 1}, {"shorter", longer, 0}, {"ten", TextLike(10), 1}};
    TZLBArchive a;
    a.CreateArchive(P("x.zlb"));
    for (const Case& c : cases) AddMember(a, P(c.name), c.content);
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[static_cast<std::size_t>(i)];
        TZLBFileEntry e;
        a.GetFileEntry(i, e);
        EXPECT_EQ(e.Stored, c.stored) << c.name;
        EXPECT_EQ(e.Level, c.stored ? fcNone : fcDefault) << c.name;
        EXPECT_EQ(e.FileSize, static_cast<std::int32_t>(c.content.size())) << c.name;
        EXPECT_EQ(e.StoredSize, c.stored ? e.FileSize : static_cast<std::int32_t>(Deflate(c.content, -1).size()));
        EXPECT_EQ(e.CRC, Crc(c.content)) << c.name;
    }
}

TEST_F(ZLBUpdate, DuplicateKeysAreRefused) {
    TZLBArchive a;
    a.CreateArchive(P("x.zlb"));
    std::filesystem::create_directories(root / "other");
    AddMember(a, P("a.txt"), TextLike(50));
    const Bytes before = ReadAll(P("x.zlb"));
    // Without SavePaths the folder is not part of the key, and letter case is ignored, so
    // other/A.TXT collides with a.txt.
    WriteAll(P("other/A.TXT"), std::string("x"));
    EXPECT_EQ(ErrorOf([&] { a.AddFile(P("other/A.TXT")); }), "File already exists");
    EXPECT_EQ(ReadAll(P("x.zlb")), before);
    EXPECT_EQ(a.GetFileCount(), 1);
}

// With SavePaths the folder is stored with backslashes, everything up to its first colon dropped and
// the bytes behind the shortened text left as they were; the drive then plays no part in look-ups.
// Folders named "C:" exist only on POSIX; WinArchivePaths covers real drive letters.
#ifndef _WIN32
TEST_F(ZLBUpdate, SavedPathsDropTheDrive) {
    std::filesystem::create_directories(root / "C:" / "data");
    std::filesystem::create_directories(root / "D:" / "DATA");
    std::filesystem::create_directories(root / "plain");
    TZLBArchive a;
    a.SetSavePaths(true);
    a.CreateArchive(P("x.zlb"));
    AddMember(a, P("C:/data/a.txt"), TextLike(40));
    AddMember(a, P("plain/b.txt"), TextLike(40));

    TZLBFileEntry e;
    a.GetFileEntry(0, e);
    const std::string full = ZLBPath::ToStoredSeparators(root.string() + "/C:/data/");
    const std::size_t n = full.find(':') + 1;
    Bytes expected(256, 0);
    expected[0] = static_cast<std::uint8_t>(full.size() - n);
    std::copy(full.begin() + static_cast<std::ptrdiff_t>(n), full.end(), expected.begin() + 1);
    std::copy(full.end() - static_cast<std::ptrdiff_t>(n), full.end(), expected.begin() + 1 + (full.size() - n));
    EXPECT_EQ(FieldBytes(e.FilePath), expected);
    EXPECT_EQ(Name(e.FilePath), "\\data\\");
    EXPECT_EQ(Name(e.FileName), "a.txt");

    a.GetFileEntry(1, e);
    EXPECT_EQ(Name(e.FilePath), ZLBPath::ToStoredSeparators(root.string() + "/plain/")) << "no colon, nothing dropped";

    // This folder differs from the first in drive and letter case, and neither counts in the key.
    // FindFile drops the drive in the same way, so Z: matches too.
    WriteAll(P("D:/DATA/A.TXT"), std::string("other drive"));
    EXPECT_EQ(ErrorOf([&] { a.AddFile(P("D:/DATA/A.TXT")); }), "File already exists");
    EXPECT_EQ(a.FindFile("Z:\\data\\a.txt"), 0);
}
#endif

TEST_F(ZLBUpdate, ReplaceTheOnlyMember) {
    TZLBArchive a;
    a.SetCompressionLevel(fcMaximum);
    a.CreateArchive(P("x.zlb"));
    AddMember(a, P("w.dat"), TextLike(5000, 1));
    WriteAll(P("w.dat"), TextLike(9000, 2));
    a.ReplaceFile(P("w.dat"), 0);
    TZLBFileEntry e;
    a.GetFileEntry(0, e);
    EXPECT_EQ(e.DataOffset, 0);
    EXPECT_EQ(e.FileSize, 9000);
    EXPECT_EQ(a.ArchiveInfo().RegistryOffset, e.StoredSize);
    a.ExtractArchive(P("out/"));
    EXPECT_EQ(ReadAll(P("out/w.dat")), TextLike(9000, 2));
}

// Random data does not shrink, so the first member is stored plain and its stored size equals its
// length. Growing from 1000 to 1100 bytes therefore moves the later members by exactly 100,
// whether they are compressed or plain.
TEST_F(ZLBUpdate, ReplaceMovesLaterMembersByTheChange) {
    TZLBArchive a;
    a.CreateArchive(P("x.zlb"));
    AddMember(a, P("one"), Random(1000, 1));
    AddMember(a, P("two"), TextLike(3000));
    AddMember(a, P("three"), Random(500, 3));
    const auto before = EntriesOf(a);

    WriteAll(P("one"), Random(1100, 9));  // plain both times: 100 bytes longer
    a.ReplaceFile(P("one"), 0);
    const auto after = EntriesOf(a);
    EXPECT_EQ(after[0].StoredSize, before[0].StoredSize + 100);
    EXPECT_EQ(after[0].CRC, Crc(Random(1100, 9)));
    EXPECT_EQ(std::memcmp(&after[0].FileName, &before[0].FileName, 512), 0) << "name and path stay";
    for (int j : {1, 2}) {
        EXPECT_EQ(after[j].DataOffset, before[j].DataOffset + 100);
        // With the old offset put back into a copy, one comparison of the whole struct covers the
        // remaining fields.
        TZLBFileEntry moved = after[j];
        moved.DataOffset = before[j].DataOffset;
        EXPECT_EQ(std::memcmp(&moved, &before[j], sizeof moved), 0) << "only DataOffset changes";
    }
    // Reading the members back with CRC checks shows that the data moved along with the offsets.
    a.SetCheckCRC(true);
    a.ExtractArchive(P("out/"));
    EXPECT_EQ(ReadAll(P("out/two")), TextLike(3000));
    EXPECT_EQ(ReadAll(P("out/three")), Random(500, 3));
}

TEST_F(ZLBUpdate, ReplaceRefusals) {
    TZLBArchive a;
    a.CreateArchive(P("x.zlb"));
    AddMember(a, P("one"), TextLike(100));
    AddMember(a, P("two"), TextLike(100, 2));
    WriteAll(P("absent"), std::string("x"));
    const Bytes before = ReadAll(P("x.zlb"));
    struct Case {
        std::string file;
        int index;
        std::string error;
    };
    // The rows fix which check wins. The index is tested first, so -1 is reported even for a file
    // missing from the disk. After that the file must match the member at that index: "one" is in
    // the archive, but at 0, so index 1 is refused.
    for (const Case& c : std::vector<Case>{{P("one"), 1, "File not found in archive"},
                                           {P("absent"), 0, "File not found in archive"},
                                           {P("absent"), -1, "Index out of bounds"},
                                           {P("missing"), -1, "Index out of bounds"}})
        EXPECT_EQ(ErrorOf([&] { a.ReplaceFile(c.file, c.index); }), c.error) << c.file << " " << c.index;
    EXPECT_EQ(ReadAll(P("x.zlb")), before);
    a.CloseArchive();
    EXPECT_EQ(ErrorOf([&] { a.ReplaceFile(P("one"), 0); }), "No archive is currently open");
    EXPECT_EQ(ErrorOf([&] { a.AddFile(P("one")); }), "No archive is currently open");
}

// Failures while the new archive is built leave the archive and its folder as they were.
TEST_F(ZLBUpdate, FailuresBeforeTheSwapTouchNothing) {
    struct Case {
        const char* what;
        std::function<void(TZLBArchive&)> act;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"source missing on add", [this](TZLBArchive& a) { a.AddFile(P("nope")); },
         "Unable to open file (" + P("nope") + ")"},
        {"source missing on replace",
         [this](TZLBArchive& a) {
             // The file leaves the disk but remains a member, so the name check passes and the
             // failure comes from opening the source.
             std::filesystem::remove(P("one"));
             a.ReplaceFile(P("one"), 0);
         },
         "Unable to open file (" + P("one") + ")"},
        {"archive gone",
         [this](TZLBArchive& a) {
             std::filesystem::rename(P("x.zlb"), P("moved"));
             WriteAll(P("three"), std::string("3"));
             // The archive has to be moved back before the error goes on, because the checks after
             // the call read x.zlb.
             try {
                 a.AddFile(P("three"));
             } catch (...) {
                 std::filesystem::rename(P("moved"), P("x.zlb"));
                 throw;
             }
         },
         "Unable to open file (" + P("x.zlb") + ")"},
    };
    for (const Case& c : cases) {
        TZLBArchive a;
        a.CreateArchive(P("x.zlb"));
        AddMember(a, P("one"), TextLike(100));
        AddMember(a, P("two"), TextLike(200));
        const Bytes before = ReadAll(P("x.zlb"));
        const auto entries = EntriesOf(a);
        EXPECT_EQ(ErrorOf([&] { c.act(a); }), c.error) << c.what;
        EXPECT_EQ(ReadAll(P("x.zlb")), before) << c.what;
        const auto now = EntriesOf(a);
        ASSERT_EQ(now.size(), entries.size()) << c.what << ": the registry in memory is rolled back";
        EXPECT_EQ(std::memcmp(now.data(), entries.data(), now.size() * sizeof(TZLBFileEntry)), 0) << c.what;
        // rfind at position 0 is a prefix test. Names that begin with a capital ZLB count as
        // leftovers; the test's own x.zlb does not match.
        for (const auto& f : Files()) EXPECT_NE(f.rfind("ZLB", 0), 0u) << c.what << ": left " << f;
        // CreateArchive refuses a name that exists, and the next case uses x.zlb again, so the
        // folder is emptied.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
}

// The copy trusts the trailer read at open time: a file that was never opened as an archive, or was
// replaced since, is not rebuilt from it.
TEST_F(ZLBUpdate, FileChangedSinceOpeningIsNotRebuilt) {
    WriteAll(P("notes.txt"), std::string("a user's own file, not an archive, much longer than a trailer"));
    WriteAll(P("m.txt"), TextLike(100));
    // victim is the file whose bytes must not change. error defaults to the text for a changed
    // file, which the second row uses by leaving it out.
    struct Case {
        const char* what;
        std::function<void(TZLBArchive&)> prepare;
        std::string victim;
        std::string error = "The archive file appears to be corrupted";
    };
    const std::vector<Case> cases = {
        // A refused create leaves a name, not an archive: there is nothing to add to.
        {"add after a refused create",
         [this](TZLBArchive& a) {
             EXPECT_EQ(ErrorOf([&] { a.CreateArchive(P("notes.txt")); }), "File already exists");
         },
         P("notes.txt"), "No archive is currently open"},
        {"archive replaced by another writer",
         [this](TZLBArchive& a) {
             a.CreateArchive(P("x.zlb"));
             AddMember(a, P("one"), TextLike(300));
             // A second object adds to the same file, so what the first one remembers no longer
             // fits the disk. Rebuilding from that would lose the member added here.
             TZLBArchive other;
             other.OpenArchive(P("x.zlb"));
             AddMember(other, P("two"), TextLike(300, 2));
         },
         P("x.zlb")},
    };
    for (const Case& c : cases) {
        TZLBArchive a;
        c.prepare(a);
        const Bytes before = ReadAll(c.victim);
        EXPECT_EQ(ErrorOf([&] { a.AddFile(P("m.txt")); }), c.error) << c.what;
        EXPECT_EQ(ReadAll(c.victim), before) << c.what;
    }
}

TEST_F(ZLBUpdate, AddProgressComesPerFullCompressedBlock) {
    const Bytes noise = Random(300000);
    // Noise does not shrink, so the stream is about 300000 bytes long: four full blocks make
    // 262144, and the unfilled rest gets no call. Level 1 has to match the fcFastest set below, or
    // the block counts could differ.
    const std::size_t blocks = Deflate(noise, 1).size() / 65536;
    ASSERT_EQ(blocks, 4u);
    TZLBArchive a;
    a.SetCompressionLevel(fcFastest);
    a.CreateArchive(P("x.zlb"));
    std::vector<std::pair<std::string, int>> calls;
    a.OnProgress = [&](const std::string& m, int p) { calls.emplace_back(m, p); };
    AddMember(a, P("n.bin"), noise);
    std::vector<int> pct;
    for (const auto& [m, p] : calls)
        if (m == "Updating " + P("n.bin")) pct.push_back(p);
    ASSERT_EQ(pct.size(), blocks);
    EXPECT_TRUE(std::is_sorted(pct.begin(), pct.end()));
    // One block stands for about 22 percent of the input (65536 of 300000), so the bound of 15
    // leaves some room.
    EXPECT_GT(pct.front(), 15);
    EXPECT_LE(pct.back(), 100);

    calls.clear();
    AddMember(a, P("small.txt"), TextLike(100000));  // compresses below one block: no progress
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.first.rfind("Updating", 0) == 0; }), 0);
}

// When the compressed registry cannot be written, the entries go in plain and the archive still opens.
TEST_F(ZLBUpdate, RegistryFallsBackToPlainEntries) {
    WriteAll(P("a.txt"), TextLike(1000));
    TZLBArchive a;
    a.CreateArchive(P("x.zlb"));
    {
        // Writes: the member's stream, then the registry's stream, which fails.
        fsys::FaultScope fault(2, EIO, static_cast<unsigned>(fsys::FaultOp::Write));
        // AddFile must succeed in spite of the fault. The scope ends before the archive is read
        // back and extracted, so later writes are not affected.
        a.AddFile(P("a.txt"));
        EXPECT_TRUE(fsys::FaultInjection::Fired());
    }
    const Bytes file = ReadAll(P("x.zlb"));
    const TZLBArchiveInfo t = Trailer(file);
    EXPECT_EQ(t.RegistryCompressed, 0);
    EXPECT_EQ(t.RegistrySize, 0);
    EXPECT_EQ(file.size(), std::size_t(t.RegistryOffset) + 532 + 36);
    // A second object reads the archive from disk, so entries still in the first one's memory
    // cannot hide an unreadable registry.
    TZLBArchive b;
    ASSERT_TRUE(b.OpenArchive(P("x.zlb")));
    b.SetCheckCRC(true);
    b.ExtractArchive(P("out/"));
    EXPECT_EQ(ReadAll(P("out/a.txt")), TextLike(1000));
}

TEST_F(ZLBUpdate, BuildFileListWalksSubfoldersFirst) {
    std::filesystem::create_directories(root / "x" / "sub" / "deeper");
    WriteAll(P("x/a.txt"), std::string("a"));
    WriteAll(P("x/sub/b.txt"), std::string("b"));
    WriteAll(P("x/sub/deeper/c.txt"), std::string("c"));
    const char sep = fsys::PathSeparator;
    const std::string x = P("x"), sub = x + sep + "sub", deeper = sub + sep + "deeper";

    // The expected order follows the file system's own order within each folder.
    auto inOrder = [](const std::string& folder, bool dirs, const std::vector<std::string>& afterLines) {
        // afterLines holds the lines that come before this folder's own, so in the nested calls
        // below the innermost folder stands first.
        std::vector<std::string> out;
        for (const auto& d : fsys::ListDirectory(folder))
            if (!d.IsDirectory || dirs) out.push_back(folder + fsys::PathSeparator + d.Name);
        std::vector<std::string> all = afterLines;
        all.insert(all.end(), out.begin(), out.end());
        return all;
    };
    struct Case {
        bool recurse, savePaths;
        std::vector<std::string> expected;
    };
    // Lines are appended, so "kept" stays in front. With recursion alone the files follow as
    // c.txt, b.txt, a.txt, each with its folder. With savePaths the folders get lines of their
    // own, even when recursion is off and they are not entered.
    const std::vector<Case> cases = {
        {false, false, inOrder(x, false, {"kept"})},
        {false, true, inOrder(x, true, {"kept"})},
        {true, false, inOrder(x, false, inOrder(sub, false, inOrder(deeper, false, {"kept"})))},
        {true, true, inOrder(x, true, inOrder(sub, true, inOrder(deeper, true, {"kept"})))},
    };
    for (const Case& c : cases) {
        TZLBArchive a;
        a.SetRecursePaths(c.recurse);
        a.SetSavePaths(c.savePaths);
        std::vector<std::string> list = {"kept"};
        // The folder is passed with a closing separator, yet the expected lines have a single one
        // before the name.
        a.BuildFileList(x + sep, list);
        EXPECT_EQ(list, c.expected) << c.recurse << c.savePaths;
    }
    TZLBArchive a;
    std::vector<std::string> list;
    // An empty name and a missing folder add nothing and raise no error.
    a.BuildFileList("", list);
    a.BuildFileList(P("missing"), list);
    EXPECT_TRUE(list.empty());
}

}  // namespace
