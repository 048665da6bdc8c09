#pragma once
// Which kept versions stay: the 20 most recent, and the newest of each day of the last 30; the rest go.
// A pure rule over the stamps, so the tests give it any calendar they like.
#include <vector>

#include "taskstore/VersionStamp.h"

inline constexpr int VersionsKeptRecent = 20;
inline constexpr int VersionDaysKept = 30;

// newestFirst: the versions of a folder, newest first. today: the local date as a day count.
// Returns, for each of them, whether it stays.
std::vector<bool> VersionsToKeep(const std::vector<TVersionStamp>& newestFirst, int today);

// The same rule at the moment now, for a folder that may hold versions dated after it (a clock that was
// once ahead): those stay, and neither take one of the 20 places nor push out a day, so they can never
// crowd out the versions made today.
std::vector<bool> VersionsToKeepAt(const std::vector<TVersionStamp>& newestFirst, const TVersionStamp& now);
