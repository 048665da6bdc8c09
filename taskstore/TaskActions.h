#pragma once
// The entries of the window's action list lstDo, in list order, and everything each one means: its caption
// and picture, what it does to a ticked task's slot, how the undo list names it and what the user is told.
// The window fills the list from this table and the task store applies the selected row, so an action is
// one row here and nothing elsewhere.
#include <cstddef>
#include <iterator>
#include <string>

#include "taskstore/TTaskRecord.h"
#include "taskstore/TaskMessages.h"

struct TTaskAction {
    const char* Caption;       // the entry of the list
    int Image;                 // its picture: an index of the window's image list (a status's index is its code)
    bool Deletes;              // empties the slot; otherwise sets Status
    TTaskStatus Status;        // the status set
    const char* Confirmation;  // shown after the change is saved
    const char* MarkedOne;     // the undo list's "пометка 1 задания как <MarkedOne>"
    const char* MarkedMany;    // and "пометка 3 заданий как <MarkedMany>"
};

inline constexpr int ImageDustbin = 6;

inline constexpr TTaskAction TaskActions[] = {
    {"пометить как активные", tsActive, false, tsActive, TaskMessages::Marked, "активного", "активных"},
    {"пометить как важные", tsImportant, false, tsImportant, TaskMessages::Marked, "важного", "важных"},
    {"пометить как выполненные", tsDone, false, tsDone, TaskMessages::Marked, "выполненного", "выполненных"},
    {"пометить как отмененные", tsCancelled, false, tsCancelled, TaskMessages::Marked, "отмененного", "отмененных"},
    {"удалить из базы", ImageDustbin, true, tsActive, TaskMessages::Deleted, nullptr, nullptr},
};

inline constexpr int TaskActionCount = static_cast<int>(std::size(TaskActions));

// "удаление 3 заданий", "пометка 1 задания как важного": the step of the undo list.
inline std::string ActionChange(const TTaskAction& action, int count) {
    return action.Deletes ? TaskMessages::ChangeDelete(count)
                          : TaskMessages::ChangeMark(count, action.MarkedOne, action.MarkedMany);
}
