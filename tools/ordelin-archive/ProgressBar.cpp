/*
 * Overwrites one line in place, using FDrawn, the length last written, to know how much to blank
 * and FLast to skip identical redraws.
 */
#include "ProgressBar.h"

#include <algorithm>

#include "TerminalText.h"

void ProgressBar::Show(const std::string& Msg, int Percentage) {
    if (!FActive) return;
    const int pct = std::clamp(Percentage, 0, 100);
    std::string label = EscapeControls(Msg);
    if (label.size() > 40) label = "..." + label.substr(label.size() - 37);
    const int filled = pct * FWidth / 100;
    std::string line = label + " [" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(FWidth - filled), ' ') + "] " + std::to_string(pct) + "%";
    if (line == FLast) return;
    FOut << '\r' << line;
    // Spaces cover the tail of a longer previous line; the second write leaves the cursor right
    // after the new text.
    if (line.size() < FDrawn) FOut << std::string(FDrawn - line.size(), ' ') << '\r' << line;
    FOut.flush();
    FDrawn = line.size();
    FLast = line;
}

void ProgressBar::Clear() {
    if (!FActive || FDrawn == 0) return;
    FOut << '\r' << std::string(FDrawn, ' ') << '\r';
    FOut.flush();
    FDrawn = 0;
    // Without this, showing the same line again would draw nothing.
    FLast.clear();
}
