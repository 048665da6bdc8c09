#pragma once
// The status of a task as a word: "active", "important", "done", "cancelled" in the files, "активное",
// "важное", "выполнено", "отменено" where people read them (`ordelin list`). One table holds both, and
// a reader takes either. A status byte outside these four (a database from elsewhere may hold any
// byte) is written as its decimal number, "7", and read back as that byte, so an export keeps every
// task's status exactly.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace taskformats {

std::string StatusWord(std::uint8_t status);
// The Russian word, or "код 7" for a byte outside the four.
std::string StatusNameRu(std::uint8_t status);
// The four words (the English ones letter case aside, the Russian ones as listed) or a number 0 to 255;
// nothing otherwise.
std::optional<std::uint8_t> ParseStatusWord(std::string_view word);
// Whether a byte is one of the four statuses the window sets.
bool IsKnownStatus(std::uint8_t status);

}  // namespace taskformats
