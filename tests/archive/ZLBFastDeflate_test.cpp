// FastDeflate: members held whole in memory and compressed by the faster deflate. The archive must be
// the same archive in every respect but the compressed bytes: valid zlib streams at the entry's level,
// stored or compressed by strict shortening, the same layout and progress at the promised moments.
#include <gtest/gtest.h>

#include <cerrno>

#include "ArchiveTestSupport.h"
#include "archive/TZLBCompressor.h"
#include "platform/FaultInjection.h"

using namespace ztest;
namespace fsys = ordelin::platform;

namespace {

class ZLBFastDeflate : public ScratchTest {};

Bytes Extracted(TZLBArchive& a, const std::string& folder, const std::string& name) {
    a.ExtractArchive(folder + "/");
    return ReadAll(folder + "/" + name);
}

TEST_F(ZLBFastDeflate, EveryLevelWritesValidStreamsByTheSameRules) {
    const std::vector<std::pair<std::string, Bytes>> members = {
        {"empty.txt", {}},
        {"digits.txt", Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
        {"text.txt", TextLike(300000)},
        {"noise.bin", Random(70000)},
        {"tail.txt", TextLike(900, 3)}};
    for (TFileCompressionLevel level : {fcNone, fcFastest, fcDefault, fcMaximum}) {
        SCOPED_TRACE(static_cast<int>(level));
        const std::string name = P("l" + std::to_string(level) + ".zlb");
        TZLBArchive a;
        a.SetCompressionLevel(level);
        a.SetFastDeflate(true);
        a.CreateArchive(name);
        for (const auto& [file, content] : members) AddMember(a, P(file), content);

        const Bytes file = ReadAll(name);
        std::int64_t offset = 0;
        for (int i = 0; i < a.GetFileCount(); ++i) {
            TZLBFileEntry e;
            a.GetFileEntry(i, e);
            const Bytes& content = members[static_cast<std::size_t>(i)].second;
            EXPECT_EQ(e.DataOffset, offset) << i;
            EXPECT_EQ(e.FileSize, static_cast<std::int32_t>(content.size())) << i;
            EXPECT_EQ(e.CRC, Crc(content)) << i;
            const Bytes stored(file.begin() + e.DataOffset, file.begin() + e.DataOffset + e.StoredSize);
            if (e.Stored == 0) {
                EXPECT_NE(level, fcNone) << i;
                EXPECT_EQ(e.Level, level) << i;
                EXPECT_LT(stored.size(), content.size()) << i;
                EXPECT_EQ(stored[0], 0x78) << "a zlib header";
                EXPECT_EQ(Inflate(stored.data(), stored.size(), content.size()), content) << i;
            } else {
                EXPECT_EQ(e.Level, fcNone) << i;
                EXPECT_EQ(stored, content) << i;
            }
            offset += e.StoredSize;
        }
        EXPECT_EQ(a.ArchiveInfo().RegistryOffset, offset);
        // What compresses well is compressed, what cannot be shortened is stored, at every level.
        TZLBFileEntry text, noise, empty;
        a.GetFileEntry(2, text);
        a.GetFileEntry(3, noise);
        a.GetFileEntry(0, empty);
        EXPECT_EQ(text.Stored, level == fcNone ? 1 : 0);
        EXPECT_EQ(noise.Stored, 1);
        EXPECT_EQ(empty.Stored, 1);
        EXPECT_EQ(Extracted(a, P("out" + std::to_string(level)), "text.txt"), members[2].second);
    }
}

// Off, and above the limit, the member's bytes are zlib's own, exactly as without the switch.
TEST_F(ZLBFastDeflate, OffOrAboveTheLimitTheBytesAreZlibs) {
    struct Case {
        const char* what;
        bool fast;
        std::size_t size;
    };
    const Case cases[] = {
        {"switch off", false, 200000},
        {"one byte above the limit", true, static_cast<std::size_t>(TZLBArchive::FastDeflateLimit) + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes content = TextLike(c.size, 5);
        TZLBArchive a;
        a.SetCompressionLevel(fcFastest);
        a.SetFastDeflate(c.fast);
        a.CreateArchive(P(std::string(c.what) + ".zlb"));
        AddMember(a, P("m.txt"), content);
        TZLBFileEntry e;
        a.GetFileEntry(0, e);
        const Bytes file = ReadAll(P(std::string(c.what) + ".zlb"));
        ASSERT_EQ(e.Stored, 0);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + e.StoredSize), Deflate(content, 1));
    }
}

// Progress comes once per full block of 65,536 compressed bytes handed on; the whole source has been
// taken in by then. A member whose stream stays below one block reports nothing.
TEST_F(ZLBFastDeflate, ProgressPerFullCompressedBlock) {
    if (!TZLBCompressor::HasFastWhole(fcFastest))
        GTEST_SKIP() << "no faster deflate in this build: members go through zlib's stream as always";
    const Bytes big = Random(200000);
    Bytes mixed = TextLike(2000000, 9);
    std::copy(big.begin(), big.end(), mixed.begin() + 1000000);  // some incompressible bytes inside
    TZLBArchive a;
    a.SetCompressionLevel(fcFastest);
    a.SetFastDeflate(true);
    a.CreateArchive(P("x.zlb"));
    std::vector<int> pct;
    a.OnProgress = [&](const std::string& m, int p) {
        if (m == "Updating " + P("mixed.txt") || m == "Updating " + P("small.txt")) pct.push_back(p);
    };
    AddMember(a, P("mixed.txt"), mixed);
    TZLBFileEntry e;
    a.GetFileEntry(0, e);
    ASSERT_EQ(e.Stored, 0);
    ASSERT_GE(e.StoredSize, 3 * 65536) << "enough output for several blocks";
    EXPECT_EQ(pct, std::vector<int>(static_cast<std::size_t>(e.StoredSize / 65536), 100));

    pct.clear();
    AddMember(a, P("small.txt"), TextLike(100000));
    EXPECT_TRUE(pct.empty());
}

// A failed write while the stream is handed on leaves the archive as it was and no temporary file.
TEST_F(ZLBFastDeflate, FailedWriteLeavesTheArchiveUntouched) {
    TZLBArchive a;
    a.SetCompressionLevel(fcMaximum);
    a.SetFastDeflate(true);
    a.CreateArchive(P("x.zlb"));
    AddMember(a, P("first.txt"), TextLike(5000));
    const Bytes before = ReadAll(P("x.zlb"));
    WriteAll(P("second.txt"), TextLike(400000, 4));
    for (std::uint64_t nth = 1; nth <= 2; ++nth) {
        SCOPED_TRACE(nth);
        {
            // Writes: the first member's data copied over, then the new member's stream (one piece
            // below a block; a failure of the registry's write after it only makes the registry plain).
            fsys::FaultScope fault(nth, EIO, static_cast<unsigned>(fsys::FaultOp::Write));
            EXPECT_THROW(a.AddFile(P("second.txt")), std::exception);
        }
        EXPECT_EQ(ReadAll(P("x.zlb")), before);
        EXPECT_EQ(Files(), (std::vector<std::string>{"first.txt", "second.txt", "x.zlb"}));
        a.OpenArchive(P("x.zlb"));
        EXPECT_EQ(a.GetFileCount(), 1);
    }
}

// A write that reports success but puts other bytes down (a disk or a network folder that garbles) is
// found by reading the new archive back before it takes the old one's place: garbling each write of a
// replace in turn, the archive is either the old one untouched (and the replace says it failed) or one
// that holds exactly the new member.
TEST_F(ZLBFastDeflate, AGarbledWriteNeverTakesTheArchivesPlace) {
    const Bytes oldContent = TextLike(50000, 2);
    const Bytes newContent = TextLike(368000, 5);
    std::uint64_t writes = 0;
    int refused = 0;
    for (std::uint64_t nth = 0;; ++nth) {
        SCOPED_TRACE("write " + std::to_string(nth));
        std::filesystem::remove(P("x.zlb"));
        TZLBArchive a;
        a.SetCompressionLevel(fcMaximum);
        a.SetFastDeflate(true);
        a.CreateArchive(P("x.zlb"));
        AddMember(a, P("tasks.unp"), oldContent);
        const Bytes before = ReadAll(P("x.zlb"));
        WriteAll(P("tasks.unp"), newContent);
        bool threw = false;
        bool fired = false;
        {
            // Row 0 only counts the replace's writes.
            fsys::FaultScope fault(nth, fsys::FaultInjection::Corrupt, static_cast<unsigned>(fsys::FaultOp::Write));
            try {
                a.ReplaceFile(P("tasks.unp"), 0);
            } catch (const std::exception&) {
                threw = true;
            }
            fired = fsys::FaultInjection::Fired();
            if (nth == 0) writes = fsys::FaultInjection::Count();
        }
        if (nth > 0 && !fired) break;
        if (threw) {
            ++refused;
            EXPECT_EQ(ReadAll(P("x.zlb")), before) << "a refused replace changed the archive";
        } else {
            TZLBArchive check;
            check.OpenArchive(P("x.zlb"));
            ASSERT_EQ(check.GetFileCount(), 1);
            std::filesystem::create_directories(P("out"));
            EXPECT_EQ(Extracted(check, P("out"), "tasks.unp"), newContent);
            check.CloseArchive();
            std::filesystem::remove_all(P("out"));
        }
        EXPECT_EQ(Files(), (std::vector<std::string>{"tasks.unp", "x.zlb"})) << "a temporary file stayed";
    }
    ASSERT_GE(writes, 3u) << "the member's stream, the registry and the trailer";
    EXPECT_GE(refused, 2) << "a garbled stream and a garbled trailer are refused";
}

}  // namespace
