#pragma once
// The table of 1000 task slots for the whole run. It keeps no count, index or free list: every pass
// walks all slots in index order, so the first slot that meets a test is the one with the lowest index.
#include <array>

#include "taskstore/TTaskRecord.h"

// A free slot has no program name: the add takes it.
inline bool IsFreeSlot(const TTaskRecord& slot) { return slot.ProgramName.Empty(); }
// A live slot has a text: the save writes it. The two tests are independent.
inline bool IsLiveSlot(const TTaskRecord& slot) { return !slot.Text.Empty(); }
// The date and the bytes that are not significant keep what they held.
inline void EmptySlot(TTaskRecord& slot) {
    slot.ProgramName.Clear();
    slot.Text.Clear();
    slot.Status = tsActive;
}

class TTaskSlots {
public:
    static constexpr int Count = 1000;

    TTaskRecord& operator[](int index) { return FSlots.at(static_cast<std::size_t>(index)); }
    const TTaskRecord& operator[](int index) const { return FSlots.at(static_cast<std::size_t>(index)); }

    // Index of the first free slot, or -1 when every slot holds a program name.
    int FirstFree() const;
    // Empties all slots (the start of every load).
    void EmptyAll();
    // Every byte zero again, as at program start.
    void Reset();

    auto begin() { return FSlots.begin(); }
    auto end() { return FSlots.end(); }
    auto begin() const { return FSlots.begin(); }
    auto end() const { return FSlots.end(); }

private:
    std::array<TTaskRecord, Count> FSlots{};
};

// The one table, shared by the load, the save and every task operation.
extern TTaskSlots TaskSlots;
