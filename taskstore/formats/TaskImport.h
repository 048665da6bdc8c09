#pragma once
// Import: a file read into tasks, then planned as a merge into a slot table. The plan says, task by
// task, what will be added (and into which free slot), what is skipped because the table already holds
// it, and what cannot be added and why; nothing is written until the caller applies the plan, and one
// import is then one save.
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
    std::vector<TSkipped> Skipped;  // equal in program, text and date to a task already there
    std::vector<TRefused> Refused;
};

// Each task of the file, in file order: refused when the reader found it wrong, when its text is empty,
// when its program or text holds a character code page 1251 does not have, is longer than 99 or 255
// characters once converted, or when no empty slot is left; skipped when the table already holds a task
// equal in program, text and date (each task there accounts for one task of the file, so a file that
// holds two equal tasks adds the second to a table that holds one); added otherwise, into the empty
// slots (no program name, no text) in index order, so an import never overwrites a task. A task with
// no date in the file is dated today.
TImportPlan PlanImport(const TTaskSlots& slots, const std::vector<TTaskItem>& items, int today);
void ApplyImportPlan(TTaskSlots& slots, const TImportPlan& plan);

// The user's words for a task that cannot be added, one that is skipped, and a file that cannot be read.
std::string RefusedText(const TImportPlan::TRefused& refused);
// The reason alone, without the line and the excerpt.
std::string RefusedReason(const TImportPlan::TRefused& refused);
std::string SkippedText(const TImportPlan::TSkipped& skipped);
std::string FileErrorText(const TTaskFile& file);
