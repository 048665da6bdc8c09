#pragma once
// Why a task of an import file cannot be added. Decided here by kind; the words are the task store's
// message list (TaskMessages::ImportFaultText).
#include <cstdint>

enum TImportFault : std::uint8_t {
    ifNone,
    ifBadStatus,       // a status word the formats do not know; Detail holds it
    ifBadDate,         // a date that is no calendar date; Detail holds it
    ifBadField,        // JSON: a field of the wrong kind, or an item that is no object; Detail names it
    ifEmptyText,       // no text: the window refuses it too
    ifNotCp1251,       // a character code page 1251 does not have; Detail holds it
    ifTextTooLong,     // over 255 characters after conversion; Detail holds the length
    ifProgramTooLong,  // over 99 characters after conversion; Detail holds the length
    ifNoRoom,          // no free slot left for it
};

// What stops a whole file from being read: nothing of it is imported.
enum TFileError : std::uint8_t {
    feNone,
    feNotUtf8,         // a format that must be UTF-8 holds other bytes
    feUnclosedQuote,   // CSV: a quoted field runs to the end of the file
    feNoTextColumn,    // CSV: the header row has no "text" column
    feJsonSyntax,      // JSON that does not parse
    feJsonNotArray,    // JSON whose top level is not an array
    feNoCalendar,      // iCalendar without a VCALENDAR
    feCalendarSyntax,  // iCalendar: a content line without a colon, or BEGIN and END that do not pair
};
