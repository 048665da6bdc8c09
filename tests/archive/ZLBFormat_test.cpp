// The bytes of an archive: the worked two-member example, the CRC, the layout rules and the trailer.
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "archive/TZLBCompressor.h"
#include "platform/File.h"

using namespace ztest;
namespace fsys = ordelin::platform;

namespace {

class ZLBFormat : public ScratchTest {};

// Rebuilds the expected file piece by piece and compares each with what was written: ten stored
// bytes at 0, a zlib stream of C bytes at 10, the registry of R bytes at 10 + C, then the 36-byte
// trailer.
TEST_F(ZLBFormat, WorkedExampleByteForByte) {
    const std::string digits = "0123456789";
    const Bytes log = TextLike(1000);
    WriteAll(P("notes.txt"), digits);
    WriteAll(P("a.log"), log);

    TZLBArchive a;
    a.SetCompressionLevel(fcMaximum);
    a.CreateArchive(P("x.zlb"));
    a.AddFile(P("notes.txt"));
    a.AddFile(P("a.log"));

    const Bytes file = ReadAll(P("x.zlb"));
    const Bytes member = Deflate(log, 9);  // zlib's own stream at level 9, header 78 DA
    const std::size_t C = member.size();
    // The log has to shrink, since a member that does not is stored raw and the layout expected
    // below would not apply.
    ASSERT_LT(C, 1000u);

    // The ten digits are stored as they are (last argument 1), because their zlib stream would be
    // longer than ten bytes. That is why a.log starts at offset 10.
    std::vector<TZLBFileEntry> entries = {Entry("notes.txt", 10, 10, 0, Crc(digits), 1),
                                          Entry("a.log", 1000, static_cast<std::int32_t>(C), 10, Crc(log), 0)};
    // Only the compressed entry carries a level; a stored one keeps fcNone.
    entries[1].Level = fcMaximum;
    // The registry is the entries' raw memory, 532 bytes each and 1064 for two. The struct's
    // layout is therefore the file format, and a changed field size or order breaks this
    // comparison.
    Bytes plainRegistry(2 * 532);
    std::memcpy(plainRegistry.data(), entries.data(), plainRegistry.size());
    const Bytes registry = Deflate(plainRegistry, 9);
    const std::size_t R = registry.size();

    ASSERT_EQ(file.size(), 10 + C + R + 36);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 10), Bytes(digits.begin(), digits.end()));
    EXPECT_EQ(Bytes(file.begin() + 10, file.begin() + 10 + C), member);
    EXPECT_EQ(file[10], 0x78);
    EXPECT_EQ(file[11], 0xDA);
    EXPECT_EQ(Bytes(file.begin() + 10 + C, file.begin() + 10 + C + R), registry);
    EXPECT_EQ(Inflate(file.data() + 10 + C, R, 1064), plainRegistry);

    const TZLBArchiveInfo t = Trailer(file);
    // The archive CRC runs over members and registry as they lie on disk, compressed bytes
    // included, and stops before the trailer that holds it.
    EXPECT_EQ(t.ArchiveCRC, Crc(file.data(), 10 + C + R));
    EXPECT_EQ(t.FileCount, 2);
    EXPECT_EQ(t.Version, 1);
    EXPECT_EQ(t.RegistrySize, static_cast<std::int32_t>(R));
    EXPECT_EQ(t.RegistryOffset, static_cast<std::int32_t>(10 + C));
    EXPECT_EQ(t.RegistryCompressed, 1);
    EXPECT_EQ(Bytes(t.Reserved, t.Reserved + 15), Bytes(15, 0));
}

TEST_F(ZLBFormat, StreamCrcMatchesStandardCheckValues) {
    struct Case {
        std::string content;
        std::int64_t tail;
        std::uint32_t crc;
    };
    // The second value is the number of bytes at the end of the stream to leave out: 12 bytes with
    // a tail of 3 give the CRC of the first 9. A tail that reaches or passes the start leaves
    // nothing to sum, which gives 0.
    const std::vector<Case> cases = {
        {"123456789", 0, 0xCBF43926u},     // the published check value
        {"", 0, 0u},                       // no bytes
        {"123456789abc", 3, 0xCBF43926u},  // the tail is left out
        {std::string(36, 'x'), 36, 0u},    // a tail as long as the stream
        {"abc", 36, 0u},                   // a tail longer than the stream
    };
    TZLBArchive a;
    for (const Case& c : cases) {
        WriteAll(P("s"), c.content);
        fsys::File f(P("s"), fsys::FileOpen::Read);
        EXPECT_EQ(a.StreamCRC(f, c.tail), c.crc) << c.content << " tail " << c.tail;
    }
    // Longer than one read piece, so the pieces must chain.
    const Bytes big = Random(200000);
    WriteAll(P("big"), big);
    fsys::File f(P("big"), fsys::FileOpen::Read);
    // Starting in the middle shows that StreamCRC goes back to the beginning by itself, since the
    // result must cover all 200000 bytes.
    f.Seek(12345);
    EXPECT_EQ(a.StreamCRC(f, 0), Crc(big));
    EXPECT_EQ(f.Position(), 12345) << "the stream is left where it was";
}

// For each level: every member back to back from 0, the registry right behind them, sizes adding up,
// and stored/compressed chosen by strict shortening.
TEST_F(ZLBFormat, LayoutHoldsAtEveryLevel) {
    // The empty member takes no room, so digits.txt also starts at 0 and text.txt at 10. Empty,
    // short and random contents do not get shorter under zlib, so they exercise the stored branch
    // at each level.
    const std::vector<std::pair<std::string, Bytes>> members = {
        {"empty.txt", {}},
        {"digits.txt", Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
        {"text.txt", TextLike(70000)},
        {"noise.bin", Random(3000)}};
    for (TFileCompressionLevel level : {fcNone, fcFastest, fcDefault, fcMaximum}) {
        SCOPED_TRACE(static_cast<int>(level));
        const std::string name = P("l" + std::to_string(level) + ".zlb");
        TZLBArchive a;
        a.SetCompressionLevel(level);
        a.CreateArchive(name);
        for (const auto& [file, content] : members) AddMember(a, P(file), content);

        const Bytes file = ReadAll(name);
        const TZLBArchiveInfo t = Trailer(file);
        ASSERT_EQ(a.GetFileCount(), 4);
        std::int64_t offset = 0;
        for (int i = 0; i < 4; ++i) {
            TZLBFileEntry e;
            a.GetFileEntry(i, e);
            const Bytes& content = members[static_cast<std::size_t>(i)].second;
            EXPECT_EQ(e.DataOffset, offset);
            EXPECT_EQ(e.FileSize, static_cast<std::int32_t>(content.size()));
            EXPECT_EQ(e.CRC, Crc(content));
            // The expected choice is worked out independently with zlib. A stream of equal length
            // does not count as shorter, so such a member stays stored.
            const Bytes z = Deflate(content, TZLBCompressor::ZlibLevel(level));
            const bool compressed = level != fcNone && z.size() < content.size();
            EXPECT_EQ(e.Stored, compressed ? 0 : 1) << i;
            EXPECT_EQ(e.Level, compressed ? level : fcNone) << i;
            EXPECT_EQ(e.StoredSize, static_cast<std::int32_t>(compressed ? z.size() : content.size()));
            EXPECT_EQ(Bytes(file.begin() + e.DataOffset, file.begin() + e.DataOffset + e.StoredSize),
                      compressed ? z : content);
            // SavePaths is not switched on here, so the whole 256-byte path field must be zero,
            // not just its length byte.
            EXPECT_EQ(FieldBytes(e.FilePath), Bytes(256, 0));
            EXPECT_EQ(Bytes(e.Padding, e.Padding + 2), Bytes(2, 0));
            offset += e.StoredSize;
        }
        EXPECT_EQ(t.RegistryOffset, offset);
        EXPECT_EQ(t.RegistryCompressed, 1) << "the registry is compressed even at fcNone";
        EXPECT_EQ(static_cast<std::int64_t>(file.size()), offset + t.RegistrySize + 36);
    }
}

// Flips the lowest bit at every seventh offset before the trailer. A CRC-32 detects any single-bit
// change, so each damaged copy must be refused, whether the byte belongs to the member or to the
// registry.
TEST_F(ZLBFormat, AnyChangedByteBeforeTheTrailerIsCorruption) {
    TZLBArchive a;
    a.CreateArchive(P("x.zlb"));
    AddMember(a, P("a.txt"), TextLike(5000));
    a.CloseArchive();
    const Bytes good = ReadAll(P("x.zlb"));
    // Every byte of a short archive, one at a time.
    for (std::size_t i = 0; i + 36 < good.size(); i += 7) {
        // A fresh copy each time, so that only one byte differs from the good archive.
        Bytes bad = good;
        bad[i] ^= 0x01;
        WriteAll(P("bad.zlb"), bad);
        EXPECT_EQ(ErrorOf([&] { a.OpenArchive(P("bad.zlb")); }), "The archive file appears to be corrupted") << i;
        // A failed open must leave the object closed rather than holding a partly read registry.
        EXPECT_EQ(ErrorOf([&] { a.GetFileCount(); }), "No archive is currently open");
    }
}

TEST_F(ZLBFormat, FieldsNoReaderUsesMayChange) {
    TZLBArchive a;
    a.CreateArchive(P("x.zlb"));
    AddMember(a, P("a.txt"), TextLike(5000));
    a.CloseArchive();
    Bytes file = ReadAll(P("x.zlb"));
    const std::size_t t = file.size() - 36;
    // These offsets lie in the trailer, which the archive CRC does not cover, so the changes go
    // unnoticed. Since RegistrySize is among them, the reader cannot depend on it to find the
    // registry's length. XOR with a non-zero value is sure to alter each byte.
    for (std::size_t off : {8u, 9u, 12u, 15u, 21u, 30u, 35u}) file[t + off] ^= 0x5A;  // Version, RegistrySize, Reserved
    WriteAll(P("x.zlb"), file);
    ASSERT_TRUE(a.OpenArchive(P("x.zlb")));
    a.ExtractArchive(P("out") + "/");
    EXPECT_EQ(ReadAll(P("out/a.txt")), TextLike(5000));
}

TEST_F(ZLBFormat, ShortFilesReadIntoAZeroTrailer) {
    struct Case {
        Bytes content;
        std::string error;  // empty: opens with no members
    };
    // Files under 36 bytes fill only the front of a zeroed trailer, and the CRC over no bytes is
    // 0. Twenty zeros thus match and give a count of 0; a 1 in byte 4 keeps the CRC at 0 but makes
    // the count 1; a 1 in byte 0 makes the expected CRC 1, which does not match.
    const std::vector<Case> cases = {
        {{}, ""},
        {Bytes(20, 0), ""},
        {Bytes{0, 0, 0, 0, 1}, "Unable to read archive file list"},  // a count with no registry behind it
        {Bytes{1, 0, 0, 0}, "The archive file appears to be corrupted"},
        {Bytes(35, 0xFF), "The archive file appears to be corrupted"},
    };
    for (const Case& c : cases) {
        WriteAll(P("s.zlb"), c.content);
        TZLBArchive a;
        const std::string err = ErrorOf([&] { EXPECT_TRUE(a.OpenArchive(P("s.zlb"))); });
        EXPECT_EQ(err, c.error) << c.content.size();
        if (c.error.empty()) {
            EXPECT_EQ(a.GetFileCount(), 0);
        }
    }
}

// Archives written in the tests above carry a compressed registry, so this one is put together by
// hand, with false asking for a plain one.
TEST_F(ZLBFormat, PlainRegistryIsReadToo) {
    const Bytes data = {'h', 'e', 'l', 'l', 'o'};
    const Bytes file = BuildArchive(data, {Entry("h.txt", 5, 5, 0, Crc(data), 1)}, false);
    WriteAll(P("p.zlb"), file);
    TZLBArchive a;
    ASSERT_TRUE(a.OpenArchive(P("p.zlb")));
    ASSERT_EQ(a.GetFileCount(), 1);
    a.SetCheckCRC(true);
    // An empty name makes the scratch folder itself the destination, so h.txt lands beside p.zlb.
    a.ExtractArchive(P(""));
    EXPECT_EQ(ReadAll(P("h.txt")), data);
}

}  // namespace
