/*
 * Checks the conversion between dates and day counts, the dd.mm.yyyy text made from a count and
 * read back, and the reading of today's local date. Conversions are compared with std::chrono,
 * shifted by 25569 so that 1899-12-30 is day 0. Formatting and parsing are first tested apart with
 * tables, then together by reading back what was written. The last group changes the TZ variable
 * of the whole process, so it is built only outside Windows and its fixture puts the variable
 * back.
 */
#include "platform/LocalDate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace ordelin::platform {
namespace {

namespace chr = std::chrono;

// The standard library's calendar is our independent reference for day counts.
int ReferenceDayCount(int y, unsigned m, unsigned d) {
    // The chrono epoch is 1970-01-01, which is day 25569 of the tested scale. For 2024-03-01
    // chrono counts 19783 days, and 19783 + 25569 = 45352.
    const chr::sys_days sd{chr::year{y} / chr::month{m} / chr::day{d}};
    return static_cast<int>(sd.time_since_epoch().count()) + 25569;
}

// Takes the 25569 off again before chrono splits the count. Month and day go through unsigned
// because chrono offers only that explicit conversion for them.
TCivilDate ReferenceCivil(int days) {
    const chr::year_month_day ymd{chr::sys_days{chr::days{days - 25569}}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

TEST(LocalDateCalendar, KnownDaysOfTheDateType) {
    struct Case {
        int y, m, d, days;
    };
    // Day 0 and the range ends as the date type defines them, and dates around 1900 whose
    // neighbours a wrong leap-year rule would shift.
    const Case cases[] = {{1899, 12, 30, 0},           {1899, 12, 31, 1},   {1900, 1, 1, 2},
                          {1900, 2, 28, 60},           {1900, 3, 1, 61},    {1970, 1, 1, 25569},
                          {2000, 2, 29, 36585},        {2024, 3, 1, 45352}, {1, 1, 1, kMinDayCount},
                          {9999, 12, 31, kMaxDayCount}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        // Each row is checked in both directions. The count goes from 60 on 28 February 1900
        // straight to 61 on 1 March, because 1900 has no leap day, while 29 February 2000 exists
        // and is 36585.
        EXPECT_EQ(DayCountFromCivil(c.y, c.m, c.d), c.days);
        // An empty result is unequal to a date, so a refused count fails here too. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ(CivilFromDayCount(c.days), (TCivilDate{c.y, c.m, c.d}));
    }
}

TEST(LocalDateCalendar, EveryDayOfTheRangeMatchesTheStandardCalendar) {
    // Walks about 3.65 million days. The checks inside are ASSERTs, so a wrong rule stops at its
    // first bad day instead of reporting each later one.
    for (int days = kMinDayCount; days <= kMaxDayCount; ++days) {
        const auto civil = CivilFromDayCount(days);
        ASSERT_TRUE(civil.has_value()) << days;
        const TCivilDate expected = ReferenceCivil(days);
        ASSERT_EQ(*civil, expected) << days;
        ASSERT_EQ(DayCountFromCivil(civil->Year, civil->Month, civil->Day), days) << days;
    }
    EXPECT_FALSE(CivilFromDayCount(kMinDayCount - 1).has_value());
    EXPECT_FALSE(CivilFromDayCount(kMaxDayCount + 1).has_value());
    // Arithmetic done before the range check could overflow int at these two values and wrap to a
    // plausible date.
    EXPECT_FALSE(CivilFromDayCount(std::numeric_limits<int>::min()).has_value());
    EXPECT_FALSE(CivilFromDayCount(std::numeric_limits<int>::max()).has_value());
}

TEST(LocalDateCalendar, ImpossibleDatesHaveNoDayCount) {
    struct Case {
        int y, m, d;
    };
    // 1900 and 2100 divide by 100 but not by 400, so they have no 29 February. The days 0-12-31
    // and 10000-1-1 lie directly outside the two ends of the range.
    const Case cases[] = {{2024, 2, 30}, {2023, 2, 29}, {1900, 2, 29}, {2100, 2, 29}, {2024, 4, 31}, {2024, 1, 32},
                          {2024, 1, 0},  {2024, 0, 1},  {2024, 13, 1}, {0, 12, 31},   {10000, 1, 1}, {-1, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_FALSE(DayCountFromCivil(c.y, c.m, c.d).has_value()) << c.y << "-" << c.m << "-" << c.d;
    }
    // The counterpart of the refusals: a check that turned down each 29 February would pass the
    // loop and fail here.
    EXPECT_EQ(DayCountFromCivil(2000, 2, 29), ReferenceDayCount(2000, 2, 29));
    EXPECT_EQ(DayCountFromCivil(2024, 2, 29), ReferenceDayCount(2024, 2, 29));
}

struct FormatCase {
    // Becomes the suffix of the test's name, where GoogleTest accepts letters, digits and
    // underscores but no blanks.
    const char* name;
    double days;
    const char* expected;
};

class LocalDateFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(LocalDateFormat, WritesDayMonthYearWithFullStops) {
    EXPECT_EQ(FormatShortDate(GetParam().days), GetParam().expected);
}

// The fraction is cut toward zero, not rounded down: -1.5 becomes day -1, 29.12.1899, where a
// floor would give -2 and 28.12.1899. So kMaxDayCount + 0.99 is still the last day, and one whole
// day more gives 00.00.0000, the text used for whatever has no date, including NaN and the
// infinities.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalDateFormat,
    testing::Values(FormatCase{"DayZero", 0.0, "30.12.1899"}, FormatCase{"FirstOfMarch2024", 45352.0, "01.03.2024"},
                    FormatCase{"TimeOfDayDropped", 45352.75, "01.03.2024"},
                    FormatCase{"NegativeKeepsItsDay", -1.5, "29.12.1899"},
                    FormatCase{"SmallYearPadded", static_cast<double>(kMinDayCount), "01.01.0001"},
                    FormatCase{"LastDay", kMaxDayCount + 0.99, "31.12.9999"},
                    FormatCase{"AfterLastDay", kMaxDayCount + 1.0, "00.00.0000"},
                    FormatCase{"BeforeFirstDay", kMinDayCount - 1.0, "00.00.0000"},
                    FormatCase{"Huge", 1e300, "00.00.0000"},
                    FormatCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), "00.00.0000"},
                    FormatCase{"Infinite", std::numeric_limits<double>::infinity(), "00.00.0000"},
                    FormatCase{"MinusInfinite", -std::numeric_limits<double>::infinity(), "00.00.0000"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ParseCase {
    const char* name;
    const char* text;
    // Zero is free to serve as this mark because valid years start at 1.
    int y, m, d;  // y == 0: the text must fail
};

class LocalDateParse : public testing::TestWithParam<ParseCase> {};

TEST_P(LocalDateParse, ReadsOrRefuses) {
    const ParseCase& c = GetParam();
    const auto got = ParseShortDate(c.text);
    if (c.y == 0) {
        EXPECT_FALSE(got.has_value()) << "read as day " << got.value_or(0);
    } else {
        // The result is compared as a whole, so a refused text is unequal to the expected number
        // and fails without being dereferenced.
        EXPECT_EQ(got, ReferenceDayCount(c.y, static_cast<unsigned>(c.m), static_cast<unsigned>(c.d)));
    }
}

// Blanks and tabs may surround each number, and leading zeros may be left out. A short year is
// taken literally: 1.1.1 is the first day of year 1, with no century added.
INSTANTIATE_TEST_SUITE_P(Valid, LocalDateParse,
                         testing::Values(ParseCase{"Plain", "01.03.2024", 2024, 3, 1},
                                         ParseCase{"SingleDigits", "1.3.2024", 2024, 3, 1},
                                         ParseCase{"BlanksAroundEveryNumber", " 1 . 3 . 2024 ", 2024, 3, 1},
                                         ParseCase{"Tabs", "\t01\t.03.\t2024\t", 2024, 3, 1},
                                         ParseCase{"LeapDay", "29.02.2024", 2024, 2, 29},
                                         ParseCase{"FirstDay", "01.01.0001", 1, 1, 1},
                                         ParseCase{"ShortYearAsWritten", "1.1.1", 1, 1, 1},
                                         ParseCase{"LastDay", "31.12.9999", 9999, 12, 31}),
                         [](const auto& info) { return std::string(info.param.name); });

// A newline at the end is refused although a blank or tab there is accepted. The year 002024 has a
// valid value, so it is the number of digits that rules it out; the twenty nines would overflow an
// int if they were summed up unchecked.
INSTANTIATE_TEST_SUITE_P(
    Invalid, LocalDateParse,
    testing::Values(ParseCase{"Empty", "", 0, 0, 0}, ParseCase{"OnlyBlanks", "   ", 0, 0, 0},
                    ParseCase{"ThirtyFirstOfFebruary", "31.02.2024", 0, 0, 0},
                    ParseCase{"NoLeapDay", "29.02.2023", 0, 0, 0}, ParseCase{"DayZero", "00.03.2024", 0, 0, 0},
                    ParseCase{"MonthThirteen", "01.13.2024", 0, 0, 0}, ParseCase{"YearZero", "01.03.0", 0, 0, 0},
                    ParseCase{"YearTenThousand", "01.03.10000", 0, 0, 0}, ParseCase{"MissingYear", "01.03", 0, 0, 0},
                    ParseCase{"EmptyYear", "01.03.", 0, 0, 0}, ParseCase{"MissingDay", ".03.2024", 0, 0, 0},
                    ParseCase{"EmptyMonth", "01..2024", 0, 0, 0}, ParseCase{"TrailingLetter", "01.03.2024x", 0, 0, 0},
                    ParseCase{"TrailingFullStop", "01.03.2024.", 0, 0, 0},
                    ParseCase{"TrailingText", "01.03.2024: task", 0, 0, 0},
                    ParseCase{"TrailingNewline", "01.03.2024\n", 0, 0, 0},
                    ParseCase{"OtherSeparator", "01/03/2024", 0, 0, 0},
                    ParseCase{"BlankInsideNumber", "1 2.03.2024", 0, 0, 0}, ParseCase{"Sign", "+1.03.2024", 0, 0, 0},
                    ParseCase{"Negative", "-1.03.2024", 0, 0, 0}, ParseCase{"TooManyDigits", "01.03.002024", 0, 0, 0},
                    ParseCase{"OverflowingDigits", "01.03.99999999999999999999", 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalDateText, FormattedDatesReadBackToTheSameDay) {
    // Every day of the years the program meets in practice, and a sparse walk over the rest.
    const int denseFrom = ReferenceDayCount(1899, 1, 1);
    // The end is exclusive, so the dense stretch closes with 31 December 2100 and takes in both
    // 1900 and 2100, the century years without a leap day.
    const int denseTo = ReferenceDayCount(2101, 1, 1);
    // Outside the dense stretch a step of 97 days still touches each year at least three times, on
    // shifting days and months.
    for (int days = kMinDayCount; days <= kMaxDayCount; days += (days >= denseFrom && days < denseTo) ? 1 : 97) {
        const std::string text = FormatShortDate(days);
        // Two digits, a full stop, two digits, a full stop and four digits make 10 characters,
        // also for year 1, which is padded to 0001.
        ASSERT_EQ(text.size(), 10u) << days;
        ASSERT_EQ(ParseShortDate(text), days) << text;
    }
    // The walk by 97 can step over the last day, so it is checked by itself.
    EXPECT_EQ(ParseShortDate(FormatShortDate(kMaxDayCount)), kMaxDayCount);
    // NaN is written as 00.00.0000, and that text must not read back as some day.
    EXPECT_FALSE(ParseShortDate(FormatShortDate(std::nan(""))).has_value());
}

#ifndef _WIN32
// Saves TZ before the test and restores it afterwards, because the variable belongs to the process
// and would shift the local time of later tests.
class LocalDateToday : public testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Kept apart from the text, since an unset TZ means the system's zone and an empty one
        // does not.
        FHadTz = tz != nullptr;
        // Copied into a string because a later setenv may invalidate the pointer that getenv
        // returned.
        FOldTz = FHadTz ? tz : "";
    }
    void TearDown() override {
        if (FHadTz) {
            setenv("TZ", FOldTz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // Makes the C library take up the restored zone; changing the variable alone need not do
        // so.
        tzset();
    }

    bool FHadTz = false;
    std::string FOldTz;
};

// With fixed zones far east and far west of UTC, the local date differs from the UTC date for
// most of the day, so a count taken from UTC time shows.
TEST_F(LocalDateToday, FollowsTheLocalZone) {
    struct Zone {
        const char* tz;
        long offsetSeconds;
    };
    // In POSIX zone strings the sign is what must be added to local time to get UTC, so EAST-14 is
    // fourteen hours ahead of UTC and WEST+12 twelve hours behind it.
    const Zone zones[] = {{"UTC0", 0}, {"EAST-14", 14 * 3600}, {"WEST+12", -12 * 3600}};
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.tz);
        setenv("TZ", zone.tz, 1);
        tzset();
        // Retry if the local day turns over between the reference and the call.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const long before = static_cast<long>(std::time(nullptr)) + zone.offsetSeconds;
            const int got = TodayDayCount();
            const long after = static_cast<long>(std::time(nullptr)) + zone.offsetSeconds;
            // Division cuts toward zero, so a negative remainder takes one more day off to get the
            // floor. For -1 second the quotient is 0 and the remainder -1, which gives day 25568,
            // the last day of 1969.
            const auto dayOf = [](long seconds) {
                return static_cast<int>(seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0)) + 25569;
            };
            // Equal days on both sides of the call leave only one right answer for it; if midnight
            // fell in between, either day could be right and the attempt is repeated.
            if (dayOf(before) == dayOf(after)) {
                EXPECT_EQ(got, dayOf(before));
                break;
            }
        }
    }
}
#endif

}  // namespace
}  // namespace ordelin::platform
