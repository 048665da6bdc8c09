#pragma once
// UTF-8 as the formats read and write it: walking code points, checking that a text survives the trip
// into code page 1251, and taking a file's bytes as UTF-8 (or, for the plain text formats, as the code
// page 1251 that Russian spreadsheet programs still save).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace taskformats {

inline constexpr char32_t InvalidCodePoint = 0xFFFFFFFF;

// The code point at text[pos] and the bytes it takes; InvalidCodePoint and 1 for an ill-formed byte.
std::pair<char32_t, std::size_t> DecodeAt(std::string_view text, std::size_t pos);
void AppendUtf8(std::string& out, char32_t cp);
bool IsValidUtf8(std::string_view text);

// The first character of a UTF-8 text that code page 1251 cannot hold (as UTF-8), or nothing when the
// whole text converts and reads back unchanged.
std::optional<std::string> FirstCharOutsideCp1251(std::string_view utf8);

// Drops a leading UTF-8 byte-order mark.
std::string_view WithoutBom(std::string_view data);

// The file's text as UTF-8: UTF-8 as it stands (less its byte-order mark); other bytes read as code
// page 1251 when cp1251Fallback, nothing otherwise.
std::optional<std::string> FileTextAsUtf8(std::string_view data, bool cp1251Fallback);

// A short piece of a text for reports: its first line, at most 40 characters.
std::string Excerpt(std::string_view utf8);

}  // namespace taskformats
