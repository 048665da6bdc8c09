// The retention rule of kept versions.
#include "taskstore/VersionRetention.h"

#include <limits>
#include <set>

std::vector<bool> VersionsToKeep(const std::vector<TVersionStamp>& newestFirst, int today) {
    std::vector<bool> keep(newestFirst.size(), false);
    std::set<int> daysSeen;
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        const int day = newestFirst[i].DayCount();
        // The first version met of a day is that day's last one: the list runs newest first.
        const bool lastOfDay = daysSeen.insert(day).second;
        keep[i] = i < static_cast<std::size_t>(VersionsKeptRecent) || (lastOfDay && today - day < VersionDaysKept);
    }
    return keep;
}

std::vector<bool> VersionsToKeepAt(const std::vector<TVersionStamp>& newestFirst, const TVersionStamp& now) {
    // Every version of the current second is of the past, whatever its number.
    TVersionStamp endOfNow = now;
    endOfNow.Sequence = std::numeric_limits<int>::max();
    std::vector<TVersionStamp> past;
    std::vector<std::size_t> where;
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        if (endOfNow < newestFirst[i]) continue;
        past.push_back(newestFirst[i]);
        where.push_back(i);
    }
    std::vector<bool> keep(newestFirst.size(), true);
    const std::vector<bool> pastKept = VersionsToKeep(past, now.DayCount());
    for (std::size_t j = 0; j < past.size(); ++j) keep[where[j]] = pastKept[j];
    return keep;
}
