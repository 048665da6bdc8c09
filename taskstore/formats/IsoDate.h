#pragma once
// Dates as the formats write them: ISO 8601 "YYYY-MM-DD" and iCalendar's basic form "YYYYMMDD".
#include <optional>
#include <string>
#include <string_view>

namespace taskformats {

// The calendar date of a stored date (the time of day dropped, as the window's caption drops it);
// nothing for a value with no calendar date (out of range, NaN).
std::optional<int> WholeDayOf(double date);

std::string IsoDate(int days);                             // "2024-03-01"
std::string BasicDate(int days);                           // "20240301"
std::optional<int> ParseIsoDate(std::string_view text);    // exactly "YYYY-MM-DD"
std::optional<int> ParseBasicDate(std::string_view text);  // exactly "YYYYMMDD"
// Any date a spreadsheet or a person may have left in a file: ISO, or the window's dd.MM.yyyy. A year
// of two digits (dd.MM.yy, as a spreadsheet set to Russian saves dates) is read the way spreadsheets
// read it, 30 to 99 as 1930 to 1999 and 00 to 29 as 2000 to 2029, and *twoDigitYear is set; a year of
// one or three digits is no date, so no year below 100 comes in unnoticed.
std::optional<int> ParseAnyDate(std::string_view text, bool* twoDigitYear = nullptr);

// iCalendar's DATE-TIME in UTC ("20240301T000000Z") of the local midnight that begins the day, so that
// a reader in any time zone that takes the local day of it gets the day back.
std::string UtcStampOfLocalDay(int days);
// The local day of a DATE ("20240301"), a floating or zoned DATE-TIME (the day as written) or a UTC
// DATE-TIME (its day in the local time zone); nothing for anything else.
std::optional<int> LocalDayOfStamp(std::string_view value);

}  // namespace taskformats
