/*
 * Walks UTF-8 one code point at a time and builds the validity, code page and excerpt functions on
 * that walk. DecodeAt takes at least one byte even on bad input, so the loops that advance by its
 * count always end. File bytes first lose their byte-order mark, then are checked, and only then
 * may be taken as code page 1251.
 */
#include "taskstore/formats/Utf8Text.h"

#include "platform/Cp1251.h"

namespace taskformats {

// The position must lie inside the text, since the lead byte is read without a test.
std::pair<char32_t, std::size_t> DecodeAt(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) return {lead, 1};
    std::size_t need = 0;
    char32_t cp = 0;
    // These bounds apply to the second byte only, where some lead bytes allow a narrower range;
    // later bytes are held to 0x80..0xBF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;  // overlong
        if (lead == 0xED) hi = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;  // overlong
        if (lead == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return {InvalidCodePoint, 1};
    }
    // A sequence cut off by the end of the text is ill-formed; i + need is the index of its last
    // byte.
    if (i + need >= s.size()) return {InvalidCodePoint, 1};
    for (std::size_t k = 1; k <= need; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return {InvalidCodePoint, 1};
        // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, need + 1};
}

// Expects a real code point; the value is not checked, so InvalidCodePoint must be handled by the
// caller.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto [cp, n] = DecodeAt(text, i);
        if (cp == InvalidCodePoint) return false;
        i += n;
    }
    return true;
}

std::optional<std::string> FirstCharOutsideCp1251(std::string_view utf8) {
    using ordelin::platform::Cp1251ToUtf8;
    using ordelin::platform::Utf8ToCp1251;
    // The common case in one pass: a text that converts and reads back unchanged fits.
    if (Cp1251ToUtf8(Utf8ToCp1251(utf8)) == utf8) return std::nullopt;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto [cp, n] = DecodeAt(utf8, i);
        const std::string_view one = utf8.substr(i, n);
        // An ill-formed byte is returned as that single byte, so the result is not always valid
        // UTF-8.
        if (cp == InvalidCodePoint || Cp1251ToUtf8(Utf8ToCp1251(one)) != one) return std::string(one);
        i += n;
    }
    return std::nullopt;
}

std::string_view WithoutBom(std::string_view data) {
    if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
    return data;
}

std::optional<std::string> FileTextAsUtf8(std::string_view data, bool cp1251Fallback) {
    // Noted before the mark is removed, because the fallback below depends on it.
    const bool bom = data.substr(0, 3) == "\xEF\xBB\xBF";
    data = WithoutBom(data);
    if (IsValidUtf8(data)) return std::string(data);
    // A byte-order mark declares the file to be UTF-8, so bad bytes after it are an error and not
    // a sign of code page 1251.
    if (!cp1251Fallback || bom) return std::nullopt;
    return ordelin::platform::Cp1251ToUtf8(data);
}

std::string Excerpt(std::string_view utf8) {
    std::string out;
    int chars = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto [cp, n] = DecodeAt(utf8, i);
        // Tested before the character is added: a text of exactly 40 characters comes back whole,
        // and the 41st brings the ellipsis.
        if (cp == '\r' || cp == '\n' || chars == 40) return out + "…";  // more follows
        out.append(utf8.substr(i, n));
        ++chars;
        i += n;
    }
    return out;
}

}  // namespace taskformats
