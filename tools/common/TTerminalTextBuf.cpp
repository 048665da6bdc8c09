/*
 * Collects written bytes in FPending and passes them on, escaped, through Drain. A line break or a
 * flush releases everything up to the last whole character, even text after the line break.
 * Destruction releases the rest, including an unfinished character.
 */
#include "TTerminalTextBuf.h"

#include "TerminalText.h"

TTerminalTextBuf::~TTerminalTextBuf() {
    try {
        Drain(true);
        FBelow.flush();
    } catch (...) {
        // Nothing is left to tell at exit.
    }
}

TTerminalTextBuf::int_type TTerminalTextBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    FPending += traits_type::to_char_type(c);
    if (FPending.back() == '\n') Drain(false);
    return c;
}

std::streamsize TTerminalTextBuf::xsputn(const char* s, std::streamsize n) {
    FPending.append(s, static_cast<std::size_t>(n));
    if (FPending.find('\n') != std::string::npos) Drain(false);
    return n;
}

int TTerminalTextBuf::sync() {
    Drain(false);
    FBelow.flush();
    return FBelow ? 0 : -1;
}

void TTerminalTextBuf::Drain(bool all) {
    std::size_t end = FPending.size();
    if (!all) {
        // Leave a character whose last bytes have not come yet.
        std::size_t lead = end;
        while (lead > 0 && end - lead < 4 && (static_cast<unsigned char>(FPending[lead - 1]) & 0xC0) == 0x80) --lead;
        if (lead > 0) {
            const auto b = static_cast<unsigned char>(FPending[lead - 1]);
            // If E2 82 ends the buffer, the lead byte E2 needs three bytes and two are here, so
            // both stay in FPending until the next write completes them.
            const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (end - (lead - 1) < need) end = lead - 1;
        }
    }
    FBelow << EscapeControls(std::string_view(FPending).substr(0, end), TLineBreaks::Kept);
    FPending.erase(0, end);
}
