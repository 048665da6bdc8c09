#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace ordelin::platform {

// Dates are the shared date type: a double counting days since 1899-12-30 (day 0). Tasks carry
// whole days. The supported range is 0001-01-01 (day -693593) to 9999-12-31 (day 2958465), on the
// proleptic Gregorian calendar.

inline constexpr int kMinDayCount = -693593;
inline constexpr int kMaxDayCount = 2958465;

struct TCivilDate {
    int Year = 0;   // 1..9999
    int Month = 0;  // 1..12
    int Day = 0;    // 1..31

    friend bool operator==(const TCivilDate&, const TCivilDate&) = default;
};

// Day count of a calendar date; nullopt for an impossible date or a year outside 1..9999.
std::optional<int> DayCountFromCivil(int year, int month, int day);

// Calendar date of a day count; nullopt outside kMinDayCount..kMaxDayCount.
std::optional<TCivilDate> CivilFromDayCount(int days);

// The local calendar time of a moment; nullopt when the system cannot tell it.
std::optional<std::tm> LocalTimeOf(std::time_t Moment);

// Today's local date as a whole day count.
int TodayDayCount();

// "dd.MM.yyyy" whatever the locale, for the whole day of `days` (its fraction, the time of day,
// is dropped towards zero). A value with no calendar date (outside the supported range, NaN,
// infinite) gives "00.00.0000": still 10 characters, so a caption keeps its shape, and it never
// reads back as a date.
std::string FormatShortDate(double days);

// Reads "day.month.year": three numbers of 1 to 4 digits separated by full stops, with blanks
// (spaces or tabs) allowed before and after each number. Fails for an impossible date, a missing
// part, anything else in the text, or a year outside 1..9999. The year is taken as written.
std::optional<int> ParseShortDate(std::string_view text);

}  // namespace ordelin::platform
