// The undo and redo lists of the window's changes.
#include "taskstore/TTaskHistory.h"

#include <algorithm>
#include <memory>
#include <vector>
#include <utility>

namespace {

bool SameTask(const TTaskRecord& a, const TTaskRecord& b) {
    // View() stops at the length byte, so leftovers behind a shortened string don't count as a
    // change, as they would in a raw byte comparison.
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

namespace {

// A few images' storage, given back by the last holder of an image for the next one: each save makes an
// image of up to 368 KB, which the system would otherwise map and fault in anew every time.
constexpr std::size_t SpareImages = 2;
thread_local bool SparesGone = false;  // trivially destroyed, so it can still be asked at the thread's end
struct TSpareImages {
    std::vector<std::unique_ptr<TTableImage>> Kept;
    ~TSpareImages() { SparesGone = true; }
};
TSpareImages& Spares() {
    thread_local TSpareImages spares;
    return spares;
}

void GiveBack(const TTableImage* done) {
    std::unique_ptr<TTableImage> image(const_cast<TTableImage*>(done));
    if (SparesGone || image->capacity() > static_cast<std::size_t>(TTaskSlots::Count)) return;
    std::vector<std::unique_ptr<TTableImage>>& kept = Spares().Kept;
    if (kept.size() < SpareImages) kept.push_back(std::move(image));
}

}  // namespace

std::shared_ptr<const TTableImage> SharedImageOfTable(const TTaskSlots& slots) {
    std::unique_ptr<TTableImage> image;
    std::vector<std::unique_ptr<TTableImage>>& kept = Spares().Kept;
    if (!kept.empty()) {
        image = std::move(kept.back());
        kept.pop_back();
        image->clear();
    } else {
        image = std::make_unique<TTableImage>();
    }
    image->reserve(static_cast<std::size_t>(
        std::count_if(slots.begin(), slots.end(), [](const TTaskRecord& slot) { return IsLiveSlot(slot); })));
    for (const TTaskRecord& slot : slots)
        if (IsLiveSlot(slot)) image->push_back(slot);
    return std::shared_ptr<const TTableImage>(image.release(), GiveBack);
}

void PutImage(const TTableImage& image, TTaskSlots& slots) {
    slots.EmptyAll();
    const std::size_t count = std::min<std::size_t>(image.size(), TTaskSlots::Count);
    for (std::size_t i = 0; i < count; ++i) slots[static_cast<int>(i)] = image[i];
}

bool SameImage(const TTableImage& a, const TTableImage& b) {
    // With both ends given, images of different lengths compare unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameTask);
}

void TTaskHistory::Record(std::string what, std::shared_ptr<const TTableImage> before,
                          std::shared_ptr<const TTableImage> after) {
    // Returning here keeps the redo list: a change that altered nothing must not cost the user a
    // redo.
    if (!before || !after || SameImage(*before, *after)) return;
    FRedo.clear();
    FUndo.push_back({std::move(what), std::move(before), std::move(after)});
    // The newest step is at the back, so the 101st pushes out the one at the front.
    if (FUndo.size() > MaxSteps) FUndo.erase(FUndo.begin());
}

void TTaskHistory::Clear() {
    FUndo.clear();
    FRedo.clear();
}

void TTaskHistory::Undone() {
    if (FUndo.empty()) return;
    // Undoing A, B from the back leaves redo as B, A, so A is redone first.
    FRedo.push_back(std::move(FUndo.back()));
    FUndo.pop_back();
}

void TTaskHistory::Redone() {
    if (FRedo.empty()) return;
    FUndo.push_back(std::move(FRedo.back()));
    FRedo.pop_back();
}
