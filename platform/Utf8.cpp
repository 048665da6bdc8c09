/*
 * Converts between UTF-8 bytes and code points, one character per call. A caller walks a text by
 * adding each result's Length to its position, which moves on even over bad bytes because Length
 * is at least 1. Append is the reverse step and extends the caller's string.
 */
#include "platform/Utf8.h"

namespace ordelin::platform::utf8 {

TDecoded Decode(std::string_view Text, std::size_t At, TBadBytes Rule) {
    const auto lead = static_cast<unsigned char>(Text[At]);
    if (lead < 0x80) return {lead, 1};
    std::size_t need = 0;
    char32_t cp = 0;
    // The second byte's range rules out overlong forms, surrogates and values above U+10FFFF.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        // 80 to BF are continuation bytes, C0 and C1 could start only overlong forms, and F5 to FF
        // lie beyond U+10FFFF.
        return {Invalid, 1};
    }
    std::size_t used = 1;
    for (std::size_t k = 0; k < need; ++k) {
        const bool fits = At + used < Text.size() && static_cast<unsigned char>(Text[At + used]) >= lo &&
                          static_cast<unsigned char>(Text[At + used]) <= hi;
        // In E2 82 41 the third byte fails: MaximalSubpart takes 2 bytes, OneByte takes 1 and
        // leaves 82 for the next call.
        if (!fits) return {Invalid, Rule == TBadBytes::OneByte ? std::size_t{1} : used};
        cp = (cp << 6) | (static_cast<unsigned char>(Text[At + used]) & 0x3F);
        // The narrowed range holds for the second byte only.
        lo = 0x80;
        hi = 0xBF;
        ++used;
    }
    return {cp, used};
}

// Picks the shortest form: U+20AC gives E2 82 AC. There is no range check, so callers must handle
// Invalid first.
void Append(std::string& Out, char32_t CodePoint) {
    const char32_t cp = CodePoint;
    if (cp < 0x80) {
        Out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        Out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        Out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        Out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        Out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        Out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        Out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace ordelin::platform::utf8
