#pragma once
// The base found among the kept versions by content alone, for versions folders that carry no save log.
// In this order: the copy equals a kept version (it is an old state, and the merge changes nothing it
// did not change: a file copied there by hand does no harm); the database equals one; otherwise the
// newest content kept under two names or more, which is what the first save on each computer after they
// parted leaves. The newest version by date alone is not taken: it may already hold one side's change,
// which the merge would then read as the other side's delete. Only files named as versions are looked
// at (a stamp "YYYYMMDD-HHMMSS" first), so the copies moved in after a merge are never a base.
#include "taskstore/merge/MergeBase.h"

class TVersionContentLookup : public IMergeBaseLookup {
public:
    std::optional<TMergeBase> FindBase(const std::string& databasePath, const std::string& copyPath) override;
};
