// Matching the tasks of two copies by key, then the edits by their place.
#include "taskstore/merge/TaskIdentity.h"

#include <cstring>
#include <iterator>
#include <unordered_map>

std::string TaskKey(const TTaskRecord& record) {
    const std::string_view program = record.ProgramName.View();
    const std::string_view text = record.Text.View();
    std::string key;
    key.reserve(2 + program.size() + text.size() + sizeof(double));
    // Length bytes keep the fields apart: no program and text pair reads as another.
    key.push_back(static_cast<char>(program.size()));
    key.append(program);
    key.push_back(static_cast<char>(text.size()));
    key.append(text);
    char date[sizeof(double)];
    std::memcpy(date, &record.Date, sizeof date);
    key.append(date, sizeof date);
    return key;
}

std::vector<TTaskRecord> LiveTasks(const TTaskSlots& slots) {
    std::vector<TTaskRecord> tasks;
    for (const TTaskRecord& slot : slots)
        if (IsLiveSlot(slot)) tasks.push_back(slot);
    return tasks;
}

namespace {

// For each index of tasks, the index of the nearest earlier task that matched (-1 for none), as an
// anchor: the base index of that match. Tasks with equal anchors stand in the same gap.
std::vector<int> Anchors(const std::vector<int>& matchOf, const std::vector<int>& baseIndexOf) {
    std::vector<int> anchors(matchOf.size(), -1);
    int last = -1;
    for (std::size_t i = 0; i < matchOf.size(); ++i) {
        anchors[i] = last;
        if (matchOf[i] >= 0) last = baseIndexOf[i];
    }
    return anchors;
}

}  // namespace

TSideMatch MatchSide(const std::vector<TTaskRecord>& base, const std::vector<TTaskRecord>& side) {
    TSideMatch match;
    match.OfBase.assign(base.size(), -1);
    match.OfSide.assign(side.size(), -1);
    match.Edited.assign(side.size(), false);

    // Equal keys pair off in order: the n-th of them in the base is the n-th in the side.
    std::unordered_map<std::string, std::vector<int>> byKey;
    for (int i = static_cast<int>(base.size()) - 1; i >= 0; --i) byKey[TaskKey(base[i])].push_back(i);
    for (std::size_t s = 0; s < side.size(); ++s) {
        auto found = byKey.find(TaskKey(side[s]));
        if (found == byKey.end() || found->second.empty()) continue;
        const int b = found->second.back();
        found->second.pop_back();
        match.OfBase[b] = static_cast<int>(s);
        match.OfSide[s] = b;
    }

    // The gap of a base task the side lost: the nearest earlier base task the side kept. The gap of a
    // side task the base lacks: the base index of the nearest earlier side task that matched.
    std::vector<int> baseSelf(base.size());
    for (std::size_t b = 0; b < base.size(); ++b) baseSelf[b] = static_cast<int>(b);
    const std::vector<int> baseAnchors = Anchors(match.OfBase, baseSelf);
    const std::vector<int> sideAnchors = Anchors(match.OfSide, match.OfSide);

    // Within one gap and one program, lost and new tasks pair off in order.
    std::unordered_map<int, std::vector<int>> newByGap;
    for (int s = static_cast<int>(side.size()) - 1; s >= 0; --s)
        if (match.OfSide[s] < 0) newByGap[sideAnchors[s]].push_back(s);
    for (std::size_t b = 0; b < base.size(); ++b) {
        if (match.OfBase[b] >= 0) continue;
        auto gap = newByGap.find(baseAnchors[b]);
        if (gap == newByGap.end()) continue;
        std::vector<int>& candidates = gap->second;  // the earliest last
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            if (side[*it].ProgramName.View() != base[b].ProgramName.View()) continue;
            match.OfBase[b] = *it;
            match.Edited[*it] = true;
            candidates.erase(std::next(it).base());
            break;
        }
    }
    // Recorded after the pairing, so every gap above was measured by the key matches alone.
    for (std::size_t b = 0; b < base.size(); ++b)
        if (match.OfBase[b] >= 0 && match.Edited[match.OfBase[b]]) match.OfSide[match.OfBase[b]] = static_cast<int>(b);
    return match;
}
