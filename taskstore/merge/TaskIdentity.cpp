// Matching the tasks of two copies by key, then the edits by their place.
#include "taskstore/merge/TaskIdentity.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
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

// The longest run of pairs, taken in their order, whose first members increase too (patience sorting).
std::vector<std::pair<int, int>> LongestIncreasingRun(const std::vector<std::pair<int, int>>& pairs) {
    std::vector<int> tails;  // index into pairs of the smallest tail of each run length
    std::vector<int> previous(pairs.size(), -1);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), pairs[i].first, [&](int t, int value) {
            return pairs[static_cast<std::size_t>(t)].first < value;
        });
        if (at != tails.begin()) previous[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(static_cast<int>(i));
        else
            *at = static_cast<int>(i);
    }
    std::vector<std::pair<int, int>> run;
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[static_cast<std::size_t>(i)])
        run.push_back(pairs[static_cast<std::size_t>(i)]);
    std::reverse(run.begin(), run.end());
    return run;
}

}  // namespace

TSideMatch MatchSide(const std::vector<TTaskRecord>& base, const std::vector<TTaskRecord>& side) {
    TSideMatch match;
    match.OfBase.assign(base.size(), -1);
    match.OfSide.assign(side.size(), -1);
    match.Edited.assign(side.size(), false);

    std::vector<std::string> baseKeys, sideKeys;
    baseKeys.reserve(base.size());
    sideKeys.reserve(side.size());
    for (const TTaskRecord& t : base) baseKeys.push_back(TaskKey(t));
    for (const TTaskRecord& t : side) sideKeys.push_back(TaskKey(t));

    // First the tasks whose key stands once in each copy, as far as they keep their order (the longest
    // such run): they fix the places. Saves keep the tasks' order, so the rest falls between them.
    struct TCount {
        int Base = 0, Side = 0, BaseIndex = -1;
    };
    std::unordered_map<std::string_view, TCount> counts;
    for (std::size_t b = 0; b < base.size(); ++b) {
        TCount& c = counts[baseKeys[b]];
        ++c.Base;
        c.BaseIndex = static_cast<int>(b);
    }
    for (const std::string& key : sideKeys)
        if (auto it = counts.find(key); it != counts.end()) ++it->second.Side;
    std::vector<std::pair<int, int>> unique;  // (base, side), in side order
    for (std::size_t s = 0; s < side.size(); ++s)
        if (auto it = counts.find(sideKeys[s]); it != counts.end() && it->second.Base == 1 && it->second.Side == 1)
            unique.emplace_back(it->second.BaseIndex, static_cast<int>(s));
    for (const auto& [b, s] : LongestIncreasingRun(unique)) {
        match.OfBase[b] = s;
        match.OfSide[s] = b;
    }

    // Between two fixed places, the fewest steps that turn the base's tasks into the side's: a task kept
    // (same key) costs nothing, an edit (same program, new date and text) one, a delete or an add one
    // each. So deleting or editing one of two equal tasks leaves the other its own place, and a task the
    // side lost and a new one at its place are one edited task.
    int b0 = 0;
    int s0 = 0;
    const auto alignGap = [&](int b1, int s1) {
        const int n = b1 - b0;
        const int m = s1 - s0;
        if (n == 0 || m == 0) return;
        const auto cost = [&](int i, int j) -> int {  // base b0 + i, side s0 + j
            if (baseKeys[b0 + i] == sideKeys[s0 + j]) return 0;
            return base[b0 + i].ProgramName.View() == side[s0 + j].ProgramName.View() ? 1 : 3;
        };
        const int width = m + 1;
        std::vector<std::uint16_t> steps(static_cast<std::size_t>(n + 1) * width);
        const auto at = [&](int i, int j) -> std::uint16_t& { return steps[static_cast<std::size_t>(i) * width + j]; };
        for (int i = 0; i <= n; ++i) at(i, 0) = static_cast<std::uint16_t>(i);
        for (int j = 0; j <= m; ++j) at(0, j) = static_cast<std::uint16_t>(j);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= m; ++j)
                at(i, j) = static_cast<std::uint16_t>(
                    std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost(i - 1, j - 1)}));
        // Back from the end, where two ways cost the same, the later task is the one deleted or added:
        // of equal tasks the earlier ones are the kept ones, as order among equal ones says.
        for (int i = n, j = m; i > 0 && j > 0;) {
            const int c = cost(i - 1, j - 1);
            if (at(i, j) == at(i - 1, j) + 1) {
                --i;
            } else if (at(i, j) == at(i, j - 1) + 1) {
                --j;
            } else {
                match.OfBase[b0 + i - 1] = s0 + j - 1;
                match.OfSide[s0 + j - 1] = b0 + i - 1;
                match.Edited[s0 + j - 1] = c == 1;
                --i;
                --j;
            }
        }
    };
    std::vector<std::pair<int, int>> fixed;  // (base, side) of the unique matches, in order
    for (std::size_t s = 0; s < side.size(); ++s)
        if (match.OfSide[s] >= 0) fixed.emplace_back(match.OfSide[s], static_cast<int>(s));
    for (const auto& [b, s] : fixed) {
        alignGap(b, s);
        b0 = b + 1;
        s0 = s + 1;
    }
    alignGap(static_cast<int>(base.size()), static_cast<int>(side.size()));
    return match;
}
