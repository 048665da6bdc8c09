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
