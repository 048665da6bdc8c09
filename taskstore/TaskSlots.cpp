/*
 * Defines the shared table and its whole-table passes.
 */
#include "taskstore/TaskSlots.h"

#include <cstring>

TTaskSlots TaskSlots;

int TTaskSlots::FirstFree() const {
    for (int i = 0; i < Count; ++i)
        if (IsFreeSlot(FSlots[static_cast<std::size_t>(i)])) return i;
    return -1;
}

void TTaskSlots::EmptyAll() {
    for (TTaskRecord& slot : FSlots) EmptySlot(slot);
}

// Unlike EmptyAll, this also wipes dates and leftover bytes; it writes raw zeros, so a record must
// stay plain data.
void TTaskSlots::Reset() { std::memset(static_cast<void*>(FSlots.data()), 0, sizeof(FSlots)); }
