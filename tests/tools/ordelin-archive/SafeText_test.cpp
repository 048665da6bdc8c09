// Names shown on a terminal: control characters escaped, everything else as it was.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ProgressBar.h"
#include "TerminalText.h"

namespace {

TEST(SafeText, ControlCharactersAreEscapedAndNothingElse) {
    struct Row {
        const char* Why;
        std::string In, Out;
    };
    // The NUL row gives its length, 4, because a plain literal would end at the NUL. The C1 row
    // splits its literal because the 2 would otherwise be read as another digit of \x9b.
    for (const Row& row : std::vector<Row>{{"plain", "Ordelin.dat.unp", "Ordelin.dat.unp"},
                                           {"Cyrillic and a backslash", "\\docs\\задача.txt", "\\docs\\задача.txt"},
                                           {"a forged row", "a.txt\n1\tb.txt", "a.txt\\n1\\tb.txt"},
                                           {"carriage return", "x\rfake", "x\\rfake"},
                                           {"an escape sequence", "\x1b]0;title\x07", "\\e]0;title\\x07"},
                                           {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7F"},
                                           {"the C1 control CSI in UTF-8",
                                            "a\xc2\x9b"
                                            "2J",
                                            "a\\u009B2J"},
                                           {"a letter just above C1", "\xc2\xa0", "\xc2\xa0"},
                                           {"empty", "", ""}}) {
        SCOPED_TRACE(row.Why);
        EXPECT_EQ(EscapeControls(row.In), row.Out);
    }
}

TEST(SafeText, TheProgressBarShowsAnEscapedName) {
    std::ostringstream out;
    {
        // The inner block destroys the bar before the output is read, so anything written at that
        // point is checked too.
        ProgressBar bar(out, true, 10);
        bar.Show("Extracting a\x1b[2Jb\nc", 50);
    }
    const std::string drawn = out.str();
    // The bar is 10 cells wide, so 50 percent fills five of them.
    EXPECT_NE(drawn.find("Extracting a\\e[2Jb\\nc [#####     ] 50%"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find('\x1b'), std::string::npos);
    EXPECT_EQ(drawn.find('\n'), std::string::npos);
}

}  // namespace
