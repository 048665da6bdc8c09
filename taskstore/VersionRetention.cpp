// The retention rule of kept versions.
#include "taskstore/VersionRetention.h"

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
