// The progress bar: drawn in place on a terminal, nothing at all elsewhere.
#include <gtest/gtest.h>

#include <sstream>

#include "ProgressBar.h"

namespace {

// Draws into a string stream and compares the exact characters sent. The second constructor
// argument switches drawing on, the third is the number of cells between the brackets. The bar
// remembers its last line, so what Show and Clear write depends on the calls before them.
TEST(ProgressBar, SilentWhenNotATerminal) {
    std::ostringstream out;
    {
        ProgressBar bar(out, false);
        bar.Show("Updating x", 50);
        bar.Clear();
    }
    EXPECT_EQ(out.str(), "");
}

TEST(ProgressBar, DrawsInPlaceAndClears) {
    struct Case {
        std::string msg;
        int pct;
        std::string line;
    };
    // With 10 cells, 42% fills 4 and 150% is held at 100%. The 50-character message shrinks to 40:
    // three dots and 37 characters.
    const std::vector<Case> cases = {
        {"Extracting a", 0, "Extracting a [          ] 0%"},
        {"Extracting a", 42, "Extracting a [####      ] 42%"},
        {"Extracting a", 100, "Extracting a [##########] 100%"},
        {"Extracting a", 150, "Extracting a [##########] 100%"},
        {std::string(50, 'n'), 10, "..." + std::string(37, 'n') + " [#         ] 10%"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        ProgressBar bar(out, true, 10);
        bar.Show(c.msg, c.pct);
        EXPECT_EQ(out.str(), "\r" + c.line);
        bar.Show(c.msg, c.pct);
        EXPECT_EQ(out.str(), "\r" + c.line) << "the same line is not drawn twice";
        bar.Clear();
        EXPECT_EQ(out.str(), "\r" + c.line + "\r" + std::string(c.line.size(), ' ') + "\r");
    }
}

TEST(ProgressBar, ShorterLineWipesTheRest) {
    std::ostringstream out;
    ProgressBar bar(out, true, 4);
    bar.Show("Writing archive registry", 50);
    // Empties the stream only; the bar still remembers the long line.
    out.str("");
    bar.Show("x", 50);
    const std::string shortLine = "x [##  ] 50%";
    const std::string longLine = "Writing archive registry [##  ] 50%";
    // 35 characters shrink to 12, so 23 spaces cover the rest, and the second drawing leaves the
    // cursor right behind the short line.
    EXPECT_EQ(out.str(), "\r" + shortLine + std::string(longLine.size() - shortLine.size(), ' ') + "\r" + shortLine);
}

}  // namespace
