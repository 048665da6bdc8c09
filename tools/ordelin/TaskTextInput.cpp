/*
 * Turns lone CR, lone LF and CRLF breaks into CRLF, and cuts one break off a text's end.
 */
#include "TaskTextInput.h"

std::string WindowLineBreaks(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // Steps over the LF of a pair, so "a\r\nb" keeps one break instead of getting two.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string WithoutLastLineBreak(std::string text) {
    // The pair is tested first: the '\n' branch alone would leave its '\r' behind.
    if (text.ends_with("\r\n"))
        text.resize(text.size() - 2);
    else if (text.ends_with('\n'))
        text.pop_back();
    return text;
}
