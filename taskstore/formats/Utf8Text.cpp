#include "taskstore/formats/Utf8Text.h"

#include "platform/Cp1251.h"
#include "platform/Utf8.h"

namespace taskformats {
namespace {

namespace utf8 = ordelin::platform::utf8;

utf8::TDecoded DecodeAt(std::string_view text, std::size_t at) {
    return utf8::Decode(text, at, utf8::TBadBytes::OneByte);
}

// Text of any script has few control bytes; compressed or binary data has about one in eleven, UTF-16
// of Latin or Cyrillic text one NUL in two. Tab, line breaks, form feed and ESC are text's own. The
// first 64 KB tell.
bool LooksLikeBinary(std::string_view data) {
    const std::string_view head = data.substr(0, 64 * 1024);
    std::size_t controls = 0;
    for (char ch : head) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1B) ++controls;
    }
    return controls >= 4 && controls * 20 > head.size();
}

// UTF-16 in the given byte order to UTF-8; nothing when a surrogate is unpaired or a byte is left over.
std::optional<std::string> Utf16ToUtf8(std::string_view data, bool bigEndian) {
    if (data.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(data.size());
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(data[i]), b = static_cast<unsigned char>(data[i + 1]);
        return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
    };
    for (std::size_t i = 0; i < data.size(); i += 2) {
        char32_t cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 3 >= data.size()) return std::nullopt;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::nullopt;
        }
        utf8::Append(out, cp);
    }
    return out;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto [cp, n] = DecodeAt(text, i);
        if (cp == utf8::Invalid) return false;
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
        if (cp == utf8::Invalid || Cp1251ToUtf8(Utf8ToCp1251(one)) != one) return std::string(one);
        i += n;
    }
    return std::nullopt;
}

TFileText DecodeFileText(std::string_view data, TOtherBytes other) {
    TFileText result;
    if (data.starts_with("\xFF\xFE") || data.starts_with("\xFE\xFF")) {
        std::optional<std::string> text = Utf16ToUtf8(data.substr(2), data[0] == '\xFE');
        if (!text) {
            result.Error = feNotText;
            return result;
        }
        result.Text = std::move(*text);
        return result;
    }
    const bool bom = data.starts_with("\xEF\xBB\xBF");
    if (bom) data.remove_prefix(3);
    // A byte-order mark declares text: Ordelin's own CSV carries every control character a task holds.
    if (!bom && LooksLikeBinary(data)) {
        result.Error = feNotText;
    } else if (other == obKeep || IsValidUtf8(data)) {
        result.Text = std::string(data);
    } else if (other == obCp1251 && !bom) {
        result.Text = ordelin::platform::Cp1251ToUtf8(data);
    } else {
        result.Error = feNotUtf8;
    }
    return result;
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
