/*
 * Checks the two converters between code page 1251 and UTF-8 against each other, against fixed
 * values and, outside Windows, against iconv. Single bytes go through Cp1251ToUtf8, and
 * SingleCodePoint turns the result into a number to compare, because two converters wrong in the
 * same way would still pass a round trip. The parameterised cases go the other way and fix how
 * many question marks replace text that has no byte in the code page or is not valid UTF-8.
 */
#include "platform/Cp1251.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <iconv.h>
#endif

namespace ordelin::platform {
namespace {

// The one byte value without a character, which leaves 255 that must convert both ways.
constexpr unsigned char kHole = 0x98;

std::string Byte(unsigned b) { return std::string(1, static_cast<char>(b)); }

// Decodes one UTF-8 sequence strictly; -1 when `s` is not exactly one well-formed code point.
long SingleCodePoint(const std::string& s) {
    if (s.empty()) {
        return -1;
    }
    const auto lead = static_cast<unsigned char>(s[0]);
    // Continuation bytes, 0x80 to 0xBF, cannot start a sequence and get length 0, which is refused
    // below.
    std::size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (len == 0 || s.size() != len) {
        return -1;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. For D0 81, 0xD0 gives 0x10, and shifting by 6 and adding 0x01 gives 0x401.
    long cp = len == 1 ? lead : lead & (0x3F >> (len - 1));
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) {
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Indexed by length, this rejects overlong forms. C0 AF decodes to 0x2F, which is below 0x80
    // and should have taken one byte.
    constexpr long kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    return cp < kMinForLength[len] ? -1 : cp;
}

TEST(Cp1251, EveryMappedByteRoundTripsAsOneDistinctCharacter) {
    std::set<long> seen;
    std::string all;
    for (unsigned b = 0; b <= 0xFF; ++b) {
        if (b == kHole) {
            continue;
        }
        all += Byte(b);
        const std::string utf8 = Cp1251ToUtf8(Byte(b));
        const long cp = SingleCodePoint(utf8);
        ASSERT_GE(cp, 0) << "byte " << std::hex << b;
        // The replacement character is a valid code point, so the check above would let an
        // unmapped byte through.
        EXPECT_NE(cp, 0xFFFD) << "byte " << std::hex << b;
        EXPECT_TRUE(seen.insert(cp).second) << "two bytes share U+" << std::hex << cp;
        EXPECT_EQ(Utf8ToCp1251(utf8), Byte(b)) << "byte " << std::hex << b;
    }
    EXPECT_EQ(all.size(), 255u);
    // Converts all the bytes in one string as well, where characters of different UTF-8 lengths
    // stand next to each other.
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Cp1251, HoleDecodesToReplacementCharacterAndNeverComesBack) {
    EXPECT_EQ(Cp1251ToUtf8(Byte(kHole)), "\xEF\xBF\xBD");
    // The loss is final: the replacement character becomes a question mark, not byte 0x98 again.
    EXPECT_EQ(Utf8ToCp1251("\xEF\xBF\xBD"), "?");
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8("a" + Byte(kHole) + "b")), "a?b");
}

#ifndef _WIN32
// The C library's own code page 1251 table is an independent check of ours.
TEST(Cp1251, AgreesWithSystemConverterForEveryByte) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        GTEST_SKIP() << "the C library has no CP1251 converter";
    }
    for (unsigned b = 0; b <= 0xFF; ++b) {
        char in = static_cast<char>(b);
        char out[8] = {};
        char* inPtr = &in;
        char* outPtr = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        // A call without buffers resets the converter's state, so each byte starts clean, even
        // after the hole has failed.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        if (b == kHole) {
            EXPECT_EQ(rc, static_cast<std::size_t>(-1)) << "the system maps the hole";
            continue;
        }
        ASSERT_NE(rc, static_cast<std::size_t>(-1)) << "byte " << std::hex << b;
        // iconv has moved outPtr past the last byte it wrote, so the result runs from out to
        // outPtr.
        EXPECT_EQ(Cp1251ToUtf8(Byte(b)), std::string(out, outPtr)) << "byte " << std::hex << b;
    }
    iconv_close(cd);
}
#endif

TEST(Cp1251, RussianAlphabetIsContiguousWithYoApart) {
    // Bytes 0xC0 to 0xFF map in order to U+0410 to U+044F; 0xDF, for instance, is 31 places on and
    // gives U+042F. Yo lies outside that run in both tables and is checked on its own.
    for (unsigned i = 0; i < 64; ++i) {
        const long cp = SingleCodePoint(Cp1251ToUtf8(Byte(0xC0 + i)));
        EXPECT_EQ(cp, 0x0410 + static_cast<long>(i)) << "byte " << std::hex << 0xC0 + i;
    }
    EXPECT_EQ(SingleCodePoint(Cp1251ToUtf8(Byte(0xA8))), 0x0401);
    EXPECT_EQ(SingleCodePoint(Cp1251ToUtf8(Byte(0xB8))), 0x0451);
    // The expected text is split after \xB9 because a hex escape would take the following 5 as
    // another digit.
    EXPECT_EQ(Utf8ToCp1251("Задача №5 — «Ёлка»"),
              "\xC7\xE0\xE4\xE0\xF7\xE0 \xB9"
              "5 \x97 \xAB\xA8\xEB\xEA\xE0\xBB");
}

TEST(Cp1251, AsciiAndEmbeddedNulPassUnchanged) {
    std::string ascii;
    for (unsigned b = 0; b < 0x80; ++b) {
        ascii += Byte(b);
    }
    EXPECT_EQ(Cp1251ToUtf8(ascii), ascii);
    EXPECT_EQ(Utf8ToCp1251(ascii), ascii);
    EXPECT_EQ(Cp1251ToUtf8(""), "");
    EXPECT_EQ(Utf8ToCp1251(""), "");
    // The explicit length keeps the zero byte and what follows it; without it the string would end
    // after the first byte.
    const std::string withNul("\xC0\0\xC1", 3);
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(withNul)), withNul);
}

// The name becomes part of the test's name, so it must be unique within its suite and use only
// letters, digits and underscores.
struct EncodeCase {
    const char* name;
    std::string utf8;
    std::string expected;
};

class Cp1251Encode : public testing::TestWithParam<EncodeCase> {};

TEST_P(Cp1251Encode, BecomesExpectedBytes) { EXPECT_EQ(Utf8ToCp1251(GetParam().utf8), GetParam().expected); }

// One question mark stands for one character, however many bytes it had: the four-byte emoji gives
// one, two three-byte ideographs give two.
INSTANTIATE_TEST_SUITE_P(UnmappableCharacters, Cp1251Encode,
                         testing::Values(EncodeCase{"Latin_u_umlaut", "\xC3\xBC", "?"},
                                         EncodeCase{"TwoCjk", "\xE6\x97\xA5\xE6\x9C\xAC", "??"},
                                         EncodeCase{"EmojiIsOneCharacter", "a\xF0\x9F\x98\x80z", "a?z"},
                                         EncodeCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", "?"},
                                         EncodeCase{"NextToRussian", "\xD0\xAF\xC3\xA9\xD0\xAF", "\xDF?\xDF"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sequence cut short after a valid beginning gives one question mark, as E2 82 does. Where the
// second byte can never follow the lead, each byte counts alone, so E0 80 AF gives three. Valid
// text right after the damage is kept.
INSTANTIATE_TEST_SUITE_P(IllFormedInput, Cp1251Encode,
                         testing::Values(EncodeCase{"StrayContinuation",
                                                    "a\x80"
                                                    "b",
                                                    "a?b"},
                                         EncodeCase{"TwoStrayContinuations", "\x80\xBF", "??"},
                                         EncodeCase{"LeadAtEnd", "a\xD0", "a?"},
                                         EncodeCase{"TruncatedThreeByte", "\xE2\x82", "?"},
                                         EncodeCase{"TruncatedThenValid", "\xE2\x82\xD0\xAF", "?\xDF"},
                                         EncodeCase{"LeadThenAscii",
                                                    "\xD0"
                                                    "A",
                                                    "?A"},
                                         EncodeCase{"OverlongTwoByte", "\xC0\xAF", "??"},
                                         EncodeCase{"OverlongThreeByte", "\xE0\x80\xAF", "???"},
                                         EncodeCase{"OverlongFourByte", "\xF0\x8F\xBF\xBF", "????"},
                                         EncodeCase{"Surrogate", "\xED\xA0\x80", "???"},
                                         EncodeCase{"AboveUnicode", "\xF4\x90\x80\x80", "????"},
                                         EncodeCase{"NeverUsedBytes", "\xF5\xFE\xFF", "???"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ordelin::platform
