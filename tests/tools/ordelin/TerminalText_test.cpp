// The one escape for terminals both tools use: what a terminal acts on is made visible, everything else
// (Cyrillic, ordinary punctuation, bytes that are no UTF-8) stays as it was.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TTerminalTextBuf.h"
#include "TerminalText.h"

namespace {

TEST(TerminalText, FormatCharactersAndLineBreaks) {
    struct Row {
        const char* Why;
        std::string In;
        TLineBreaks Breaks;
        std::string Out;
    };
    const auto E = TLineBreaks::Escaped;
    const auto K = TLineBreaks::Kept;
    for (const Row& row : std::vector<Row>{
             {"right-to-left override", "abc\u202Etxt.exe", E, "abc\\u202Etxt.exe"},
             {"every bidi embedding and isolate", "\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069", E,
              "\\u202A\\u202B\\u202C\\u202D\\u2066\\u2067\\u2068\\u2069"},
             {"zero-width and marks", "a\u200Bb\u200Fc\uFEFF", E, "a\\u200Bb\\u200Fc\\uFEFF"},
             {"line and paragraph separators", "a\u2028b\u2029", E, "a\\u2028b\\u2029"},
             {"a tag character beyond the first plane", "a\U000E0041", E, "a\\U000E0041"},
             {"kept line breaks, a lone carriage return still escaped", "one\ntwo\rthree", K, "one\ntwo\\rthree"},
             {"escape sequences in kept lines", "\x1b[2J\n\x1b]0;t\x07", K, "\\e[2J\n\\e]0;t\\x07"},
             {"ordinary letters beside them", "Склад ‹›€ №", E, "Склад ‹›€ №"},
             {"bytes that are no UTF-8 pass as they are", "\xe2\x80", E, "\xe2\x80"},
             {"an overlong form is not taken for a control", "\xe0\x80\x9b", E, "\xe0\x80\x9b"},
         }) {
        SCOPED_TRACE(row.Why);
        EXPECT_EQ(EscapeControls(row.In, row.Breaks), row.Out);
    }
    const std::string escaped = EscapeControls("x\x1b\u202E\r\n");
    EXPECT_EQ(EscapeControls(escaped), escaped) << "escaping twice changes nothing";
}

TEST(TerminalText, TheStreamEscapesSequencesCutAcrossWritesAndFlushes) {
    std::ostringstream below;
    {
        TTerminalStream shown(below);
        const std::string override = "\u202E";
        shown << "a" << override.substr(0, 1) << std::flush;
        EXPECT_EQ(below.str(), "a") << "half a character is held back";
        shown << override.substr(1) << "b\n";
        shown << "\x1b" << std::flush;
        shown << "[2J";
    }
    EXPECT_EQ(below.str(), "a\\u202Eb\n\\e[2J");
}

}  // namespace
