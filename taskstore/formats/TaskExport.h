#pragma once
// Export of the live tasks of a slot table (all of them, or one program's) in one of the open formats.
#include <optional>
#include <string>
#include <vector>

#include "taskstore/TaskSlots.h"
#include "taskstore/formats/TTaskItem.h"
#include "taskstore/formats/TaskFormat.h"

// What an export could not write exactly, by task; the words are the task store's message list.
enum TExportNoteKind {
    enNoDate,       // the stored date has no calendar date: the task is written without one
    enTextChanged,  // iCalendar: a lone CR or LF became a line break, other control characters left out
};

struct TExportNote {
    int Slot = 0;
    TExportNoteKind Kind = enNoDate;
    std::string Excerpt;  // the start of the task's text
};

struct TExportOptions {
    TTaskFormat Format = tfCsv;
    char Separator = ',';                // CSV only: ',', ';' or a tab
    std::optional<std::string> Program;  // UTF-8; only this program's tasks when given
    int Today = 0;                       // iCalendar's DTSTAMP for a task with no calendar date
};

struct TExportResult {
    std::string Data;
    int Count = 0;
    std::vector<TExportNote> Notes;
};

TTaskItem TaskItemOf(int slot, const TTaskRecord& record);
// The live tasks in slot order, those of program alone when it is given (compared byte for byte, as
// stored).
std::vector<TTaskItem> LiveTaskItems(const TTaskSlots& slots, const std::optional<std::string>& program);
std::string WriteTaskItems(const std::vector<TTaskItem>& items, const TExportOptions& options,
                           std::vector<TExportNote>* notes);
TExportResult ExportTasks(const TTaskSlots& slots, const TExportOptions& options);
// The note in the user's words.
std::string ExportNoteText(const TExportNote& note);
