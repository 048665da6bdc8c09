// The one UTF-8 decoder behind the code page and registry converters, under both rules for bad bytes.
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace ordelin::platform::utf8 {
namespace {

// Both rules share one expected code point; only the number of bytes taken may differ between
// them.
struct DecodeCase {
    const char* Name;
    // Filled from a string literal, so it ends at the first zero byte; a case with U+0000 inside
    // would be cut short.
    std::string Bytes;
    char32_t CodePoint;
    std::size_t MaximalSubpart;  // bytes taken under TBadBytes::MaximalSubpart
    std::size_t OneByte;         // bytes taken under TBadBytes::OneByte
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.Name; }

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, TakesWhatItsRuleSays) {
    const DecodeCase& c = GetParam();
    const TDecoded subpart = Decode(c.Bytes, 0, TBadBytes::MaximalSubpart);
    const TDecoded one = Decode(c.Bytes, 0, TBadBytes::OneByte);
    EXPECT_EQ(subpart.CodePoint, c.CodePoint);
    EXPECT_EQ(one.CodePoint, c.CodePoint);
    EXPECT_EQ(subpart.Length, c.MaximalSubpart);
    EXPECT_EQ(one.Length, c.OneByte);
}

// The rules part only on truncated sequences: E2 82 is a valid start, so one rule takes 2 bytes
// and the other 1. In E0 80, ED A0 and F4 90 the second byte is already out of range for its lead,
// so the valid start is the lead alone and both take 1. The "A" after E2 82 is a separate literal
// because a hex escape would swallow it as another digit.
INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Decode,
                         testing::Values(DecodeCase{"ascii", "A", U'A', 1, 1},
                                         DecodeCase{"two bytes", "\xD0\x96", 0x0416, 2, 2},
                                         DecodeCase{"three bytes", "\xE2\x82\xAC", 0x20AC, 3, 3},
                                         DecodeCase{"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4, 4},
                                         DecodeCase{"stray continuation", "\x80", Invalid, 1, 1},
                                         DecodeCase{"lead never used", "\xC0\x80", Invalid, 1, 1},
                                         DecodeCase{"truncated three", "\xE2\x82", Invalid, 2, 1},
                                         DecodeCase{"truncated three then ascii",
                                                    "\xE2\x82"
                                                    "A",
                                                    Invalid, 2, 1},
                                         DecodeCase{"overlong three", "\xE0\x80\x80", Invalid, 1, 1},
                                         DecodeCase{"surrogate", "\xED\xA0\x80", Invalid, 1, 1},
                                         DecodeCase{"above U+10FFFF", "\xF4\x90\x80\x80", Invalid, 1, 1},
                                         DecodeCase{"truncated four", "\xF0\x9F\x98", Invalid, 3, 1}),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, and must
                             // differ within the suite: "above U+10FFFF" becomes "above_U_10FFFF".
                             // The cast below keeps isalnum defined for negative char values.
                             for (const char* p = info.param.Name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(Utf8Append, EncodesEveryLength) {
    std::string out;
    // One code point for each encoded length, 1 to 4 bytes, so the result is 10 bytes long.
    for (const char32_t cp : {char32_t{0x41}, char32_t{0x416}, char32_t{0x20AC}, char32_t{0x1F600}}) Append(out, cp);
    EXPECT_EQ(out, "A\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80");
    // What Append writes, Decode reads back whole.
    std::vector<char32_t> back;
    // The step is the decoded length, so the offsets run 0, 1, 3, 6 and stop at 10. A length of 0
    // would loop forever.
    for (std::size_t i = 0; i < out.size();) {
        const TDecoded d = Decode(out, i, TBadBytes::MaximalSubpart);
        back.push_back(d.CodePoint);
        i += d.Length;
    }
    EXPECT_EQ(back, (std::vector<char32_t>{0x41, 0x416, 0x20AC, 0x1F600}));
}

}  // namespace
}  // namespace ordelin::platform::utf8
