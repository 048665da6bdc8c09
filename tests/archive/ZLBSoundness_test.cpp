// Where a careless archive component would lose or expose data: the swap, untrusted trailers and
// entries, and names that would lead extraction out of its folder.
#include <gtest/gtest.h>

#include <cerrno>

#include "ArchiveTestSupport.h"
#include "platform/FaultInjection.h"
#include "platform/FileError.h"

using namespace ztest;
namespace fsys = ordelin::platform;

namespace {

// Records where the temporary file is made.
class TempWatch : public TZLBArchive {
public:
    // The base call settles the name, so it is recorded only afterwards; recording first would
    // store whatever the caller passed in.
    void MakeTempFileName(std::string& Name) override {
        TZLBArchive::MakeTempFileName(Name);
        made.push_back(Name);
    }
    std::vector<std::string> made;
};

// Starts each test with a two-member archive, "work" at index 0 and "second" at index 1, and then
// rewrites "work" on disk. A replace therefore has new content to bring in, and oldBytes holds the
// archive as it was before.
class ZLBSwap : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        a.SetCompressionLevel(fcMaximum);
        a.CreateArchive(P("db.zlb"));
        AddMember(a, P("work"), TextLike(20000, 1));
        AddMember(a, P("second"), Random(3000));
        oldBytes = ReadAll(P("db.zlb"));
        WriteAll(P("work"), TextLike(30000, 2));
        // Building the archive may have recorded names too. Clearing them lets a test expect
        // exactly one name from a single replace.
        a.made.clear();
    }
    void TearDown() override {
        // Disarmed before the folder is cleaned up, so a fault left armed by a test that ended
        // early cannot hit the cleanup or the next test.
        fsys::FaultInjection::Disarm();
        ScratchTest::TearDown();
    }
    bool NoTempLeft() {
        for (const auto& f : Files())
            if (f.rfind("ZLB", 0) == 0) return false;
        return true;
    }
    TempWatch a;
    Bytes oldBytes;
};

TEST_F(ZLBSwap, TemporaryFileLivesBesideTheArchive) {
    a.ReplaceFile(P("work"), 0);
    ASSERT_EQ(a.made.size(), 1u);
    // A rename works only within one file system. A temporary file in the archive's own folder can
    // be moved over the archive without copying.
    EXPECT_EQ(std::filesystem::path(a.made[0]).parent_path(), root);
    EXPECT_EQ(std::filesystem::path(a.made[0]).filename().string().rfind("ZLB", 0), 0u);
    EXPECT_TRUE(NoTempLeft());
    EXPECT_NE(ReadAll(P("db.zlb")), oldBytes);
}

// The move, the flush or the close failing: the old archive stays byte for byte, the temporary file
// goes, the failure is reported and the component still describes the old archive.
TEST_F(ZLBSwap, FailedSwapKeepsTheOldArchive) {
    struct Case {
        const char* what;
        fsys::FaultOp op;
        int error;
    };
    // The cases share the archive object a, so each one after the first also shows that the
    // failure before it left the component usable.
    for (const Case& c : std::vector<Case>{{"move across devices", fsys::FaultOp::Rename, EXDEV},
                                           {"move refused", fsys::FaultOp::Rename, EACCES},
                                           {"flush", fsys::FaultOp::Flush, EIO},
                                           {"close", fsys::FaultOp::Close, ENOSPC},
                                           {"temp file", fsys::FaultOp::TempFile, EACCES}}) {
        TZLBFileEntry before;
        // Entry 1 is not the member being replaced. If it changes after a failure, the component
        // has taken over part of the new archive's registry.
        a.GetFileEntry(1, before);
        {
            // Fails the first operation of the given kind. The inner block ends the fault before
            // the checks below read the archive and list the folder.
            fsys::FaultScope fault(1, c.error, static_cast<unsigned>(c.op));
            try {
                a.ReplaceFile(P("work"), 0);
                // Reached only when ReplaceFile returns normally. An exception of another type is
                // not caught here and fails the test by leaving its body.
                ADD_FAILURE() << c.what << ": reported as success";
            } catch (const fsys::FileError& e) {
                EXPECT_EQ(e.Code(), c.error) << c.what;
            }
            EXPECT_TRUE(fsys::FaultInjection::Fired()) << c.what;
        }
        EXPECT_EQ(ReadAll(P("db.zlb")), oldBytes) << c.what;
        EXPECT_TRUE(NoTempLeft()) << c.what;
        TZLBFileEntry now;
        a.GetFileEntry(1, now);
        // Comparing the raw bytes covers every field of the entry without naming them.
        EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0) << c.what;
        // Still usable: the next replace works.
    }
    a.ReplaceFile(P("work"), 0);
    a.SetCheckCRC(true);
    a.ExtractArchive(P("out/"));
    EXPECT_EQ(ReadAll(P("out/work")), TextLike(30000, 2));
}

// Every counted file operation of a replace, failed in turn: the archive on disk is always the old one
// or the complete new one, never a mix and never missing, and a failure is never silent.
TEST_F(ZLBSwap, EveryFailingStepLeavesAWholeArchive) {
    // Step 0 makes this a counting run: the replace goes through, and Count() then tells how many
    // steps the loop has to fail.
    fsys::FaultInjection::Arm(0, 0);
    a.ReplaceFile(P("work"), 0);
    const std::uint64_t steps = fsys::FaultInjection::Count();
    fsys::FaultInjection::Disarm();
    // Without a lower bound, a count of zero would let the loop below run no rounds and the test
    // pass without checking anything.
    ASSERT_GT(steps, 8u);

    for (std::uint64_t n = 1; n <= steps; ++n) {
        WriteAll(P("db.zlb"), oldBytes);
        // A fresh component is needed each round because the file has just been put back to its
        // old bytes. It uses the compression level of the counting run so that both take the same
        // steps; Fired() confirms that step n was reached.
        TempWatch b;
        b.SetCompressionLevel(fcMaximum);
        ASSERT_TRUE(b.OpenArchive(P("db.zlb")));
        std::string error;
        {
            fsys::FaultScope fault(n, ENOSPC);
            error = ErrorOf([&] { b.ReplaceFile(P("work"), 0); });
            EXPECT_TRUE(fsys::FaultInjection::Fired()) << "step " << n;
        }
        // Old or new, whole either way; a failure is reported unless the writer could still finish
        // (a failed compressed registry is written plain instead).
        const Bytes now = ReadAll(P("db.zlb"));
        // A second component reads the result from disk, so nothing b remembers can hide damage in
        // the file.
        TZLBArchive check;
        check.SetCheckCRC(true);
        ASSERT_TRUE(check.OpenArchive(P("db.zlb"))) << "step " << n;
        // Files from the round before would otherwise stand in for ones this extraction failed to
        // write.
        std::filesystem::remove_all(root / "out");
        check.ExtractArchive(P("out/"));
        const Bytes work = ReadAll(P("out/work"));
        EXPECT_TRUE(work == TextLike(20000, 1) || work == TextLike(30000, 2)) << "step " << n;
        EXPECT_EQ(ReadAll(P("out/second")), Random(3000)) << "step " << n;
        // Old content must mean an untouched file, and success must mean new content. An error
        // together with new content is accepted, since a step can fail after the new archive is in
        // place.
        if (work == TextLike(20000, 1)) {
            EXPECT_EQ(now, oldBytes) << "step " << n;
        }
        if (error.empty()) {
            EXPECT_EQ(work, TextLike(30000, 2)) << "step " << n;
        }
        EXPECT_TRUE(NoTempLeft()) << "step " << n;
    }
}

// Trailers whose numbers the file cannot hold: refused before anything is allocated for them.
TEST(ZLBHostileTrailer, IsUnableToReadTheList) {
    // A valid archive with one plain 100-byte member. Each case alters a copy of its trailer, so a
    // refusal comes from the altered fields alone.
    const Bytes data = TextLike(100);
    const TZLBFileEntry e = Entry("a", 100, 100, 0, Crc(data), 1);
    const Bytes good = BuildArchive(data, {e});
    const TZLBArchiveInfo t = Trailer(good);
    struct Case {
        const char* what;
        std::function<void(TZLBArchiveInfo&)> forge;
    };
    // The values probe different limits. A count of 3 is modest, but the registry was built with
    // one entry. An offset of size minus 30 lies 6 bytes inside the 36-byte trailer, and offset 3
    // is within the file but is not where the registry stream begins.
    const std::vector<Case> cases = {
        {"negative count", [](TZLBArchiveInfo& i) { i.FileCount = -1; }},
        {"huge count", [](TZLBArchiveInfo& i) { i.FileCount = INT32_MAX; }},
        {"count beyond any inflation", [](TZLBArchiveInfo& i) { i.FileCount = 4000000; }},
        {"count the stream does not hold", [](TZLBArchiveInfo& i) { i.FileCount = 3; }},
        {"negative offset", [](TZLBArchiveInfo& i) { i.RegistryOffset = -5; }},
        {"offset past the file", [](TZLBArchiveInfo& i) { i.RegistryOffset = 1 << 30; }},
        {"offset into the trailer",
         [&](TZLBArchiveInfo& i) { i.RegistryOffset = static_cast<std::int32_t>(good.size()) - 30; }},
        {"plain registry too short", [](TZLBArchiveInfo& i) { i.RegistryCompressed = 0; }},
        {"plain count too large",
         [](TZLBArchiveInfo& i) {
             i.RegistryCompressed = 0;
             i.FileCount = 1000;
         }},
        {"stream starts elsewhere", [](TZLBArchiveInfo& i) { i.RegistryOffset = 3; }},
    };
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("ordelin-hostile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = (dir / "h.zlb").string();
    for (const Case& c : cases) {
        TZLBArchiveInfo forged = t;
        c.forge(forged);
        Bytes file(good.begin(), good.end() - 36);
        // The CRC is made to match the bytes in front of the trailer, so a mismatch there cannot
        // be the reason for the refusal.
        forged.ArchiveCRC = Crc(file);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&forged);
        // The trailer is written as the struct's own 36 bytes, so its layout in memory has to be
        // the layout in the file.
        file.insert(file.end(), p, p + 36);
        WriteAll(name, file);
        TZLBArchive a;
        EXPECT_EQ(ErrorOf([&] { a.OpenArchive(name); }), "Unable to read archive file list") << c.what;
        // A refused open must leave the component closed, not holding a half-read archive.
        EXPECT_EQ(ErrorOf([&] { a.GetFileCount(); }), "No archive is currently open") << c.what;
    }
    std::filesystem::remove_all(dir);
}

class ZLBHostileEntry : public ScratchTest {};

// Entries that point outside the data area, or names that leave the destination: refused before
// anything is written for them.
TEST_F(ZLBHostileEntry, IsCorruptAndWritesNothing) {
    const Bytes text = TextLike(4000);
    // The compressed text is the whole data area, so zs is the limit that offsets and stored sizes
    // are held against.
    const Bytes z = Deflate(text, 9);
    const std::int32_t zs = static_cast<std::int32_t>(z.size());
    struct Case {
        const char* what;
        TZLBFileEntry entry;
        bool withPath;
    };
    // Treats the compressed bytes as a plain member with matching sizes and CRC, which leaves the
    // name or path as the only thing to object to.
    auto plain = [&](const std::string& name, const std::string& path = "") {
        return Entry(name, zs, zs, 0, Crc(z), 1, path);
    };
    // With 4000, zs and 0 this would describe the text correctly, so each case is wrong only in
    // the number it changes.
    auto packed = [&](std::int32_t size, std::int32_t stored, std::int32_t offset) {
        return Entry("p.txt", size, stored, offset, Crc(text), 0);
    };
    // Deflate cannot expand data more than 1032 times, so zs * 1032 + 1 is the first impossible
    // size. The path "\a\..\..\" goes down one folder and up two, ending one above the
    // destination.
    const std::vector<Case> cases = {
        {"negative size", packed(-1, zs, 0), false},
        {"negative stored size", packed(4000, -1, 0), false},
        {"negative offset", packed(4000, zs, -1), false},
        {"offset past the data", packed(4000, zs, zs + 1), false},
        {"stored size past the data", packed(4000, zs + 1, 0), false},
        {"plain size past the data", Entry("q", zs + 1, zs, 0, 0, 1), false},
        {"more than inflation allows", packed(zs * 1032 + 1, zs, 0), false},
        {"size at INT32_MAX", packed(INT32_MAX, zs, 0), false},
        {"empty name", plain(""), false},
        {"dot", plain("."), false},
        {"dot dot", plain(".."), false},
        {"backslash climb", plain("..\\x"), false},
        {"slash climb", plain("../x"), false},
        {"inner slash", plain("a/b"), false},
        {"drive", plain("c:x"), false},
        {"nul in the name", plain(std::string("a\0b", 3)), false},
        {"path climbs", plain("x", "\\..\\"), true},
        {"path climbs later", plain("x", "\\a\\..\\..\\"), true},
        {"path starts climbing", plain("x", "..\\x\\"), true},
        {"path with a drive", plain("x", "C:\\x\\"), true},
        {"path with slashes", plain("x", "/../../"), true},
    };
    for (const Case& c : cases) {
        // The destination in/out lies two levels below root, so a name that climbs one or two
        // folders still lands where Files() can see it.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "in");
        const std::string name = P("in/h.zlb");
        WriteAll(name, BuildArchive(z, {c.entry}));
        TZLBArchive a;
        a.SetExtractWithPath(c.withPath);
        // Opening succeeds because the registry itself is well formed; a bad entry is refused only
        // on extraction.
        ASSERT_TRUE(a.OpenArchive(name)) << c.what;
        int extracted = 0;
        a.OnFileExtracted = [&](const std::string&) { ++extracted; };
        EXPECT_EQ(ErrorOf([&] { a.ExtractArchive(P("in/out/")); }), "File (0) is corrupt") << c.what;
        EXPECT_EQ(Files(), std::vector<std::string>{"in/h.zlb"}) << c.what;
        // Files() does not list folders, so an empty destination folder has to be looked for
        // separately.
        EXPECT_FALSE(std::filesystem::exists(root / "in" / "out")) << c.what;
        EXPECT_EQ(extracted, 0);
    }
}

TEST_F(ZLBHostileEntry, SafeEntriesStillComeOut) {
    const Bytes data = {'o', 'k'};
    struct Case {
        const char* what;
        std::string name, path;
        bool withPath;
        std::string written;
    };
    // A "." step adds no folder, so "\.\x\" ends up as out/x. Dots count as climbing only when
    // ".." is the whole step, not inside a longer name.
    const std::vector<Case> cases = {
        {"climbing path ignored without paths", "a.txt", "\\..\\..\\", false, "out/a.txt"},
        {"dots inside a name", "..a..txt", "", false, "out/..a..txt"},
        {"dot folder", "b.txt", "\\.\\x\\", true, "out/x/b.txt"},
#ifndef _WIN32
        // Windows drops the dots at the end of a name, so no folder there can be called "...".
        {"folder named like dots", "c.txt", "\\...\\", true, "out/.../c.txt"},
#endif
    };
    for (const Case& c : cases) {
        WriteAll(P("s.zlb"), BuildArchive(data, {Entry(c.name, 2, 2, 0, Crc(data), 1, c.path)}));
        TZLBArchive a;
        a.SetExtractWithPath(c.withPath);
        a.SetCheckCRC(true);
        a.OpenArchive(P("s.zlb"));
        a.ExtractArchive(P("out/"));
        EXPECT_EQ(ReadAll(P(c.written)), data) << c.what;
    }
}

// A member whose stream ends before FileSize: the loop still ends, and only the CRC check sees it.
TEST_F(ZLBHostileEntry, ShortStreamEndsTheLoop) {
    const Bytes text = TextLike(1000);
    const Bytes z = Deflate(text, 9);
    // Declares 20000 bytes for a stream that inflates to 1000, while the CRC is that of the real
    // 1000. The checked extraction therefore passes too, and only the flipped CRC bit further down
    // is reported.
    TZLBFileEntry e = Entry("s.txt", 20000, static_cast<std::int32_t>(z.size()), 0, Crc(text), 0);
    WriteAll(P("s.zlb"), BuildArchive(z, {e}));
    TZLBArchive a;
    a.OpenArchive(P("s.zlb"));
    a.ExtractArchive(P("out/"));
    EXPECT_EQ(ReadAll(P("out/s.txt")), text);
    a.SetCheckCRC(true);
    EXPECT_EQ(ErrorOf([&] { a.ExtractArchive(P("out/")); }), "");
    e.CRC ^= 1;
    WriteAll(P("s.zlb"), BuildArchive(z, {e}));
    a.OpenArchive(P("s.zlb"));
    EXPECT_EQ(ErrorOf([&] { a.ExtractArchive(P("out/")); }), "File (0) is corrupt");
}

}  // namespace
