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
// Any date a spreadsheet or a person may have left in a file: ISO, or the window's dd.MM.yyyy.
std::optional<int> ParseAnyDate(std::string_view text);

}  // namespace taskformats
