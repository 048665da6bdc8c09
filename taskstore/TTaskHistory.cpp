// The undo and redo lists of the window's changes.
#include "taskstore/TTaskHistory.h"

#include <algorithm>
#include <utility>

namespace {

bool SameTask(const TTaskRecord& a, const TTaskRecord& b) {
    return a.ProgramName.View() == b.ProgramName.View() && a.Text.View() == b.Text.View() && a.Status == b.Status &&
           (a.Date == b.Date || (a.Date != a.Date && b.Date != b.Date));  // two NaN dates are one date
}

}  // namespace

TTableImage ImageOfTable(const TTaskSlots& slots) {
    TTableImage image;
    // Counted first: a full table would otherwise be copied about twice over while the vector grows.
    image.reserve(static_cast<std::size_t>(
        std::count_if(slots.begin(), slots.end(), [](const TTaskRecord& slot) { return IsLiveSlot(slot); })));
    for (const TTaskRecord& slot : slots)
        if (IsLiveSlot(slot)) image.push_back(slot);
    return image;
}

void PutImage(const TTableImage& image, TTaskSlots& slots) {
    slots.EmptyAll();
    const std::size_t count = std::min<std::size_t>(image.size(), TTaskSlots::Count);
    for (std::size_t i = 0; i < count; ++i) slots[static_cast<int>(i)] = image[i];
}

bool SameImage(const TTableImage& a, const TTableImage& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameTask);
}

void TTaskHistory::Record(std::string what, std::shared_ptr<const TTableImage> before,
                          std::shared_ptr<const TTableImage> after) {
    if (!before || !after || SameImage(*before, *after)) return;
    FRedo.clear();
    FUndo.push_back({std::move(what), std::move(before), std::move(after)});
    if (FUndo.size() > MaxSteps) FUndo.erase(FUndo.begin());
}

void TTaskHistory::Clear() {
    FUndo.clear();
    FRedo.clear();
}

void TTaskHistory::Undone() {
    if (FUndo.empty()) return;
    FRedo.push_back(std::move(FUndo.back()));
    FUndo.pop_back();
}

void TTaskHistory::Redone() {
    if (FRedo.empty()) return;
    FUndo.push_back(std::move(FRedo.back()));
    FRedo.pop_back();
}
