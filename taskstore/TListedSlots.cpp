/*
 * Leads a list line back to its slot, unless the slot's text or program name has changed since.
 */
#include "taskstore/TListedSlots.h"

int TListedSlots::SlotOf(int itemIndex, std::string_view textPart, std::string_view programName,
                         const TTaskSlots& slots) const {
    if (itemIndex < 0 || itemIndex >= Count()) return -1;
    const int slot = FSlots[static_cast<std::size_t>(itemIndex)];
    const TTaskRecord& record = slots[slot];
    // A slot refilled with another task gives -1.
    if (record.Text.View() != textPart || record.ProgramName.View() != programName) return -1;
    return slot;
}
