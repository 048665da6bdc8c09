#pragma once

#include <string>
#include <string_view>

namespace ordelin::platform {

// Stored task texts and archive member names are Windows code page 1251 bytes; the rest of the
// program works in UTF-8.

// Byte 0x98 has no character in code page 1251; it decodes to U+FFFD (EF BF BD).
std::string Cp1251ToUtf8(std::string_view bytes);

// A character code page 1251 cannot hold becomes one '?' byte. Ill-formed UTF-8 becomes one '?'
// per maximal ill-formed subsequence (a lone or truncated lead byte, a stray continuation byte,
// an overlong form, a surrogate or a value above U+10FFFF), the way Unicode recommends.
std::string Utf8ToCp1251(std::string_view utf8);

}  // namespace ordelin::platform
