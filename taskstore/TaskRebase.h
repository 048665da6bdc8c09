#pragma once
// Replays a change of the user's on the table another program saved meanwhile (a second copy of
// Ordelin, the tool in a terminal, a sync client moving the other computer's file in), so a change made
// over a file that changed is applied to the new contents instead of being refused. A task has no
// identity but its program, text and date (and its order among equal ones), so a change names each task
// it touches by those: an add adds, a mark finds its task and sets the status, a delete finds its task
// and drops it, and a change of date or text goes through only over the very task it was made on.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "taskstore/TTaskHistory.h"
#include "taskstore/TaskSlots.h"

// One task's change. No From: an add; no To: a delete; the same program, text and date on both sides:
// a status set; otherwise a change of date or text.
struct TTaskEdit {
    std::optional<TTaskRecord> From;
    std::optional<TTaskRecord> To;
    // Among the tasks of the table it was made on with From's program, text and date, which one.
    int Occurrence = 0;
};

struct TTaskChange {
    std::vector<TTaskEdit> Edits;
    // Every task must be found (undo, redo, an edit in place); otherwise a task that is gone is passed over.
    bool AllOrNothing = false;
};

struct TRebaseResult {
    bool Applied = false;                 // false: a task the change needs is gone or changed, or the table is full
    TTableImage Table;                    // the other program's table with the change in it
    std::vector<TTaskRecord> PassedOver;  // tasks that were gone (only when not all-or-nothing)
};

// How often a change is applied again to a file that keeps changing under it before it is refused.
inline constexpr int RebaseTries = 3;

// The same program, text and date: one task, whatever its status.
bool SameTaskIdentity(const TTaskRecord& a, const TTaskRecord& b);

// The change that turns the table as loaded into now: each slot that differs.
TTaskChange ChangeOfTables(const TTaskSlots& loaded, const TTaskSlots& now);
// The change the handlers made to slots: before holds each changed slot's earlier record (a slot changed
// twice, its first), now the table after the change.
TTaskChange ChangeOfSlots(const TTaskSlots& now, const std::vector<std::pair<int, TTaskRecord>>& before);
// The change that turns table from into table to (an undo or redo step), all-or-nothing.
TTaskChange ChangeBetween(const TTableImage& from, const TTableImage& to);

// Applies change to theirs.
TRebaseResult Rebase(const TTaskChange& change, const TTableImage& theirs);
