#pragma once
// A stream for people in front of a terminal: everything written through it reaches the stream below
// with EscapeControls applied (line breaks kept), so no message, listing or path that carries a
// database's or a user's text can drive the terminal, whichever code wrote it. Text is handed on a line
// at a time and at each flush, never with a character cut in two, so a sequence is escaped whole.
#include <ostream>
#include <streambuf>
#include <string>

class TTerminalTextBuf : public std::streambuf {
public:
    explicit TTerminalTextBuf(std::ostream& below) : FBelow(below) {}
    ~TTerminalTextBuf() override;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    // Hands on what is pending up to its last whole character (all of it when all).
    void Drain(bool all);
    std::ostream& FBelow;
    std::string FPending;
};

// An ostream over TTerminalTextBuf.
class TTerminalStream : public std::ostream {
public:
    explicit TTerminalStream(std::ostream& below) : std::ostream(nullptr), FBuf(below) { rdbuf(&FBuf); }
    ~TTerminalStream() override { flush(); }

private:
    TTerminalTextBuf FBuf;
};
