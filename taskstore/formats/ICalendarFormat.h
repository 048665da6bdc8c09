#pragma once
// iCalendar (RFC 5545): one VCALENDAR with a VTODO per task. UID stays the same for a task from one
// export to the next (made from its program, text and date, numbered when several tasks share them),
// SUMMARY is the text's first line and DESCRIPTION the whole text, CATEGORIES the program, CREATED and
// DTSTAMP the local midnight of the date added (in UTC, so every time zone reads the same day), STATUS NEEDS-ACTION,
// COMPLETED or CANCELLED, PRIORITY 1 for an important task, and X-ORDELIN-STATUS a status byte outside the four. Text
// values are escaped as the RFC says, lines are folded at 75 octets (never inside a UTF-8 character) and end in CRLF.
#include <string>
#include <string_view>
#include <vector>

#include "taskstore/formats/TTaskFile.h"
#include "taskstore/formats/TTaskItem.h"

namespace taskformats {

// A text value cannot hold a line break other than CR LF, nor control characters other than the tab.
// A lone CR or LF is written as a line break and any other control character is left out; the slots
// of the tasks so changed are added to changed. today stands in for DTSTAMP, which every VTODO needs,
// when a task has no calendar date.
std::string WriteICalendar(const std::vector<TTaskItem>& items, int today, std::vector<int>* changed);

// One calendar a task, for folder-based tools and CalDAV servers (one UID a file): each with the UID
// the single file gives the task, which also names its file.
struct TSplitCalendar {
    std::string Uid;
    std::string Data;
};
std::vector<TSplitCalendar> WriteICalendarSplit(const std::vector<TTaskItem>& items, int today,
                                                std::vector<int>* changed);

// Reads every VTODO of the calendar: the text from SUMMARY, with DESCRIPTION after a line break when it
// says more; the program from the first of the CATEGORIES; the local day of CREATED (none when it is
// missing: DTSTAMP is the other tool's time of writing); the status from STATUS, PRIORITY 1 to 4
// (important) and X-ORDELIN-STATUS; the UID. Other components are passed over. What a task cannot keep
// (DUE, RRULE, VALARM, low priorities, further categories) and the components passed over are counted
// in the file's notes.
TTaskFile ReadICalendar(std::string_view data);

// The UID of a task: the same for the same program, text and date; occurrence tells apart tasks that
// share all three.
std::string TaskUid(const TTaskItem& item, int occurrence);

}  // namespace taskformats
