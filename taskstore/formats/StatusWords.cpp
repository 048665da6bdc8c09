/*
 * Turns a status byte into a word and back through one table that each function here scans from
 * the top, so a new row is written, read and recognised alike.
 */
#include "taskstore/formats/StatusWords.h"

#include "taskstore/TTaskRecord.h"
#include "platform/AsciiCase.h"

namespace taskformats {
namespace {

using ordelin::platform::AsciiLower;

struct TStatusName {
    std::uint8_t Status;
    const char* Word;
    const char* Russian;
};

constexpr TStatusName StatusNames[] = {{tsActive, "active", "активное"},
                                       {tsImportant, "important", "важное"},
                                       {tsDone, "done", "выполнено"},
                                       {tsCancelled, "cancelled", "отменено"}};

}  // namespace

bool IsKnownStatus(std::uint8_t status) {
    for (const auto& n : StatusNames)
        if (n.Status == status) return true;
    return false;
}

std::string StatusWord(std::uint8_t status) {
    for (const auto& n : StatusNames)
        if (n.Status == status) return n.Word;
    return std::to_string(status);
}

std::string StatusNameRu(std::uint8_t status) {
    for (const auto& n : StatusNames)
        if (n.Status == status) return n.Russian;
    return "код " + std::to_string(status);
}

std::optional<std::uint8_t> ParseStatusWord(std::string_view word) {
    for (const auto& n : StatusNames)
        if (AsciiLower(word) == n.Word || word == n.Russian) return n.Status;
    // Three characters at most, so value cannot pass 999 and the range check below sees the true
    // number: "256" gives nothing, "007" gives 7. An empty word must stop here too, or the loop
    // would run no step and return 0.
    if (word.empty() || word.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

}  // namespace taskformats
