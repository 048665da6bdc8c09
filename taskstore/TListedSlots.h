#pragma once
// Which slot each line of the task list was listed from, in list order. A line leads back to its own
// slot only while that slot still holds the line's text part and the current program name, so two
// tasks with the same text stay two tasks.
#include <string_view>
#include <vector>

#include "taskstore/TaskSlots.h"

class TListedSlots {
public:
    void Clear() { FSlots.clear(); }
    // Records that the next line of the list shows this slot.
    void Add(int slot) { FSlots.push_back(slot); }
    int Count() const { return static_cast<int>(FSlots.size()); }

    // The slot of line itemIndex, or -1. Both texts are code page 1251 bytes.
    int SlotOf(int itemIndex, std::string_view textPart, std::string_view programName, const TTaskSlots& slots) const;

private:
    std::vector<int> FSlots;
};
