#pragma once
// The base found by the computers' save logs: each line says which file a save replaced and which it
// wrote, so from the database and from the copy a chain of lines leads back through the files each
// came from. The nearest file on the database's chain that is also on the copy's is the one both
// descend from; its bytes are the database or the copy itself, or the version a save kept of it. Where
// the logs know no such file, or its version is gone, the content lookup is asked instead.
#include "taskstore/merge/MergeBase.h"
#include "taskstore/merge/TVersionContentLookup.h"

class TVersionLogLookup : public IMergeBaseLookup {
public:
    std::optional<TMergeBase> FindBase(const std::string& databasePath, const std::string& copyPath) override;

private:
    TVersionContentLookup FFallback;
};
