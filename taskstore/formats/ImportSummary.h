#pragma once
// What the window shows before an import writes: the tasks it will add, those whose status it changes,
// those it skips and those it cannot add, each with its reason, what the file carried that no task
// keeps, and the question. Long lists are cut to their first lines, so the
// box stays on the screen.
#include <string>
#include <vector>

#include "taskstore/formats/TaskImport.h"

inline constexpr int ImportSummaryLines = 15;

// The text of the box; ends with the question when there is anything to write.
std::string ImportSummary(const TImportPlan& plan);

// Several files imported at once, in the order they were chosen: each file's part under its name, then
// the files together and the one question. One file alone reads as ImportSummary.
struct TNamedImportPlan {
    std::string Name;
    TImportPlan Plan;
};
std::string ImportSummary(const std::vector<TNamedImportPlan>& plans);
