#include "platform/Console.h"

#include <cstdio>
#include <algorithm>

#include "platform/FileError.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// CommandLineToArgvW
#include <shellapi.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

namespace ordelin::platform {

namespace {

// The length of the longest prefix of s that ends on a whole UTF-8 character.
std::size_t WholeCharacters(std::string_view s) {
    std::size_t end = s.size();
    std::size_t back = 0;
    while (back < 4 && back < end && (static_cast<unsigned char>(s[end - 1 - back]) & 0xC0) == 0x80) ++back;
    // Empty, or nothing but continuation bytes: there is no lead byte to wait for, so all of it
    // goes out.
    if (back == end) return end;
    const auto lead = static_cast<unsigned char>(s[end - 1 - back]);
    const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // For "ab" and a lone 0xD0, back is 0 and need is 2, so the result is 2 and the lead byte
    // waits. Once 0xBF follows, back is 1, need is no longer greater than 2, and all 4 bytes go.
    // At most three bytes are ever held back.
    return need > back + 1 ? end - 1 - back : end;
}

const char* StreamName(StdStream stream) { return stream == StdStream::Out ? "stdout" : "stderr"; }

}  // namespace

#ifdef _WIN32

namespace {

std::string Narrow(const wchar_t* wide, int length) {
    // WideCharToMultiByte treats a length of 0 as an error.
    if (length == 0) return {};
    // The first call only measures. As the length is given, no terminator is counted or written.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), bytes, nullptr, nullptr);
    return out;
}

HANDLE HandleOf(StdStream stream) {
    return GetStdHandle(stream == StdStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

}  // namespace

// Ignores main's arguments, which come in the ANSI code page and may have lost characters, and
// splits the wide command line again.
std::vector<std::string> CommandLineArguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) ThrowFileError("CommandLineToArgvW", "", static_cast<int>(GetLastError()));
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(Narrow(wide[i], static_cast<int>(wcslen(wide[i]))));
    // The array and its strings are one block, so a single LocalFree releases both.
    LocalFree(wide);
    return args;
}

bool IsConsole(StdStream stream) {
    DWORD mode = 0;
    // GetConsoleMode fails on a file or a pipe, which is what tells a console apart.
    return GetConsoleMode(HandleOf(stream), &mode) != 0;
}

void WriteStd(StdStream stream, std::string_view utf8) {
    if (utf8.empty()) return;
    const HANDLE handle = HandleOf(stream);
    if (IsConsole(stream)) {
        const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
        // Counts UTF-16 units, not bytes of utf8. A call may write less than asked; one that
        // writes nothing is an error, or the loop would never end.
        std::size_t done = 0;
        while (done < wide.size()) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written, nullptr) ||
                written == 0)
                ThrowFileError("WriteConsoleW", StreamName(stream), static_cast<int>(GetLastError()));
            done += written;
        }
        return;
    }
    std::size_t done = 0;
    while (done < utf8.size()) {
        DWORD written = 0;
        if (!WriteFile(handle, utf8.data() + done, static_cast<DWORD>(utf8.size() - done), &written, nullptr) ||
            written == 0)
            ThrowFileError("WriteFile", StreamName(stream), static_cast<int>(GetLastError()));
        done += written;
    }
}

std::string ReadStdIn(std::size_t limit) {
    const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    std::string out;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        // Typed text arrives as characters; Ctrl+Z ends it.
        wchar_t buffer[4096];
        std::wstring wide;
        for (;;) {
            DWORD got = 0;
            if (!ReadConsoleW(handle, buffer, 4096, &got, nullptr))
                ThrowFileError("ReadConsoleW", "stdin", static_cast<int>(GetLastError()));
            if (got == 0) break;
            const std::wstring_view piece(buffer, got);
            const std::size_t stop = piece.find(L'\x1A');
            wide.append(piece.substr(0, stop));
            // Every character takes at least one byte in UTF-8.
            if (stop != std::wstring_view::npos || wide.size() > limit) break;
        }
        std::string text = Narrow(wide.data(), static_cast<int>(wide.size()));
        if (text.size() > limit) text.resize(limit + 1);
        return text;
    }
    char buffer[65536];
    while (out.size() <= limit) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(sizeof buffer, limit + 1 - out.size()));
        DWORD got = 0;
        if (!ReadFile(handle, buffer, want, &got, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE) break;  // the writer closed its end: the end of the input
            ThrowFileError("ReadFile", "stdin", static_cast<int>(error));
        }
        if (got == 0) break;
        out.append(buffer, got);
    }
    return out;
}

#else

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // argc may be 0, and then argv + 1 would lie behind the end of the range.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool IsConsole(StdStream stream) { return isatty(stream == StdStream::Out ? 1 : 2) != 0; }

void WriteStd(StdStream stream, std::string_view utf8) {
    const int fd = stream == StdStream::Out ? 1 : 2;
    std::size_t done = 0;
    while (done < utf8.size()) {
        const ssize_t n = ::write(fd, utf8.data() + done, utf8.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno, so EIO is reported in its place.
        if (n <= 0) ThrowFileError("write", StreamName(stream), n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
}

std::string ReadStdIn(std::size_t limit) {
    std::string out;
    char buffer[65536];
    while (out.size() <= limit) {
        const ssize_t n = ::read(0, buffer, std::min<std::size_t>(sizeof buffer, limit + 1 - out.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowFileError("read", "stdin", errno);
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

#endif

ConsoleBuf::~ConsoleBuf() {
    try {
        Drain(true);
    } catch (...) {
        // Nothing is left to tell at exit.
    }
}

ConsoleBuf::int_type ConsoleBuf::overflow(int_type c) {
    // eof means there is no character to store; not_eof returns another value, as eof would signal
    // failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    FPending += traits_type::to_char_type(c);
    // An exception from here reaches the stream, which by default turns it into badbit.
    if (FPending.size() >= 4096) Drain(false);
    return c;
}

std::streamsize ConsoleBuf::xsputn(const char* s, std::streamsize n) {
    FPending.append(s, static_cast<std::size_t>(n));
    if (FPending.size() >= 4096) Drain(false);
    return n;
}

int ConsoleBuf::sync() {
    try {
        Drain(true);
        return 0;
    } catch (...) {
        return -1;
    }
}

void ConsoleBuf::Drain(bool all) {
    // A flush or the destructor sends everything, even a cut character; the 4096-byte limit sends
    // whole characters only.
    const std::size_t n = all ? FPending.size() : WholeCharacters(FPending);
    if (n == 0) return;
    const std::string piece = FPending.substr(0, n);
    // Removed before the write: if that throws, the piece is lost rather than sent twice, as part
    // of it may already be out.
    FPending.erase(0, n);
    WriteStd(FStream, piece);
}

}  // namespace ordelin::platform
