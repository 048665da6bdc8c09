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

// Matches side against base: first by key and order among equal keys; then a base task the side lacks
// and a side task the base lacks are one edited task when they have the same program and stand in the
// same place, between the same two tasks both copies share. The in-place edit rewrites a slot where it
// stands and keeps its program, so its task keeps its neighbours; an add takes a free slot, which after
// a load is behind every live one.
TSideMatch MatchSide(const std::vector<TTaskRecord>& base, const std::vector<TTaskRecord>& side);
