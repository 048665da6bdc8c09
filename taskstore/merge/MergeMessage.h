#pragma once
// What the user reads after a copy from another computer was merged: the counts, each conflict by its
// caption, and the tasks that did not fit, with where they still are.
#include <string>

#include "taskstore/merge/TTableMerge.h"

// copyName: the copy as the user knows it (its file name); keptAs: where it was put after the merge.
std::string MergeMessage(const TMergeResult& result, const std::string& copyName, const std::string& keptAs);
