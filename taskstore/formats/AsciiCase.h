#pragma once
// Letter case of the ASCII letters alone, as format names, CSV headers and iCalendar names compare it:
// a Cyrillic byte of UTF-8 is never touched.
#include <string>
#include <string_view>

namespace taskformats {

inline std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

inline std::string AsciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace taskformats
