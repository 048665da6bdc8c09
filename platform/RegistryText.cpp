/*
 * Converts between .reg text and a TRegDocument held in memory. ParseRegText brings the input to
 * UTF-8, splits it into lines, joins wrapped ones and passes what follows each "=" to ReadData;
 * FormatRegText goes the other way through FormatData. Strings are held as UTF-8 without a
 * terminator and become UTF-16LE only in their hex form, so the two directions must stay in step.
 * A missing header fails the whole parse, while a malformed section or value is skipped and the
 * rest is kept. Key and value names are compared through RegNamesEqual.
 */
#include "platform/RegistryText.h"

#include <cstdint>

#include "platform/AsciiCase.h"
#include "platform/Utf8.h"

namespace ordelin::platform {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// Accepted when reading only; FormatRegText writes kHeader.
constexpr std::string_view kOldHeader = "REGEDIT4";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = AsciiLower(c);
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// UTF-16LE to UTF-8; an unpaired surrogate or a dangling odd byte becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto unitAt = [&](std::size_t i) {
        // The bytes go through unsigned char first, or one of 0x80 and above could be
        // sign-extended and spoil the other half of the unit.
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t u = unitAt(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                utf8::Append(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
                // Skips the low half; the loop's own step then passes the high one.
                i += 2;
                continue;
            }
        }
        // Only the lone unit is consumed, so the unit after it is still decoded on its own.
        utf8::Append(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    if (i < bytes.size()) {
        utf8::Append(out, 0xFFFD);
    }
    return out;
}

// UTF-8 to UTF-16LE; each byte of an ill-formed sequence becomes U+FFFD.
std::vector<std::uint8_t> Utf8ToUtf16Le(std::string_view s) {
    std::vector<std::uint8_t> out;
    const auto put = [&](char32_t unit) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    };
    for (std::size_t i = 0; i < s.size();) {
        const utf8::TDecoded d = utf8::Decode(s, i, utf8::TBadBytes::OneByte);
        const char32_t cp = d.CodePoint == utf8::Invalid ? 0xFFFD : d.CodePoint;
        if (cp >= 0x10000) {
            // The reverse of the pairing in Utf16LeToUtf8: 0x1F600 less 0x10000 is 0xF600, which
            // splits into D83D and DE00.
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
        i += d.Length;
    }
    return out;
}

// The lines are views into text, which must outlive them. Both "\r\n" and "\n" end a line, and a
// final line break adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Hex data may be wrapped over several lines, each but the last ending in ",\".
bool ContinuesOnNextLine(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.back() != '\\') {
        return false;
    }
    // The character before the backslash must be a comma or colon, so a section or other line that
    // merely ends in a backslash is not joined to the next.
    const std::string_view before = Trim(line.substr(0, line.size() - 1));
    return !before.empty() && (before.back() == ',' || before.back() == ':');
}

// Reads a quoted text at the start of `s` ("...", with \\ and \"), moving `s` past it.
std::optional<std::string> ReadQuoted(std::string_view& s) {
    // Without an opening or a closing quote the result is nullopt and s has not moved.
    if (s.empty() || s.front() != '"') {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        // A backslash before any other character is kept as it stands, so "a\b" and "a\\b" both
        // read as a\b.
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out.push_back(s[++i]);
        } else {
            out.push_back(c);
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ReadHexList(std::string_view s) {
    std::vector<std::uint8_t> out;
    s = Trim(s);
    // No digits at all is a valid value of zero bytes, as in "hex:".
    if (s.empty()) {
        return out;
    }
    while (true) {
        const std::size_t comma = s.find(',');
        const std::string_view item = Trim(s.substr(0, comma));
        if (item.empty() || item.size() > 2) {
            // A trailing comma is tolerated; an empty item elsewhere is not.
            if (item.empty() && comma == std::string_view::npos && !out.empty()) {
                return out;
            }
            return std::nullopt;
        }
        int value = 0;
        for (char c : item) {
            const int d = HexDigit(c);
            if (d < 0) {
                return std::nullopt;
            }
            // For "7f" value goes 7, then 7 * 16 + 15 = 127; two digits at most keep it within a
            // byte.
            value = value * 16 + d;
        }
        out.push_back(static_cast<std::uint8_t>(value));
        if (comma == std::string_view::npos) {
            return out;
        }
        s.remove_prefix(comma + 1);
    }
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    // Letter case is ignored, so "DWORD:" and "Hex:" are recognised too.
    return s.size() >= prefix.size() && RegNamesEqual(s.substr(0, prefix.size()), prefix);
}

// Tries the quoted, dword and hex forms in turn; nullopt makes the caller drop this one value.
std::optional<TRegValue> ReadData(std::string_view data) {
    data = Trim(data);
    if (!data.empty() && data.front() == '"') {
        auto text = ReadQuoted(data);
        // ReadQuoted has moved data past the closing quote, so anything but blanks left there
        // spoils the value.
        if (!text || !Trim(data).empty()) {
            return std::nullopt;
        }
        return TRegValue{rdString, std::vector<std::uint8_t>(text->begin(), text->end())};
    }
    if (StartsWith(data, "dword:")) {
        const std::string_view digits = Trim(data.substr(6));
        // Eight hex digits fill 32 bits; a ninth would push the top ones out of v.
        if (digits.empty() || digits.size() > 8) {
            return std::nullopt;
        }
        std::uint32_t v = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) {
                return std::nullopt;
            }
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        // Lowest byte first, the order FormatData reads back: "dword:1f" is stored as 1f 00 00 00.
        return TRegValue{rdInteger,
                         {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)}};
    }
    if (!StartsWith(data, "hex")) {
        return std::nullopt;
    }
    data.remove_prefix(3);
    // Plain "hex:" means binary; "hex(n):" names the type in hex digits.
    std::uint32_t type = rdBinary;
    if (!data.empty() && data.front() == '(') {
        const std::size_t close = data.find(')');
        // In "(7):" close is 2, so one character is taken. Without a ")" the length is 0, which
        // avoids computing npos - 1, and the next test rejects the value.
        const std::string_view digits = data.substr(1, close == std::string_view::npos ? 0 : close - 1);
        if (close == std::string_view::npos || digits.empty() || digits.size() > 8) {
            return std::nullopt;
        }
        type = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) {
                return std::nullopt;
            }
            type = type * 16 + static_cast<std::uint32_t>(d);
        }
        data.remove_prefix(close + 1);
    }
    if (data.empty() || data.front() != ':') {
        return std::nullopt;
    }
    auto bytes = ReadHexList(data.substr(1));
    if (!bytes) {
        return std::nullopt;
    }
    if (type == rdString) {
        // Written as UTF-16LE with a terminator, as the registry holds it.
        std::string text = Utf16LeToUtf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        // Drops every trailing NUL, so a string reads the same from its hex form as from quotes:
        // 41 00 00 00 becomes "A". A NUL inside the text stays.
        while (!text.empty() && text.back() == '\0') {
            text.pop_back();
        }
        return TRegValue{rdString, std::vector<std::uint8_t>(text.begin(), text.end())};
    }
    // The number is not checked against known types; FormatData writes it back as hex(n), so a
    // value of an unfamiliar type keeps its type and bytes.
    return TRegValue{static_cast<TRegDataType>(type), std::move(*bytes)};
}

std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        // Escapes just the two characters that ReadQuoted unescapes, so a quoted text reads back
        // unchanged.
        if (c == '\\' || c == '"') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

void AppendHex(std::string& out, const std::vector<std::uint8_t>& bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) {
            out.push_back(',');
        }
        // Two digits for each byte, zero included: 0 and 255 give "00,ff". The list is never
        // wrapped.
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
}

bool NeedsHexForm(const std::vector<std::uint8_t>& text) {
    for (std::uint8_t c : text) {
        if (c < 0x20 && c != '\t') {
            return true;  // a line break or a control character cannot stand inside quotes
        }
    }
    return false;
}

std::string FormatData(const TRegValue& value) {
    if (value.Type == rdString && !NeedsHexForm(value.Data)) {
        return Quote(std::string_view(reinterpret_cast<const char*>(value.Data.data()), value.Data.size()));
    }
    // The size is tested before four bytes are indexed; an integer of another length falls through
    // to the hex(n) form and keeps its bytes.
    if (value.Type == rdInteger && value.Data.size() == 4) {
        // The top byte is widened to unsigned before its shift, since a byte of 0x80 or more moved
        // up 24 bits would not fit a signed int.
        const std::uint32_t v = value.Data[0] | (value.Data[1] << 8) | (value.Data[2] << 16) |
                                (static_cast<std::uint32_t>(value.Data[3]) << 24);
        constexpr char kDigits[] = "0123456789abcdef";
        std::string out = "dword:";
        // Starting at the top four bits gives eight digits whatever the value: 31 becomes
        // "0000001f".
        for (int shift = 28; shift >= 0; shift -= 4) {
            out.push_back(kDigits[(v >> shift) & 0x0F]);
        }
        return out;
    }
    std::string out;
    std::vector<std::uint8_t> bytes = value.Data;
    if (value.Type == rdBinary) {
        out = "hex:";
    } else {
        constexpr char kDigits[] = "0123456789abcdef";
        std::string type;
        // Digits come lowest first and go in at the front, so 0x1a gives "a", then "1a". Testing
        // for an empty text makes type 0 print "0".
        for (std::uint32_t t = value.Type; t != 0 || type.empty(); t >>= 4) {
            type.insert(type.begin(), kDigits[t & 0x0F]);
        }
        out = "hex(" + type + "):";
        if (value.Type == rdString) {
            bytes =
                Utf8ToUtf16Le(std::string_view(reinterpret_cast<const char*>(value.Data.data()), value.Data.size()));
            // The two-byte UTF-16 terminator, which ReadData strips again: "a" becomes
            // 61,00,00,00.
            bytes.push_back(0);
            bytes.push_back(0);
        }
    }
    AppendHex(out, bytes);
    return out;
}

}  // namespace

// Only ASCII letters are folded; accented letters in different case count as different names.
bool RegNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// The result points at the entry inside Values, so it must not be used once that entry is erased.
const TRegValue* TRegKey::Find(std::string_view name) const {
    for (const auto& [n, v] : Values) {
        if (RegNamesEqual(n, name)) {
            return &v;
        }
    }
    return nullptr;
}

void TRegKey::Set(const std::string& name, const TRegValue& value) {
    for (auto& [n, v] : Values) {
        if (RegNamesEqual(n, name)) {
            // Replaces the data in place: the entry keeps its position and the spelling of the
            // name it was first given.
            v = value;
            return;
        }
    }
    Values.emplace_back(name, value);
}

bool TRegKey::Erase(std::string_view name) {
    for (auto it = Values.begin(); it != Values.end(); ++it) {
        if (RegNamesEqual(it->first, name)) {
            // The iterator is not used after this, and one removal is enough because Set never
            // adds a second entry of the same name.
            Values.erase(it);
            return true;
        }
    }
    return false;
}

TRegKey* TRegDocument::FindKey(std::string_view path) {
    for (TRegKey& key : Keys) {
        if (RegNamesEqual(key.Path, path)) {
            return &key;
        }
    }
    return nullptr;
}

const TRegKey* TRegDocument::FindKey(std::string_view path) const {
    // The cast is sound because the other overload changes nothing, and its result becomes const
    // again here.
    return const_cast<TRegDocument*>(this)->FindKey(path);
}

bool TRegDocument::KeyExists(std::string_view path) const {
    for (const TRegKey& key : Keys) {
        // A key also exists when it is only the parent of a listed one: with "A\Bc\D" listed,
        // "A\Bc" exists though FindKey gives null for it. The backslash test keeps "A\B" from
        // matching.
        if (RegNamesEqual(key.Path, path) || (key.Path.size() > path.size() && key.Path[path.size()] == '\\' &&
                                              RegNamesEqual(std::string_view(key.Path).substr(0, path.size()), path))) {
            return true;
        }
    }
    return false;
}

TRegKey& TRegDocument::AddKey(const std::string& path) {
    if (TRegKey* key = FindKey(path)) {
        return *key;
    }
    // Adding may move the elements of Keys, so a reference or pointer from an earlier AddKey or
    // FindKey must not be kept across it.
    Keys.push_back(TRegKey{path, {}});
    return Keys.back();
}

std::optional<TRegDocument> ParseRegText(std::string_view text) {
    // Declared out here because text, and then lines, are views into it until the parse ends.
    std::string decoded;
    // The byte order mark picks the encoding: FF FE means UTF-16LE; text without a mark is taken
    // as UTF-8.
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
        static_cast<unsigned char>(text[1]) == 0xFE) {
        decoded = Utf16LeToUtf8(text.substr(2));
        text = decoded;
    } else if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }

    const std::vector<std::string_view> lines = SplitLines(text);
    std::size_t i = 0;
    while (i < lines.size() && Trim(lines[i]).empty()) {
        ++i;
    }
    // The one failure of the whole parse; blank lines may come before the header, and its letter
    // case must match.
    if (i == lines.size() || (Trim(lines[i]) != kHeader && Trim(lines[i]) != kOldHeader)) {
        return std::nullopt;
    }
    ++i;

    TRegDocument document;
    constexpr std::size_t NoKey = static_cast<std::size_t>(-1);
    std::size_t current = NoKey;  // index into document.Keys
    for (; i < lines.size(); ++i) {
        std::string logical(Trim(lines[i]));
        while (ContinuesOnNextLine(logical) && i + 1 < lines.size()) {
            // The backslash goes and the next line follows directly: "hex:01,\" and "  02" make
            // "hex:01,02". On the last line the backslash stays, and ReadHexList then refuses the
            // value.
            logical = std::string(Trim(std::string_view(logical).substr(0, logical.size() - 1)));
            logical += Trim(lines[++i]);
        }
        std::string_view line = logical;
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            // The last "]" closes the section, so a key name may itself contain one.
            const std::size_t close = line.rfind(']');
            // Reset before the checks, or the values below a rejected section would land in the
            // key before it.
            current = NoKey;
            if (close == std::string_view::npos || close < 2 || line[1] == '-' ||
                !Trim(line.substr(close + 1)).empty()) {
                continue;  // a deletion or a broken section: its values go nowhere
            }
            std::string path(line.substr(1, close - 1));
            // A section that appears twice reuses its key, so the values of both are merged.
            document.AddKey(path);
            current = static_cast<std::size_t>(document.FindKey(path) - document.Keys.data());
            continue;
        }
        if (current == NoKey) {
            continue;
        }
        std::string name;
        // "@" stands for the key's default value, held under the empty name.
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else {
            auto quoted = ReadQuoted(line);
            if (!quoted) {
                continue;
            }
            name = std::move(*quoted);
        }
        line = Trim(line);
        if (line.empty() || line.front() != '=') {
            continue;
        }
        line.remove_prefix(1);
        if (auto value = ReadData(line)) {
            // Set replaces, so when a name is repeated in a key the last readable value wins.
            document.Keys[current].Set(name, *value);
        }
    }
    return document;
}

// Writes UTF-8 with no byte order mark and "\n" line ends, keeping the document's order. A key
// without values still gets its section line, so it exists again after parsing.
std::string FormatRegText(const TRegDocument& document) {
    std::string out(kHeader);
    out += "\n\n";
    for (const TRegKey& key : document.Keys) {
        out += '[';
        out += key.Path;
        out += "]\n";
        for (const auto& [name, value] : key.Values) {
            out += name.empty() ? std::string("@") : Quote(name);
            out += '=';
            out += FormatData(value);
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

}  // namespace ordelin::platform
