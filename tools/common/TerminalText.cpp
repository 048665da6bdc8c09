/*
 * Copies text byte by byte, replacing control and invisible format characters with visible
 * escapes. ASCII controls are recognised from the single byte; from 0x80 up, Decode first
 * assembles a code point, which is then tested against the C1 range and IsFormatCharacter. No
 * state is kept between calls, so a character split over two calls is not recognised.
 */
#include "TerminalText.h"

#include <cstdint>
#include <cstdio>

namespace {

// Unicode's format characters (category Cf) and the two separators a terminal may take for a line end.
bool IsFormatCharacter(std::uint32_t c) {
    struct Range {
        std::uint32_t First, Last;
    };
    static constexpr Range ranges[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
        {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
        {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const Range& r : ranges)
        if (c >= r.First && c <= r.Last) return true;
    return false;
}

// The code point of the well-formed UTF-8 sequence at Text[i] and its length; length 0 when the bytes
// there are not one (they are then shown as they are, one by one).
std::size_t Decode(std::string_view Text, std::size_t i, std::uint32_t& c) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(Text[i + k]); };
    // The bounds test comes first, so b(k) never reads past the end of Text; a sequence cut short
    // fails here.
    const auto more = [&](std::size_t k) { return i + k < Text.size() && (b(k) & 0xC0) == 0x80; };
    const unsigned char lead = b(0);
    if (lead >= 0xC2 && lead <= 0xDF && more(1)) {
        c = (lead & 0x1Fu) << 6 | (b(1) & 0x3Fu);
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF && more(1) && more(2)) {
        c = (lead & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
        // Rejects overlong forms: E0 80 80 would give 0, which belongs in one byte.
        return c >= 0x800 ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4 && more(1) && more(2) && more(3)) {
        c = (lead & 0x07u) << 18 | (b(1) & 0x3Fu) << 12 | (b(2) & 0x3Fu) << 6 | (b(3) & 0x3Fu);
        return c >= 0x10000 && c <= 0x10FFFF ? 4 : 0;
    }
    return 0;
}

}  // namespace

std::string EscapeControls(std::string_view Text, TLineBreaks Breaks) {
    std::string out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const auto c = static_cast<unsigned char>(Text[i]);
        char code[16];
        switch (c) {
        case '\n': out += Breaks == TLineBreaks::Kept ? "\n" : "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case 0x1B: out += "\\e"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
            continue;
        }
        std::uint32_t point = 0;
        const std::size_t length = c >= 0x80 ? Decode(Text, i, point) : 0;
        if (length > 0 && ((point >= 0x80 && point <= 0x9F) || IsFormatCharacter(point))) {
            std::snprintf(code, sizeof code, point > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(point));
            out += code;
            // The loop's own ++i steps over the last byte of the sequence.
            i += length - 1;
        } else {
            // For a visible multi-byte character this copies just the lead byte; the continuation
            // bytes follow in later passes, where Decode returns 0 for them.
            out += static_cast<char>(c);
        }
    }
    return out;
}
