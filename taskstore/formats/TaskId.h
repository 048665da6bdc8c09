#pragma once
// The ID by which the ordelin tool names a task: its slot number, a dash and six hex digits that check
// the slot's program and text ("17-3fa9c2"). A change by ID goes ahead only while the slot still holds
// a live task with that program and text, the same test the window's list makes before it touches a
// slot; so a task that another writer deleted, moved or changed since `list` printed its ID is refused
// instead of a task that now stands in its slot.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "taskstore/TaskSlots.h"

struct TTaskId {
    int Slot = 0;
    std::uint32_t Check = 0;
    bool HasCheck = false;  // a bare slot number, as read-only commands also take it
};

std::uint64_t Fnv1a64(std::string_view bytes);

std::string TaskIdOf(int slot, const TTaskRecord& record);
// The ID as it was typed: "17-3fa9c2", or "17" for a bare slot number.
std::string TaskIdText(const TTaskId& id);
// "17-3fa9c2", or "17" when bareAllowed; nothing for anything else or a slot outside the table.
std::optional<TTaskId> ParseTaskId(std::string_view text, bool bareAllowed);
// Whether the slot of the ID holds a live task whose program and text the check matches.
bool TaskIdMatches(const TTaskId& id, const TTaskSlots& slots);
