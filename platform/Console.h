#pragma once
// The command-line tools' arguments and standard streams, in UTF-8 on every system. On Windows the
// arguments come from the wide command line (the ANSI code page cannot hold every name a user types),
// a console is written with its own wide-character call so Cyrillic shows right whatever the console's
// code page, and a redirected stream gets the UTF-8 bytes unchanged, with no CRLF translation.
#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace ordelin::platform {

// The arguments after the program's name.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

enum class StdStream { Out, Err };

// Writes UTF-8 text to the stream; throws FileError when the stream cannot take it (a full disk, a
// closed pipe).
void WriteStd(StdStream stream, std::string_view utf8);
// Whether the stream is a terminal or console that a person reads.
bool IsConsole(StdStream stream);
// Standard input, its bytes unchanged, read up to limit bytes and one more: a result longer than limit
// means the input goes on, and nothing beyond that byte is read or held (a pipe without end costs no
// more memory than the limit). Throws FileError on a read error.
std::string ReadStdIn(std::size_t limit);

// A stream buffer over WriteStd, so that the tools write with std::ostream. Whole UTF-8 characters
// are handed on together, so a console never sees half of one.
class ConsoleBuf : public std::streambuf {
public:
    explicit ConsoleBuf(StdStream stream) : FStream(stream) {}
    ~ConsoleBuf() override;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    // Writes what is buffered up to the last whole character.
    void Drain(bool all);
    StdStream FStream;
    std::string FPending;
};

}  // namespace ordelin::platform
