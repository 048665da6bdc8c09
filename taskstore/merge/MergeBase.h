#pragma once
// The base of a merge: the kept version that both the database and the copy come from. Each save keeps
// the file it replaces in Ordelin.versions, so after two computers drifted apart, the first save on each
// kept the same file, the last one they shared. A lookup finds that file; the merge reads its table.
// Without one the merge deletes nothing (MergeTwoWay).
#include <optional>
#include <string>

enum class TBaseFoundBy {
    Log,             // a save log says which file each side's save replaced
    CopyIsKept,      // the copy is itself a kept version: a state the database has moved on from
    DatabaseIsKept,  // the database is a kept version: the copy has moved on from it
    KeptTwice,       // the newest file kept under two names: both computers' first saves after they parted
};

struct TMergeBase {
    std::string Path;  // the file whose table is the base
    TBaseFoundBy FoundBy = TBaseFoundBy::KeptTwice;
};

// Where the base comes from: the save logs (TVersionLogLookup), or the kept versions by content.
class IMergeBaseLookup {
public:
    virtual ~IMergeBaseLookup() = default;
    virtual std::optional<TMergeBase> FindBase(const std::string& databasePath, const std::string& copyPath) = 0;
};
