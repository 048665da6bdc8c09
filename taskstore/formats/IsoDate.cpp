/*
 * Converts between day counts, in which 1970-01-01 is 25569, and the written dates of the formats.
 * The parsers check the shape of the text first and leave it to the calendar conversion to turn
 * down impossible dates, giving nothing on failure, while the writers give an empty string.
 * UtcStampOfLocalDay and LocalDayOfStamp are a pair: the first reads its own stamp back through
 * the second before trusting it, so a change to one must suit the other.
 */
#include "taskstore/formats/IsoDate.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/LocalDate.h"

using namespace ordelin::platform;

namespace taskformats {
namespace {

// An empty string does not count as digits, so a missing part is refused by the callers.
bool AllDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

// Has no checks of its own: callers pass only digits, and few enough to fit an int.
int Number(std::string_view s) {
    int n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}

std::string Formatted(int days, const char* format) {
    const std::optional<TCivilDate> d = CivilFromDayCount(days);
    if (!d) return {};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, d->Year, d->Month, d->Day);
    return buffer;
}

}  // namespace

std::optional<int> WholeDayOf(double date) {
    // NaN must go here, since both range comparisons below are false for it and it would reach the
    // cast to int.
    if (!std::isfinite(date)) return std::nullopt;
    // Drops the fraction towards zero: 45352.75 becomes 45352, which is 2024-03-01.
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

// Tries the ISO form first, then looks at the digits after the last dot to settle the century. The
// flag is only ever set to true, and only for a valid date, so the caller must start it at false.
std::optional<int> ParseAnyDate(std::string_view t, bool* twoDigitYear) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (auto iso = ParseIsoDate(t)) return iso;
    const std::size_t dot = t.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string_view year = t.substr(dot + 1);
    while (!year.empty() && (year.front() == ' ' || year.front() == '\t')) year.remove_prefix(1);
    if (!AllDigits(year) || year.size() == 1 || year.size() == 3) return std::nullopt;
    if (year.size() != 2) return ParseShortDate(t);
    const int yy = Number(year);
    // The text up to the last dot is kept and the year written out in full: "01.03.24" becomes
    // "01.03.2024", and "01.03.30" becomes "01.03.1930".
    const std::optional<int> day =
        ParseShortDate(std::string(t.substr(0, dot + 1)) + std::to_string(yy < 30 ? 2000 + yy : 1900 + yy));
    if (day && twoDigitYear) *twoDigitYear = true;
    return day;
}

namespace {

constexpr int UnixEpochDay = 25569;  // 1970-01-01

std::string StampOfUtc(long long seconds) {
    // Rounds down also before 1970, so that the rest stays between 0 and 86399: -1 second gives
    // day -1 and rest 86399, which is 23:59:59 on 1969-12-31.
    const long long day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const long long rest = seconds - day * 86400;
    const std::optional<TCivilDate> d = CivilFromDayCount(static_cast<int>(day + UnixEpochDay));
    if (!d) return {};
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02dZ", d->Year, d->Month, d->Day,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return buffer;
}

bool Digits(std::string_view s, std::size_t from, std::size_t count) {
    return s.size() >= from + count && AllDigits(s.substr(from, count));
}

}  // namespace

std::string UtcStampOfLocalDay(int days) {
    const std::optional<TCivilDate> d = CivilFromDayCount(days);
    if (!d) return {};
    std::tm local{};
    local.tm_year = d->Year - 1900;
    local.tm_mon = d->Month - 1;
    local.tm_mday = d->Day;
    // Lets mktime work out whether summer time applies on that day.
    local.tm_isdst = -1;
    const std::time_t moment = std::mktime(&local);
    // mktime cannot place every day of the calendar; such a day is written as UTC midnight.
    std::string stamp = moment == static_cast<std::time_t>(-1) ? std::string() : StampOfUtc(moment);
    // The stamp is kept only if it reads back as the same day. In a zone three hours ahead of UTC,
    // 2024-03-01 gives 20240229T210000Z, which reads back as 1 March.
    if (stamp.empty() || LocalDayOfStamp(stamp) != days) return BasicDate(days) + "T000000Z";
    return stamp;
}

std::optional<int> LocalDayOfStamp(std::string_view v) {
    const std::optional<int> written = ParseBasicDate(v.substr(0, 8));
    if (!written) return std::nullopt;
    if (v.size() == 8) return written;
    // The date parsed above took eight characters and a length of exactly eight has returned, so
    // v[8] exists.
    if (v[8] != 'T' || !Digits(v, 9, 6)) return std::nullopt;
    if (v.size() == 15) return written;  // floating: the day as written
    if (v.size() != 16 || v[15] != 'Z') return std::nullopt;
    // The widening comes before the multiplication because the seconds of days after January 2038
    // do not fit 32 bits.
    const long long seconds = (static_cast<long long>(*written) - UnixEpochDay) * 86400 +
                              Number(v.substr(9, 2)) * 3600 + Number(v.substr(11, 2)) * 60 + Number(v.substr(13, 2));
    const auto moment = static_cast<std::time_t>(seconds);
    const std::optional<std::tm> local = LocalTimeOf(moment);
    if (!local) return written;
    return DayCountFromCivil(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday).value_or(*written);
}

}  // namespace taskformats
