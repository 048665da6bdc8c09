#pragma once
// Brings the copies a sync client left beside the database into it, before anything is listed: the
// database is loaded, each copy merged into its table against their base, the table saved once through
// the database session (the lock, the outside-change check, the kept version), and only then is each
// copy moved into Ordelin.versions under "merged " and its own name, so it is kept and never merged
// again. A save that fails moves nothing: the next load merges the same copies once more.
#include <string>
#include <vector>

#include <functional>

#include "taskstore/TDatabaseSession.h"
#include "taskstore/merge/MergeBase.h"

struct TCopyMergeOutcome {
    // One text per copy, and for each failure, in the user's words.
    std::vector<std::string> Messages;
    int Merged = 0;      // copies merged and moved away
    bool Saved = false;  // the database was written
};

class TCopyMerge {
public:
    // lookup: where bases come from; without one, the save logs, then the content of the versions folder.
    explicit TCopyMerge(IMergeBaseLookup* lookup = nullptr);

    // Nothing happens (and nothing is loaded) when no copy stands beside the database, the database is
    // not a regular file, or it cannot be loaded for writing: the caller's own load then reports.
    TCopyMergeOutcome Run(TDatabaseSession& session);

    // Where a merged copy is moved: Ordelin.versions/"merged NAME", with " (2)", " (3)" ... before the
    // extension while that is taken by another file.
    static std::string MovedName(const std::string& databasePath, const std::string& copyPath);

private:
    IMergeBaseLookup* FLookup;
};

// For TDatabaseSession::BeforeLoad: every load of the session merges the copies first.
std::function<std::vector<std::string>(TDatabaseSession&)> MergeCopiesBeforeLoad();
