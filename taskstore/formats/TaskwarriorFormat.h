#pragma once
// Taskwarrior 2.6's JSON, what `task export` writes and `task import` reads: an array of objects, one a
// task, one a line. description is the text, project the program, status pending, completed (done) or
// deleted (cancelled), priority "H" an important task, entry the local midnight of the date added (in
// UTC, as Taskwarrior writes every date), end the same for a done or cancelled task, and uuid a UUID
// that stays the same for a task from one export to the next (made from its program, text and date, as
// the iCalendar UID is). A status byte outside the four is pending with "ordelinstatus", and a date
// before 1970, which Taskwarrior cannot hold, is "ordelindate" ("0001-01-01"); Taskwarrior keeps both
// as attributes of their own.
#include <string>
#include <string_view>
#include <vector>

#include "taskstore/formats/TTaskFile.h"
#include "taskstore/formats/TTaskItem.h"

namespace taskformats {

std::string WriteTaskwarrior(const std::vector<TTaskItem>& items);

// Reads what `task export` writes: every task but the templates of recurring ones. waiting is pending;
// priority M and L are counted as low priorities, due and recur as what no task keeps.
TTaskFile ReadTaskwarrior(std::string_view data);

// The UUID of a task; occurrence tells apart tasks that share program, text and date.
std::string TaskUuid(const TTaskItem& item, int occurrence);

}  // namespace taskformats
