// The three-way merge of two tables against their base; the two-way merge is the same over an empty base.
#include "taskstore/merge/TTableMerge.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "taskstore/merge/TaskIdentity.h"

namespace {

// Done and cancelled end a task, so they stand above the marks of a task still open.
int StatusRank(std::uint8_t status) {
    switch (status) {
    case tsDone: return 4;
    case tsCancelled: return 3;
    case tsImportant: return 2;
    case tsActive: return 1;
    default: return 0;
    }
}

std::uint8_t ChooseStatus(std::uint8_t a, std::uint8_t b) {
    const int ra = StatusRank(a);
    const int rb = StatusRank(b);
    if (ra != rb) return ra > rb ? a : b;
    return std::max(a, b);
}

bool SameCaption(const TTaskRecord& a, const TTaskRecord& b) {
    return a.Date == b.Date && a.Text.View() == b.Text.View() && a.ProgramName.View() == b.ProgramName.View();
}

bool SameTask(const TTaskRecord& a, const TTaskRecord& b) { return SameCaption(a, b) && a.Status == b.Status; }

// The caption of the later date, then of the greater text: the same whichever copy is which.
const TTaskRecord& ChooseCaption(const TTaskRecord& a, const TTaskRecord& b) {
    if (a.Date != b.Date) return a.Date > b.Date ? a : b;
    return a.Text.View() >= b.Text.View() ? a : b;
}

// Caption from the side that changed it, status from the side that changed it; conflict where both did.
TTaskRecord Combine(const TTaskRecord& base, const TTaskRecord& ours, const TTaskRecord& theirs, bool& conflict) {
    const bool oursCaption = !SameCaption(base, ours);
    const bool theirsCaption = !SameCaption(base, theirs);
    TTaskRecord result = ours;
    if (oursCaption && theirsCaption && !SameCaption(ours, theirs)) {
        result = ChooseCaption(ours, theirs);
        conflict = true;
    } else if (theirsCaption) {
        result = theirs;
    }
    const bool oursStatus = ours.Status != base.Status;
    const bool theirsStatus = theirs.Status != base.Status;
    if (oursStatus && theirsStatus && ours.Status != theirs.Status) {
        result.Status = ChooseStatus(ours.Status, theirs.Status);
        conflict = true;
    } else {
        result.Status = theirsStatus ? theirs.Status : ours.Status;
    }
    return result;
}

struct TEntry {
    TTaskRecord Record;
    bool TheirsOnly = false;  // an addition of the other side: the first to leave an overfull table
};

// For each side task, the base index of the nearest earlier side task that has a base task (-1: none).
std::vector<int> AdditionAnchors(const TSideMatch& match) {
    std::vector<int> anchors(match.OfSide.size(), -1);
    int last = -1;
    for (std::size_t s = 0; s < match.OfSide.size(); ++s) {
        anchors[s] = last;
        if (match.OfSide[s] >= 0) last = match.OfSide[s];
    }
    return anchors;
}

TMergeResult Merge(const std::vector<TTaskRecord>& base, const std::vector<TTaskRecord>& ours,
                   const std::vector<TTaskRecord>& theirs) {
    TMergeResult result;
    const TSideMatch om = MatchSide(base, ours);
    const TSideMatch tm = MatchSide(base, theirs);

    // What stands at each base task's place, if anything.
    std::vector<std::vector<TEntry>> atBase(base.size() + 1);  // index 0: before every base task
    for (std::size_t b = 0; b < base.size(); ++b) {
        const int o = om.OfBase[b];
        const int t = tm.OfBase[b];
        std::vector<TEntry>& place = atBase[b + 1];
        if (o < 0 && t < 0) continue;
        if (o < 0) {
            if (!SameTask(base[b], theirs[t])) {
                // A change beats a delete: the task comes back with the change.
                place.push_back({theirs[t], false});
                result.Conflicts.push_back({TMergeConflictKind::ChangedAndDeleted, theirs[t]});
            }
            continue;
        }
        if (t < 0) {
            if (SameTask(base[b], ours[o])) {
                ++result.Deleted;
            } else {
                place.push_back({ours[o], false});
                result.Conflicts.push_back({TMergeConflictKind::ChangedAndDeleted, ours[o]});
            }
            continue;
        }
        bool conflict = false;
        const TTaskRecord merged = Combine(base[b], ours[o], theirs[t], conflict);
        if (!SameTask(merged, ours[o])) ++result.Changed;
        if (conflict) result.Conflicts.push_back({TMergeConflictKind::BothChanged, merged});
        place.push_back({merged, false});
    }

    // Additions of both sides: an equal task added on both is one; they stand behind the task before them.
    std::unordered_map<std::string, std::vector<std::size_t>> oursAddedByKey;  // key -> entries
    std::vector<std::vector<TEntry>> oursAdded(base.size() + 1);
    std::vector<std::pair<int, std::size_t>> oursAddedAt;  // (place, position) of each of ours' additions
    const std::vector<int> oursAnchors = AdditionAnchors(om);
    for (std::size_t s = 0; s < ours.size(); ++s) {
        if (om.OfSide[s] >= 0) continue;
        std::vector<TEntry>& place = oursAdded[oursAnchors[s] + 1];
        place.push_back({ours[s], false});
        oursAddedByKey[TaskKey(ours[s])].push_back(oursAddedAt.size());
        oursAddedAt.emplace_back(oursAnchors[s] + 1, place.size() - 1);
    }
    for (auto& [key, list] : oursAddedByKey) std::reverse(list.begin(), list.end());
    std::vector<std::vector<TEntry>> theirsAdded(base.size() + 1);
    const std::vector<int> theirsAnchors = AdditionAnchors(tm);
    for (std::size_t s = 0; s < theirs.size(); ++s) {
        if (tm.OfSide[s] >= 0) continue;
        auto same = oursAddedByKey.find(TaskKey(theirs[s]));
        if (same != oursAddedByKey.end() && !same->second.empty()) {
            const auto [placeIndex, position] = oursAddedAt[same->second.back()];
            same->second.pop_back();
            TTaskRecord& kept = oursAdded[placeIndex][position].Record;
            if (kept.Status != theirs[s].Status) {
                kept.Status = ChooseStatus(kept.Status, theirs[s].Status);
                if (kept.Status == theirs[s].Status) ++result.Changed;
                result.Conflicts.push_back({TMergeConflictKind::BothChanged, kept});
            }
            continue;
        }
        theirsAdded[theirsAnchors[s] + 1].push_back({theirs[s], true});
        ++result.Added;
    }

    std::vector<TEntry> merged;
    merged.reserve(ours.size() + theirs.size());
    for (std::size_t p = 0; p <= base.size(); ++p) {
        for (const std::vector<TEntry>* list : {&atBase[p], &oursAdded[p], &theirsAdded[p]})
            merged.insert(merged.end(), list->begin(), list->end());
    }

    // Over the table's size: the other side's additions leave first, from the last; then the last tasks.
    std::size_t excess = merged.size() > TTaskSlots::Count ? merged.size() - TTaskSlots::Count : 0;
    std::vector<bool> dropped(merged.size(), false);
    for (std::size_t i = merged.size(); i-- > 0 && excess > 0;)
        if (merged[i].TheirsOnly) dropped[i] = true, --excess;
    for (std::size_t i = merged.size(); i-- > 0 && excess > 0;)
        if (!dropped[i]) dropped[i] = true, --excess;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        (dropped[i] ? result.Overflow : result.Tasks).push_back(merged[i].Record);
        if (dropped[i] && merged[i].TheirsOnly) --result.Added;  // counted only where it came in
    }

    result.ChangesOurs = result.Tasks.size() != ours.size() ||
                         !std::equal(result.Tasks.begin(), result.Tasks.end(), ours.begin(), SameTask);
    return result;
}

}  // namespace

void TMergeResult::FillTable(TTaskSlots& slots) const {
    slots.Reset();
    for (std::size_t i = 0; i < Tasks.size() && i < TTaskSlots::Count; ++i) slots[static_cast<int>(i)] = Tasks[i];
}

TMergeResult MergeThreeWay(const TTaskSlots& base, const TTaskSlots& ours, const TTaskSlots& theirs) {
    TMergeResult result = Merge(LiveTasks(base), LiveTasks(ours), LiveTasks(theirs));
    result.HadBase = true;
    return result;
}

TMergeResult MergeTwoWay(const TTaskSlots& ours, const TTaskSlots& theirs) {
    return Merge({}, LiveTasks(ours), LiveTasks(theirs));
}
