// A small compressed member is inflated whole in one go: the bytes written, the bound on them and the
// errors of a damaged or mislabelled stream are those of the piece-by-piece way, on either side of the
// size up to which a member is taken whole.
#include <gtest/gtest.h>

#include <ostream>

#include "ArchiveTestSupport.h"
#include "archive/TZLBDecompressor.h"
#include "platform/File.h"

using namespace ztest;
namespace fsys = ordelin::platform;

namespace {

struct WholeCase {
    const char* Name;
    std::size_t Size;      // bytes of the content deflated
    std::int64_t Claimed;  // the entry's FileSize, relative to Size
    std::size_t Flip;      // a byte of the stream flipped (counted from its end), 0 for none
    std::size_t Cut;       // bytes cut from the stream's end
    bool Sound;            // extracts, writing exactly the entry's size of the content
};

void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.Name; }

class ZLBWholeInflate : public ScratchTest, public testing::WithParamInterface<WholeCase> {};

TEST_P(ZLBWholeInflate, WritesWhatTheStreamHoldsUpToTheEntrysSizeOrFailsAsDamaged) {
    const WholeCase& c = GetParam();
    const Bytes content = TextLike(c.Size, 4);
    Bytes stream = Deflate(content, 6);
    if (c.Flip) stream[stream.size() / 2] ^= 0x5a;
    stream.resize(stream.size() - c.Cut);
    const std::size_t claimed = static_cast<std::size_t>(static_cast<std::int64_t>(c.Size) + c.Claimed);
    const std::uint32_t crc = Crc(content.data(), std::min(claimed, content.size()));
    WriteAll(P("x.zlb"), BuildArchive(stream, {Entry("m.txt", static_cast<std::int32_t>(claimed),
                                                     static_cast<std::int32_t>(stream.size()), 0, crc, 0)}));

    for (const std::int64_t bound : {std::int64_t(-1), std::int64_t(1000)}) {
        SCOPED_TRACE(bound);
        TZLBArchive a;
        a.SetCheckCRC(true);
        ASSERT_TRUE(a.OpenArchive(P("x.zlb")));
        int calls = 0;
        a.OnProgress = [&](const std::string&, int) { ++calls; };
        fsys::File out = fsys::CreateFileAfresh(P("out"));
        if (!c.Sound) {
            try {
                a.ExtractFileTo(0, out, bound);
                ADD_FAILURE() << "a damaged member extracted";
            } catch (const EZLBError& e) {
                EXPECT_EQ(e.Kind(), TZLBErrorKind::CorruptData);
            }
            EXPECT_LE(out.Size(), static_cast<std::int64_t>(claimed));
            continue;
        }
        // A stream that ends before the entry's size writes what it holds; its CRC still decides.
        const std::size_t held = std::min(claimed, content.size());
        const std::size_t expected = bound < 0 ? held : std::min<std::size_t>(held, std::size_t(bound));
        EXPECT_EQ(a.ExtractFileTo(0, out, bound), static_cast<std::int64_t>(expected));
        out.Close();
        EXPECT_EQ(ReadAll(P("out")), Bytes(content.begin(), content.begin() + static_cast<long>(expected)));
        // Progress as the piece-by-piece way reports it: one call a 4096-byte piece, and the end.
        EXPECT_EQ(calls, static_cast<int>((claimed + 4095) / 4096) + 1);
    }
}

constexpr std::size_t Table = 368000;
constexpr std::size_t Limit = static_cast<std::size_t>(TZLBDecompressor::WholeLimit);

INSTANTIATE_TEST_SUITE_P(Members, ZLBWholeInflate,
                         testing::Values(WholeCase{"a full table", Table, 0, 0, 0, true},
                                         WholeCase{"one byte", 1, 0, 0, 0, true},
                                         WholeCase{"just over the whole limit", Limit + 1, 0, 0, 0, true},
                                         WholeCase{"the entry says fewer bytes", Table, -1000, 0, 0, true},
                                         WholeCase{"the entry says more bytes", Table, 1000, 0, 0, true},
                                         WholeCase{"a byte flipped", Table, 0, 1, 0, false},
                                         WholeCase{"the stream cut short", Table, 0, 0, 2000, false},
                                         WholeCase{"over the limit, a byte flipped", Limit + 1, 0, 1, 0, false}),
                         [](const testing::TestParamInfo<WholeCase>& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.Name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

}  // namespace
