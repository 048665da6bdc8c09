#pragma once
// One task as the open formats carry it: UTF-8 texts, the status byte, the date added. Export fills it
// from a slot; a reader fills it from a file, with where it stood and what was wrong with it.
#include <cstdint>
#include <optional>
#include <string>

#include "taskstore/TTaskRecord.h"
#include "taskstore/formats/ImportFault.h"

struct TTaskItem {
    int Slot = -1;   // export: the slot it came from; import: none yet
    std::string Id;  // export: the tool's ID of the task (slot and check), written by JSON
    std::string Program;
    std::string Text;  // line breaks as the window stores them, "\r\n"
    std::uint8_t Status = tsActive;
    bool StatusGiven = true;  // import: false when the file left the status out, so a match keeps its own
    std::string Uid;          // import: the iCalendar UID, which finds Ordelin's own tasks again
    std::optional<int> Date;  // whole days since 1899-12-30; none when the task has no calendar date
                              // (export) or the file gave none (import: the day of the import)

    int Line = 0;                 // import: the line of the file where the task begins, for reports
    TImportFault Fault = ifNone;  // import: what the reader found wrong; Detail names it
    std::string Detail;
};
