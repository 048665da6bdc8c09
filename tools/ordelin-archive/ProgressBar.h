#pragma once
// A one-line progress bar on a terminal, redrawn in place; silent when the stream is no terminal.
#include <ostream>
#include <string>

class ProgressBar {
public:
    ProgressBar(std::ostream& Out, bool IsTerminal, int Width = 30) : FOut(Out), FActive(IsTerminal), FWidth(Width) {}
    ~ProgressBar() { Clear(); }

    // Draws Msg and Percentage; an empty Msg or one without a percentage clears the line.
    void Show(const std::string& Msg, int Percentage);
    // Removes the bar, so that later output starts on a clean line.
    void Clear();

private:
    std::ostream& FOut;
    bool FActive;
    int FWidth;
    std::size_t FDrawn = 0;  // length of the line on screen
    std::string FLast;
};
