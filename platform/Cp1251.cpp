#include "platform/Cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/Utf8.h"

namespace ordelin::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code points of bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char32_t, 64> kHighTable = {
    0x0402,       0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC,       0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452,       0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    kReplacement, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0,       0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401,       0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0,       0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451,       0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

constexpr char32_t Decode(unsigned char b) {
    if (b < 0x80) {
        return b;
    }
    // This block is contiguous in both encodings, so an offset is enough: byte 0xE0 gives 0x0410 +
    // 0x20 = U+0430.
    if (b >= 0xC0) {
        return 0x0410 + (b - 0xC0);
    }
    return kHighTable[b - 0x80];
}

// Reverse lookup for 0x80..0xBF, sorted by code point; the 0x98 hole is left out so that
// U+FFFD never encodes to it.
struct ReverseEntry {
    char32_t codePoint;
    unsigned char byte;
};

// The size 63 is the 64 table entries less the one hole. It must follow the table: another hole
// would leave a zero entry at the end, and no hole would overrun the array.
constexpr std::array<ReverseEntry, 63> BuildReverse() {
    std::array<ReverseEntry, 63> out{};
    std::size_t n = 0;
    for (unsigned b = 0x80; b < 0xC0; ++b) {
        if (kHighTable[b - 0x80] != kReplacement) {
            out[n++] = {kHighTable[b - 0x80], static_cast<unsigned char>(b)};
        }
    }
    std::sort(out.begin(), out.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.codePoint < b.codePoint; });
    return out;
}

constexpr std::array<ReverseEntry, 63> kReverse = BuildReverse();

char Encode(char32_t cp) {
    if (cp < 0x80) {
        return static_cast<char>(cp);
    }
    if (cp >= 0x0410 && cp <= 0x044F) {
        return static_cast<char>(0xC0 + (cp - 0x0410));
    }
    // The search needs kReverse sorted and stops at the first entry not below cp, so the equality
    // test below tells a hit from a neighbour: U+0401 yields 0xA8, while U+0400 stops at the same
    // entry and yields '?'.
    const auto* it = std::lower_bound(kReverse.begin(), kReverse.end(), cp,
                                      [](const ReverseEntry& e, char32_t v) { return e.codePoint < v; });
    if (it != kReverse.end() && it->codePoint == cp) {
        return static_cast<char>(it->byte);
    }
    return '?';
}

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
    if (IsAscii(bytes)) {
        return std::string(bytes);
    }
    // Written in place: every character of the code page takes at most three bytes in UTF-8, and a list
    // of tasks converts every caption it shows.
    std::string out(bytes.size() * 3, '\0');
    char* p = out.data();
    for (char c : bytes) {
        const char32_t cp = Decode(static_cast<unsigned char>(c));
        if (cp < 0x80) {
            *p++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *p++ = static_cast<char>(0xC0 | (cp >> 6));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *p++ = static_cast<char>(0xE0 | (cp >> 12));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

std::string Utf8ToCp1251(std::string_view text) {
    if (IsAscii(text)) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const utf8::TDecoded d = utf8::Decode(text, i, utf8::TBadBytes::MaximalSubpart);
        // Each step turns d.Length input bytes into one output byte, so the reserved size is
        // enough.
        out.push_back(d.CodePoint == utf8::Invalid ? '?' : Encode(d.CodePoint));
        i += d.Length;
    }
    return out;
}

}  // namespace ordelin::platform
