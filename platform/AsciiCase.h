#pragma once
// Letter case of the ASCII letters alone, the one fold every layer uses for names it compares without
// case (format names, CSV headers, iCalendar names, member names, registry keys, temporary names):
// a byte of code page 1251 or of UTF-8 is never touched.
#include <string>
#include <string_view>

namespace ordelin::platform {

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

inline std::string AsciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

}  // namespace ordelin::platform
