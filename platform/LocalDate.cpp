/*
 * Converts between calendar dates, whole day counts and dotted text. The two Unchecked functions
 * do the arithmetic relative to 1970-01-01, and the functions around them check the range first
 * and shift by kUnixEpochDayCount. Text goes through the same checks: ParseShortDate reads three
 * numbers and hands them to DayCountFromCivil, while FormatShortDate bounds its value before it
 * asks CivilFromDayCount. No state is kept between calls.
 */
#include "platform/LocalDate.h"

#include <cmath>
#include <ctime>

namespace ordelin::platform {
namespace {

// Day 0 of the shared date type (1899-12-30) counted from 1970-01-01.
constexpr int kUnixEpochDayCount = 25569;

constexpr bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1..12, as it indexes the table; DayCountFromCivil tests the month before it calls
// this.
constexpr int DaysInMonth(int y, int m) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a valid date; eras of 400 years make the count exact for every
// year without the C library's time_t limits.
constexpr int DaysFromCivilUnchecked(int y, int m, int d) {
    // The year is taken to start in March, so a leap day falls at its very end; January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // (153 * n + 2) / 5 is the number of days before month n, with March as 0. For 1970-01-01, y
    // becomes 1969, n is 10 and doy 306; era 4 and yoe 369 then give doe 135080, and 584388 +
    // 135080 - 719468 = 0.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr TCivilDate CivilFromDaysUnchecked(int z) {
    z += 719468;
    // Integer division truncates towards zero, so a negative z is lowered first to land in the era
    // below; doe then stays within 0..146096.
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. Day 0 has doe 135080, which gives yoe 369,
    // doy 306 and mp 10, and so 1970-01-01 again.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    const int m = mp < 10 ? mp + 3 : mp - 9;
    const int y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {y, m, d};
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void SkipBlanks(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
}

// Reads blanks, a number of 1 to 4 digits and blanks.
std::optional<int> ReadNumber(std::string_view text, std::size_t& pos) {
    SkipBlanks(text, pos);
    int value = 0;
    int digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // The cap also keeps value at 9999 or less, so the sum below cannot overflow.
        if (++digits > 4) {
            return std::nullopt;
        }
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    SkipBlanks(text, pos);
    return value;
}

bool ReadFullStop(std::string_view text, std::size_t& pos) {
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        return true;
    }
    return false;
}

void AppendPadded(std::string& out, int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) {
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    }
    out += digits;
}

}  // namespace

std::optional<int> DayCountFromCivil(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        return std::nullopt;
    }
    return DaysFromCivilUnchecked(year, month, day) + kUnixEpochDayCount;
}

std::optional<TCivilDate> CivilFromDayCount(int days) {
    if (days < kMinDayCount || days > kMaxDayCount) {
        return std::nullopt;
    }
    return CivilFromDaysUnchecked(days - kUnixEpochDayCount);
}

std::optional<std::tm> LocalTimeOf(std::time_t Moment) {
    std::tm local{};
#ifdef _WIN32
    const bool converted = localtime_s(&local, &Moment) == 0;
#else
    const bool converted = localtime_r(&Moment, &local) != nullptr;
#endif
    if (!converted) return std::nullopt;
    return local;
}

int TodayDayCount() {
    const std::time_t now = std::time(nullptr);
    if (const std::optional<std::tm> local = LocalTimeOf(now)) {
        // tm_year counts from 1900 and tm_mon from 0.
        if (const auto days = DayCountFromCivil(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday)) {
            return *days;
        }
    }
    // No local time to be had: the UTC day is the best answer left.
    const auto seconds = static_cast<long long>(now);
    // Rounds down rather than towards zero: one second before 1970 is day -1, not day 0.
    return static_cast<int>(seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0)) + kUnixEpochDayCount;
}

std::string FormatShortDate(double days) {
    // Checked in double first: converting an out-of-range double to int is undefined.
    const double whole = std::trunc(days);
    std::optional<TCivilDate> date;
    if (std::isfinite(whole) && whole >= kMinDayCount && whole <= kMaxDayCount) {
        date = CivilFromDayCount(static_cast<int>(whole));
    }
    if (!date) {
        return "00.00.0000";
    }
    std::string out;
    out.reserve(10);
    AppendPadded(out, date->Day, 2);
    out += '.';
    AppendPadded(out, date->Month, 2);
    out += '.';
    AppendPadded(out, date->Year, 4);
    return out;
}

std::optional<int> ParseShortDate(std::string_view text) {
    std::size_t pos = 0;
    const auto day = ReadNumber(text, pos);
    if (!day || !ReadFullStop(text, pos)) {
        return std::nullopt;
    }
    const auto month = ReadNumber(text, pos);
    if (!month || !ReadFullStop(text, pos)) {
        return std::nullopt;
    }
    const auto year = ReadNumber(text, pos);
    // Text left over after the year, such as a fourth part, makes the whole read fail.
    if (!year || pos != text.size()) {
        return std::nullopt;
    }
    return DayCountFromCivil(*year, *month, *day);
}

}  // namespace ordelin::platform
