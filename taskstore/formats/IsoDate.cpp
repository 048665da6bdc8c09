/*
 * Converts between day counts and written dates. The parsers check the shape and the digits first
 * and leave the calendar itself to DayCountFromCivil, returning no value on failure.
 */
#include "taskstore/formats/IsoDate.h"

#include <cmath>
#include <cstdio>

#include "platform/LocalDate.h"

using namespace ordelin::platform;

namespace taskformats {
namespace {

// An empty string is refused.
bool AllDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

// Does not check its input: callers pass at most four characters already proved to be digits, so
// it cannot overflow.
int Number(std::string_view s) {
    int n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}

std::string Formatted(int days, const char* format) {
    const std::optional<TCivilDate> d = CivilFromDayCount(days);
    // A day count with no calendar date gives an empty string.
    if (!d) return {};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, d->Year, d->Month, d->Day);
    return buffer;
}

}  // namespace

std::optional<int> WholeDayOf(double date) {
    if (!std::isfinite(date)) return std::nullopt;
    // Drops the time of day, cutting toward zero: 2.75 gives 2 and -1.5 gives -1. The range is
    // tested while still a double, because converting one that does not fit an int is undefined.
    const double day = std::trunc(date);
    if (day < kMinDayCount || day > kMaxDayCount) return std::nullopt;
    return static_cast<int>(day);
}

std::string IsoDate(int days) { return Formatted(days, "%04d-%02d-%02d"); }

std::string BasicDate(int days) { return Formatted(days, "%04d%02d%02d"); }

std::optional<int> ParseIsoDate(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    if (!AllDigits(t.substr(0, 4)) || !AllDigits(t.substr(5, 2)) || !AllDigits(t.substr(8, 2))) return std::nullopt;
    return DayCountFromCivil(Number(t.substr(0, 4)), Number(t.substr(5, 2)), Number(t.substr(8, 2)));
}

std::optional<int> ParseBasicDate(std::string_view t) {
    if (t.size() != 8 || !AllDigits(t)) return std::nullopt;
    return DayCountFromCivil(Number(t.substr(0, 4)), Number(t.substr(4, 2)), Number(t.substr(6, 2)));
}

std::optional<int> ParseAnyDate(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (auto iso = ParseIsoDate(t)) return iso;
    return ParseShortDate(t);
}

}  // namespace taskformats
