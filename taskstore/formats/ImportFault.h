#pragma once
// Why a task of an import file cannot be added, why a whole file cannot be read, and what a file
// carried that no task keeps. Decided here by kind; RefusedReason, FileErrorText and ImportNotesText
// (TaskImport.h) turn them into the words of the task store's message list.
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
    ifNoProgram,       // neither the file nor the user names its program
    ifControlChar,     // a NUL byte, which no stored text may hold; Detail names it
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
    feNotText,         // the bytes of an image, an archive or a program rather than of text
};

// What a file carried that a task cannot keep, or what the reader had to assume, counted over the
// file; the words are the task store's message list (TaskMessages::ImportNoteText).
enum TImportNote : std::uint8_t {
    inDue,             // iCalendar DUE: a task here has no due date
    inRepeat,          // RRULE, RDATE
    inAlarm,           // VALARM
    inLowPriority,     // PRIORITY 5 to 9: only the high priorities mean "important"
    inMoreCategories,  // every category after the first
    inEvents,          // VEVENT components
    inJournals,        // VJOURNAL components
    inTwoDigitYear,    // a year of two digits, read in the window 1930 to 2029
    inNoCreated,       // iCalendar without CREATED: dated today
};
