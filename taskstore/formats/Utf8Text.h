#pragma once
// UTF-8 as the formats read and write it: checking that a text survives the trip into code page 1251,
// and taking a file's bytes as text. The decoding itself is platform/Utf8's, the one every converter
// of the program shares.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "taskstore/formats/ImportFault.h"

namespace taskformats {

bool IsValidUtf8(std::string_view text);

// The first character of a UTF-8 text that code page 1251 cannot hold (as UTF-8), or nothing when the
// whole text converts and reads back unchanged.
std::optional<std::string> FirstCharOutsideCp1251(std::string_view utf8);

struct TFileText {
    std::string Text;  // UTF-8, without a byte-order mark
    TFileError Error = feNone;
};

// What becomes of bytes that are not UTF-8 in a file without a byte-order mark.
enum TOtherBytes {
    obRefuse,  // feNotUtf8
    obCp1251,  // read as code page 1251, as Russian spreadsheet programs save it
    obKeep,    // left for the reader to check, which must undo something first (iCalendar's folding)
};

// The file's text as UTF-8. A byte-order mark decides: UTF-8, UTF-16 LE or UTF-16 BE (what Windows
// tools save as "Unicode text"). Without one, UTF-8 as it stands, other bytes as other says. Bytes
// that are plainly no text at all (an image, an archive, UTF-16 without its mark) and carry no
// byte-order mark give feNotText.
TFileText DecodeFileText(std::string_view data, TOtherBytes other);

// A short piece of a text for reports: its first line, at most 40 characters.
std::string Excerpt(std::string_view utf8);

}  // namespace taskformats
