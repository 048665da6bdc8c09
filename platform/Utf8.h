#pragma once
// UTF-8 encoding and decoding for the converters of the platform layer (code page 1251, the registry
// text's UTF-16). Only well-formed UTF-8 decodes: no overlong form, no surrogate, nothing above U+10FFFF.
#include <cstddef>
#include <string>
#include <string_view>

namespace ordelin::platform::utf8 {

// The code point a failed decode reports; no character has it.
inline constexpr char32_t Invalid = 0xFFFFFFFF;

// How much of an ill-formed sequence one failed decode takes. Each caller keeps the rule its
// readers have always seen.
enum class TBadBytes {
    MaximalSubpart,  // the longest start of a well-formed sequence, at least one byte, as Unicode recommends
    OneByte,         // the lead byte alone; the bytes after it are decoded afresh
};

struct TDecoded {
    char32_t CodePoint;  // Invalid for an ill-formed sequence
    std::size_t Length;  // bytes taken, at least 1
};

// Decodes the code point that starts at Text[At]; At must lie inside Text.
TDecoded Decode(std::string_view Text, std::size_t At, TBadBytes Rule);

// Appends the UTF-8 form of a code point up to U+10FFFF.
void Append(std::string& Out, char32_t CodePoint);

}  // namespace ordelin::platform::utf8
