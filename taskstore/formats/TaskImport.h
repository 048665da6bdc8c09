#pragma once
// Import: a file read into tasks, then planned as a merge into a slot table. The plan says, task by
// task, what will be added (and into which free slot), what is skipped because the table already holds
// it, and what cannot be added and why; nothing is written until the caller applies the plan, and one
// import is then one save.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "taskstore/TaskSlots.h"
#include "taskstore/formats/ImportFault.h"
#include "taskstore/formats/TTaskFile.h"
#include "taskstore/formats/TaskFormat.h"

// More than any table can take in any format; a larger file is refused before it is read.
inline constexpr std::size_t ImportFileLimit = 16 * 1024 * 1024;

TTaskFile ReadTaskFile(std::string_view data, TTaskFormat format);

struct TImportPlan {
    struct TAdded {
        int Line = 0;
        int Slot = 0;
        TTaskRecord Record{};
    };
    struct TUpdated {
        int Line = 0;
        int Slot = 0;
        std::uint8_t Status = tsActive;  // the status the file gives it
        std::string Excerpt;
    };
    struct TSkipped {
        int Line = 0;
        std::string Excerpt;
    };
    struct TRefused {
        int Line = 0;
        std::string Excerpt;
        TImportFault Fault = ifNone;
        std::string Detail;
    };
    std::vector<TAdded> Added;
    std::vector<TUpdated> Updated;  // a task already there whose status the file changes
    std::vector<TSkipped> Skipped;  // a task already there, unchanged
    std::vector<TRefused> Refused;
    std::map<TImportNote, int> Notes;  // what the file carried that no task keeps

    bool ChangesTable() const { return !Added.empty() || !Updated.empty(); }
};

// Each task of the file, in file order: refused when the reader found it wrong, when its text is empty
// or holds a NUL byte, when its program or text holds a character code page 1251 does not have, is
// longer than 99 or 255 characters once converted, when neither the file nor program names its
// program (an import never stores a task without one: the window could not show it and the next add
// would take its slot), or when no empty slot is left. A task already in the table is found by the UID
// of Ordelin's own iCalendar export (so one that another tool saved without its category still
// matches), or else as equal in program, text and date (a task without a program matches one of the
// table without a program before it takes the program given); each task there accounts for one task of the
// file, so a file that holds two equal tasks adds the second to a table that holds one. A match is
// updated when the file gives it another status, skipped otherwise. The rest is added, into the empty
// slots (no program name, no text) in index order, so an import never overwrites a task. Line breaks
// are stored as CR LF, as the window stores them; a task with no date in the file is dated today.
TImportPlan PlanImport(const TTaskSlots& slots, const std::vector<TTaskItem>& items, int today,
                       const std::optional<std::string>& program = std::nullopt);
// The same for a whole file: its notes go into the plan.
TImportPlan PlanImport(const TTaskSlots& slots, const TTaskFile& file, int today,
                       const std::optional<std::string>& program = std::nullopt);
void ApplyImportPlan(TTaskSlots& slots, const TImportPlan& plan);

// The user's words for a task that cannot be added, one that is skipped, and a file that cannot be read.
std::string RefusedText(const TImportPlan::TRefused& refused);
// The reason alone, without the line and the excerpt.
std::string RefusedReason(const TImportPlan::TRefused& refused);
std::string SkippedText(const TImportPlan::TSkipped& skipped);
std::string UpdatedText(const TImportPlan::TUpdated& updated);
// What the file carried that no task keeps, in one line ("срок у 3 заданий, повторение у 1, ..."); empty
// when nothing was dropped or assumed.
std::string ImportNotesText(const std::map<TImportNote, int>& notes);
std::string FileErrorText(const TTaskFile& file);
