/*
 * Turns a slot and its record into a printable ID, parses such an ID back and tests it against a
 * table. One hash over program and text serves both the writing and the matching side, so a change
 * of date or status leaves the check as it was. ParseTaskId bounds the slot number, and
 * TaskIdMatches relies on that when it indexes the table.
 */
#include "taskstore/formats/TaskId.h"

#include <cstdio>

namespace {

std::uint32_t CheckOf(const TTaskRecord& record) {
    std::string key(record.ProgramName.View());
    // The zero byte marks where the program ends, so "ab" with "c" and "a" with "bc" give
    // different keys.
    key += '\0';
    key += record.Text.View();
    // The low 24 bits fill exactly the six digits that "%06x" prints.
    return static_cast<std::uint32_t>(Fnv1a64(key) & 0xFFFFFF);
}

}  // namespace

std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string TaskIdOf(int slot, const TTaskRecord& record) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%d-%06x", slot, static_cast<unsigned>(CheckOf(record)));
    return buffer;
}

std::string TaskIdText(const TTaskId& id) {
    if (!id.HasCheck) return std::to_string(id.Slot);
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%d-%06x", id.Slot, static_cast<unsigned>(id.Check));
    return buffer;
}

std::optional<TTaskId> ParseTaskId(std::string_view text, bool bareAllowed) {
    TTaskId id;
    const std::size_t dash = text.find('-');
    const std::string_view number = text.substr(0, dash);
    // Four digits at most keep the sum below within 9999, so it cannot overflow before the range
    // test.
    if (number.empty() || number.size() > 4) return std::nullopt;
    for (char c : number) {
        if (c < '0' || c > '9') return std::nullopt;
        id.Slot = id.Slot * 10 + (c - '0');
    }
    if (id.Slot >= TTaskSlots::Count) return std::nullopt;
    if (dash == std::string_view::npos) {
        if (!bareAllowed) return std::nullopt;
        return id;
    }
    const std::string_view check = text.substr(dash + 1);
    if (check.size() != 6) return std::nullopt;
    for (char c : check) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) return std::nullopt;
        id.Check = id.Check * 16 + static_cast<std::uint32_t>(v);
    }
    id.HasCheck = true;
    return id;
}

bool TaskIdMatches(const TTaskId& id, const TTaskSlots& slots) {
    const TTaskRecord& record = slots[id.Slot];
    if (!IsLiveSlot(record)) return false;
    // A bare slot number has no check to compare, so it matches whatever live task the slot holds.
    return !id.HasCheck || CheckOf(record) == id.Check;
}
