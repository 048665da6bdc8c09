/*
 * Translates status bytes to words and back. Both directions and the test for a known status go
 * through one table, so a status added there is known to all three.
 */
#include "taskstore/formats/StatusWords.h"

#include "taskstore/TTaskRecord.h"

namespace taskformats {
namespace {

struct TStatusName {
    std::uint8_t Status;
    const char* Word;
};

constexpr TStatusName StatusNames[] = {
    {tsActive, "active"}, {tsImportant, "important"}, {tsDone, "done"}, {tsCancelled, "cancelled"}};

// Only a is lowered, so b must already be in lower case, as the table's words are.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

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

std::optional<std::uint8_t> ParseStatusWord(std::string_view word) {
    for (const auto& n : StatusNames)
        if (SameLetters(word, n.Word)) return n.Status;
    // Three digits at most keep value within 999, far from overflow. Leading zeros pass: "007" is
    // 7.
    if (word.empty() || word.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // Without this check the cast would wrap, turning 300 into 44.
    if (value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

}  // namespace taskformats
