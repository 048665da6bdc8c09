#pragma once
// How the merge knows a task across two copies of the database. Tasks carry no ID: a task is its
// program, its text and the date it was added, and among tasks equal in all three, its place in slot
// order (the second of two equal tasks is the second in the other copy too). The status is what a task
// has, not what it is, so a mark keeps the task the same one.
#include <string>
#include <vector>

#include "taskstore/TaskSlots.h"

// Program, text and date as one byte string: equal exactly when the three are equal byte for byte.
std::string TaskKey(const TTaskRecord& record);

// The live slots of a table in slot order: the tasks a save of it would write.
std::vector<TTaskRecord> LiveTasks(const TTaskSlots& slots);

// How one copy relates to the base, task by task.
struct TSideMatch {
    // For each base task, the index of the same task in the side, or -1 when the side no longer has it.
    std::vector<int> OfBase;
    // For each side task, the index of its base task, or -1 when the side added it.
    std::vector<int> OfSide;
    // Side tasks that are a base task with a new date and text (the in-place edit), as OfBase/OfSide
    // show them, are also listed here by side index.
    std::vector<bool> Edited;
};

// Matches side against base. Keys that stand once in each copy fix places first (the longest run that
// keeps its order); between two fixed places the tasks are aligned with the fewest steps, where a kept
// task costs nothing, an edit (same program, new date and text) one step and a delete or an add one each.
// So an edit is a base task the side lost and a side task of the same program standing in its place:
// the in-place edit rewrites a slot where it stands and keeps its program; an add takes a free slot,
// which after a load is behind every live one. Saves keep the tasks' order, which the alignment relies on.
TSideMatch MatchSide(const std::vector<TTaskRecord>& base, const std::vector<TTaskRecord>& side);
