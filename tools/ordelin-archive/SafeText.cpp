/*
 * Copies a text byte by byte, writing control characters as visible escapes and leaving other
 * bytes, UTF-8 sequences included, as they are.
 */
#include "SafeText.h"

#include <cstdio>

std::string EscapeControls(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const auto c = static_cast<unsigned char>(Text[i]);
        char code[8];
        switch (c) {
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case 0x1B: out += "\\e"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        } else if (c == 0xC2 && i + 1 < Text.size() && static_cast<unsigned char>(Text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(Text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F in UTF-8: CSI (U+009B) among them.
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned char>(Text[i + 1]));
            out += code;
            // The second byte is already written as part of the escape.
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
