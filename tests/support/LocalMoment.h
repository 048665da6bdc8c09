#pragma once
// A moment of local time, as the clock of the versions sees it: the versions are named in local time, so
// tests that make them by date need the same clock.
#include <ctime>

namespace testsupport {

inline std::time_t LocalMoment(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace testsupport
