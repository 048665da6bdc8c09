#pragma once
// Two copies of the database become one: the database ("ours") and a copy a sync client made of the
// other computer's file ("theirs"). With the base both come from, every change either side made since
// is kept (three-way); without one nothing is deleted and every task of either copy stays (two-way).
//
// Rules, for a task of the base:
// - changed on one side (status, or date and text by the in-place edit): the change is taken;
// - changed on both: each side's change of a different field is taken; where both changed the same
//   field differently, one value stays by a rule that gives the same result whichever copy is which:
//   the status further along (done, then cancelled, important, active, then codes the program never
//   sets), the caption with the later date (then the greater text); the task is named as a conflict;
// - deleted on one side and unchanged on the other: deleted; deleted on one and changed on the other:
//   kept with its change, and named as a conflict.
// Tasks added on either side are added once: an add on both sides of an equal task (same program,
// text and date) is one task, two equal adds on one side stay two. Without a base every task is such
// an add, so a task both copies hold stays once and a task one copy holds stays.
#include <vector>

#include "taskstore/TaskSlots.h"

enum class TMergeConflictKind {
    BothChanged,        // both sides changed the task differently: Kept holds the value chosen
    ChangedAndDeleted,  // one side deleted it, the other changed it: Kept holds the changed task
};

struct TMergeConflict {
    TMergeConflictKind Kind = TMergeConflictKind::BothChanged;
    TTaskRecord Kept{};
};

struct TMergeResult {
    bool HadBase = false;
    // The merged tasks in their order, at most a table's worth.
    std::vector<TTaskRecord> Tasks;
    // Tasks that did not fit the table: the other side's additions first, never dropped silently.
    std::vector<TTaskRecord> Overflow;
    // What the other side brought into the database.
    int Added = 0;
    int Changed = 0;
    int Deleted = 0;
    std::vector<TMergeConflict> Conflicts;

    // Whether the merged tasks differ from the database's at all: only then is anything saved.
    bool ChangesOurs = false;

    // The merged tasks in slots 0, 1, ..., every other slot empty, as a load of them would leave it.
    void FillTable(TTaskSlots& slots) const;
};

TMergeResult MergeThreeWay(const TTaskSlots& base, const TTaskSlots& ours, const TTaskSlots& theirs);
TMergeResult MergeTwoWay(const TTaskSlots& ours, const TTaskSlots& theirs);
