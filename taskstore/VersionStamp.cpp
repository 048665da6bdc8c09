// Names of kept versions and the order they sort in.
#include "taskstore/VersionStamp.h"

#include <cstdio>
#include <tuple>

#include "platform/ComputerId.h"
#include "platform/LocalDate.h"

using namespace ordelin::platform;

namespace {

// Reads exactly count digits from the front of text.
std::optional<int> Digits(std::string_view& text, std::size_t count) {
    // The view is shortened only after all count digits have passed, so a failed read leaves text
    // as it was. The longest run asked for here is five digits, which an int holds easily.
    if (text.size() < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(count);
    return value;
}

}  // namespace

// The first version of a second carries no number, the later ones do: 5 March 2024, 07:08:09,
// Sequence 2 and Computer K7Q2XA give "20240305-070809-2_K7Q2XA". ParseVersionName must accept
// exactly what is built here.
std::string TVersionStamp::Name() const {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", Year, Month, Day, Hour, Minute, Second);
    std::string name = Sequence > 1 ? std::string(stamp) + "-" + std::to_string(Sequence) : std::string(stamp);
    return Computer.empty() ? name : name + "_" + Computer;
}

std::string TVersionStamp::DateText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", Day, Month, Year);
    return text;
}

std::string TVersionStamp::TimeText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", Hour, Minute, Second);
    return text;
}

// A date the conversion refuses counts as day 0 instead of failing.
int TVersionStamp::DayCount() const { return DayCountFromCivil(Year, Month, Day).value_or(0); }

bool TVersionStamp::operator<(const TVersionStamp& other) const {
    // Sequence is compared as a number, so 10 comes after 9, where the names as text would sort
    // the other way. Computer comes last and only settles ties, which keeps the order in step with
    // operator==.
    return std::tie(Year, Month, Day, Hour, Minute, Second, Sequence, Computer) <
           std::tie(other.Year, other.Month, other.Day, other.Hour, other.Minute, other.Second, other.Sequence,
                    other.Computer);
}

TVersionStamp VersionStampAt(std::time_t moment) {
    const std::tm local = LocalTimeOf(moment).value_or(std::tm{});
    TVersionStamp stamp;
    // std::tm counts years from 1900 and months from 0.
    stamp.Year = local.tm_year + 1900;
    stamp.Month = local.tm_mon + 1;
    stamp.Day = local.tm_mday;
    stamp.Hour = local.tm_hour;
    stamp.Minute = local.tm_min;
    stamp.Second = local.tm_sec;
    return stamp;
}

std::optional<TVersionStamp> ParseVersionName(std::string_view name) {
    TVersionStamp stamp;
    // The id is cut off the end first, because the rest is read from the front. A '_' followed by
    // anything but a computer id refuses the whole name.
    if (const std::size_t mark = name.rfind('_'); mark != std::string_view::npos) {
        if (!IsComputerId(name.substr(mark + 1))) return std::nullopt;
        stamp.Computer = std::string(name.substr(mark + 1));
        name = name.substr(0, mark);
    }
    // Each Digits call eats its part of name, so the order matters; declarators of one declaration
    // are evaluated from left to right.
    const auto year = Digits(name, 4), month = Digits(name, 2), day = Digits(name, 2);
    if (!year || !month || !day || name.empty() || name.front() != '-') return std::nullopt;
    name.remove_prefix(1);
    const auto hour = Digits(name, 2), minute = Digits(name, 2), second = Digits(name, 2);
    if (!hour || !minute || !second) return std::nullopt;
    // Second 60 is let through for a leap second.
    if (!DayCountFromCivil(*year, *month, *day) || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    stamp.Year = *year;
    stamp.Month = *month;
    stamp.Day = *day;
    stamp.Hour = *hour;
    stamp.Minute = *minute;
    stamp.Second = *second;
    if (name.empty()) return stamp;
    // What is left must be '-' and one to five digits without a leading zero, so each number has
    // one spelling.
    if (name.front() != '-' || name.size() < 2 || name.size() > 6 || name[1] == '0') return std::nullopt;
    name.remove_prefix(1);
    const auto sequence = Digits(name, name.size());
    if (!sequence || *sequence < 2) return std::nullopt;
    stamp.Sequence = *sequence;
    return stamp;
}
