#pragma once
// One sync of Ordelin's table with one task list on the server. Both sides are read first; the plan is
// made from the last synced copy of each task (TSyncState); nothing is changed before the plan passes its
// checks (deletes beyond a few need yes). Then Ordelin's table is saved once through the caller's
// database session, the state written, and the server changed one request at a time, the state written
// after each, so a sync broken off anywhere is finished by the next without doubling a task.
//
// Pairing: a task the state knows is found again on the server by its href and in the table by its last
// synced copy (TaskIdentity's MatchSide). Tasks neither state knows are paired when equal in program, text
// and date (the date from CREATED, where the server has one), or when the server already holds the UID a
// create of the task would use (a create an earlier, broken-off sync made); the rest is added to the other
// side. So a first sync deletes nothing.
#include <functional>
#include <string>
#include <vector>

#include "taskstore/TaskSlots.h"
#include "taskstore/caldav/TCalDavList.h"

namespace caldav {

struct TSyncOptions {
    std::string StatePath;  // see StatePath()
    std::string ListName;   // the program of a server task without a category
    bool DryRun = false;
    bool Yes = false;  // allow more deletes than a few
};

enum TSyncOutcome {
    soDone,
    soListFault,   // the server refused or could not be reached before anything changed; ListFault says why
    soNeedsYes,    // too many deletes: nothing changed
    soNotSaved,    // Ordelin's table could not be saved (the caller told why): the server unchanged
    soStateFault,  // the state file cannot be read or written; Detail
    soUnfinished,  // the server failed midway; what is done is recorded, the next sync finishes it
};

struct TSyncReport {
    TSyncOutcome Outcome = soDone;
    TListFault ListFault = lfNone;
    std::string Detail;
    int LocalAdded = 0, LocalChanged = 0, LocalDeleted = 0;
    int ServerAdded = 0, ServerChanged = 0, ServerDeleted = 0;
    // One line per task each side gets, for --dry-run and the summary.
    std::vector<std::string> Lines;
    // Tasks left on the server since Ordelin cannot hold them, named.
    std::vector<std::string> NotTransferred;
    // Tasks both sides changed in the same field: Ordelin's value went to the server.
    std::vector<std::string> Conflicts;
    // Tasks deleted on one side and changed on the other: kept, with the change.
    std::vector<std::string> KeptOverDelete;
};

// slots: the loaded table; save: saves it through the caller's session, false when it was not saved.
TSyncReport RunSync(TCalDavList& list, TTaskSlots& slots, const std::function<bool()>& save,
                    const TSyncOptions& options);

}  // namespace caldav
