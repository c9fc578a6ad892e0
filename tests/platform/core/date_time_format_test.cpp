/*
 * Checks how times in seconds since 1970 become text and how typed dates and times are read back.
 * Format turns a 32-bit time into local parts and fills in a pattern; ParseDate and ParseTime go
 * from text to parts, or to an empty result for bad input; FromLocal and ToLocal link parts and
 * seconds. Local time depends on the process's time zone, so the expected values are in UTC except
 * where a test calls UseZone.
 */
#include "platform/core/date_time_format.h"

#include "tests/fixtures/core/zone_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using Parts = cDateTimeFormat::Parts;

constexpr uint32_t kChristmasEve = 788281509;   // 1994-12-24 15:05:09 UTC, a Saturday
constexpr uint32_t kAugustFifth = 776045220;    // 1994-08-05 00:07:00 UTC, a Friday
constexpr uint32_t kLastTime = 4294967295u;     // 2106-02-07 06:28:15 UTC

using DateTimeFormatTest = ZoneTest;

TEST_F(DateTimeFormatTest, RecordsOfTheSessionLogAndTheQueryDates)
{
    struct Case { const cDateTimeFormat& record; uint32_t time; const char* text; };
    // The times around noon and midnight pin the twelve-hour clock: hour 0 is written as 12 am and
    // hour 12 as 12 pm. Adding 11:52 to 0:07 gives 11:59, the last minute that is still am.
    const Case cases[] = {
        {cDateTimeFormat::TimeOfDay(), kChristmasEve, "3:05 pm"},
        {cDateTimeFormat::TimeOfDay(), kAugustFifth, "12:07 am"},
        {cDateTimeFormat::TimeOfDay(), kAugustFifth + 12 * 3600, "12:07 pm"},
        {cDateTimeFormat::TimeOfDay(), kAugustFifth + 11 * 3600 + 52 * 60, "11:59 am"},
        {cDateTimeFormat::Date(), kChristmasEve, "24 December 1994"},
        {cDateTimeFormat::Date(), kAugustFifth, "5 August 1994"},
        {cDateTimeFormat::DateTemplate(), kChristmasEve, "12/24/1994"},
        {cDateTimeFormat::DateTemplate(), kAugustFifth, "8/5/1994"},
        {cDateTimeFormat::DateTemplate(), 0, "1/1/1970"},
        {cDateTimeFormat::DateTemplate(), kLastTime, "2/7/2106"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.record.Format(c.time), c.text);
    }
    // The half-day marker is the last two characters, as the session log expects.
    std::string time = cDateTimeFormat::TimeOfDay().Format(kChristmasEve);
    EXPECT_EQ(time.substr(time.size() - 2), "pm");
}

TEST_F(DateTimeFormatTest, OptionsAndCodes)
{
    struct Case { const char* pattern; uint32_t options; const char* text; };
    // A code is %% and two more characters. Minutes and seconds have two digits even without
    // options, as 05 and 09 show, while the hour 3 gets its zero only from LeadingZeros.
    const Case cases[] = {
        {"%%HR:%%MI:%%SE", 0, "15:05:09"},
        {"%%HR:%%MI%%HD", cDateTimeFormat::TwelveHour, "3:05pm"},
        {"%%HR:%%MI%%HD", cDateTimeFormat::TwelveHour | cDateTimeFormat::LeadingZeros, "03:05pm"},
        {"%%HR:%%MI%%HD", cDateTimeFormat::SeparateHalfDay, "15:05"},   // 24 hours: no marker
        {"%%M#/%%D#/%%Y#", cDateTimeFormat::LeadingZeros | cDateTimeFormat::TwoDigitYear, "12/24/94"},
        {"%%DN %%MN", 0, "Sat Dec"},
        {"%%DN, %%MN", cDateTimeFormat::FullNames, "Saturday, December"},
        {"[%%XX] %%Y", 0, "[#] %%Y"},            // an unknown code writes the marker; a cut one stays
        {"100% %%", 0, "100% %%"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The first argument is the marker written in place of an unknown code, seen as [#] in the
        // table.
        EXPECT_EQ(cDateTimeFormat("#", " ", c.pattern, c.options).Format(kChristmasEve), c.text);
    }
}

TEST_F(DateTimeFormatTest, ShowsLocalTime)
{
    // Five hours behind UTC with no summer time, so 15:05 becomes 10:05, and 0:07 on the 5th
    // becomes 19:07 on the 4th.
    UseZone("EST5");
    EXPECT_EQ(cDateTimeFormat::TimeOfDay().Format(kChristmasEve), "10:05 am");
    EXPECT_EQ(cDateTimeFormat::DateTemplate().Format(kAugustFifth), "8/4/1994");   // still the 4th in New York
    auto parts = cDateTimeFormat::ParseDate("12/24/94");
    ASSERT_TRUE(parts);
    // 788227200 is midnight UTC of that day; midnight in this zone comes five hours later.
    EXPECT_EQ(cDateTimeFormat::FromLocal(*parts), 788227200u + 5 * 3600);   // local midnight
}

TEST_F(DateTimeFormatTest, ParsesMonthDayYear)
{
    struct Case { const char* text; bool parses; uint16_t year, month, day; };
    // Two-digit years split at 70: 69 is 2069 and 70 is 1970. Blanks around the text are accepted,
    // a sign is not. The day is checked against its month, with 2000 a leap year and 1900 none.
    const Case cases[] = {
        {"12/24/94", true, 1994, 12, 24},
        {"12/24/1994", true, 1994, 12, 24},
        {"1/5/05", true, 2005, 1, 5},
        {"1/5/69", true, 2069, 1, 5},
        {"1/5/70", true, 1970, 1, 5},
        {" 08/05/1994 ", true, 1994, 8, 5},
        {"2/29/2000", true, 2000, 2, 29},
        {"2/29/1900", false, 0, 0, 0},           // not a leap year
        {"2/29/1999", false, 0, 0, 0},
        {"4/31/94", false, 0, 0, 0},
        {"13/1/94", false, 0, 0, 0},
        {"0/1/94", false, 0, 0, 0},
        {"1/0/94", false, 0, 0, 0},
        {"1/1/994", false, 0, 0, 0},             // a year of two or four digits only
        {"1/1/9", false, 0, 0, 0},
        {"1/1/19940", false, 0, 0, 0},
        {"123/1/94", false, 0, 0, 0},
        {"12-24-94", false, 0, 0, 0},
        {"12/24", false, 0, 0, 0},
        {"12/24/94x", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"+1/2/94", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parts = cDateTimeFormat::ParseDate(c.text);
        ASSERT_EQ(parts.has_value(), c.parses);
        // Refused texts have no parts to compare; the zeros in their rows are not read.
        if (!parts)
            continue;
        EXPECT_EQ(parts->year, c.year);
        EXPECT_EQ(parts->month, c.month);
        EXPECT_EQ(parts->day, c.day);
    }
    // Weekdays count from Sunday as 0, and ParseDate works them out from the date, as the text
    // holds none.
    EXPECT_EQ(cDateTimeFormat::ParseDate("12/24/94")->weekday, 6);   // a Saturday
    EXPECT_EQ(cDateTimeFormat::ParseDate("1/1/1960")->weekday, 5);   // parts work before 1970 too
}

TEST_F(DateTimeFormatTest, ParsedDatesComeBackThroughTheTemplate)
{
    for (const char* text : {"12/24/94", "8/5/1994", "1/1/70", "2/7/2106"}) {
        SCOPED_TRACE(text);
        auto parts = cDateTimeFormat::ParseDate(text);
        ASSERT_TRUE(parts);
        std::string written = cDateTimeFormat::DateTemplate().Format(*parts);
        // The parts are compared and not the texts, because the template writes four-digit years:
        // "1/1/70" comes back as "1/1/1970".
        EXPECT_EQ(cDateTimeFormat::ParseDate(written), parts);
    }
}

TEST_F(DateTimeFormatTest, ParsesTimesOfDay)
{
    struct Case { const char* text; bool parses; uint16_t hour, minute, second; };
    // With am or pm the hour must be 1 to 12: 3 pm is 15, 12 am is 0 and 12 pm stays 12, while 13
    // pm and 0 am are refused. Minutes may be missing, but if given they need two digits, so
    // "10:5" fails.
    const Case cases[] = {
        {"10:30", true, 10, 30, 0},
        {"22:05", true, 22, 5, 0},
        {"0:00", true, 0, 0, 0},
        {"7", true, 7, 0, 0},
        {"7:15:42", true, 7, 15, 42},
        {"3:05 pm", true, 15, 5, 0},
        {"3:05PM", true, 15, 5, 0},
        {"12:00 am", true, 0, 0, 0},
        {"12:30 p", true, 12, 30, 0},
        {" 9 AM ", true, 9, 0, 0},
        {"24:00", false, 0, 0, 0},
        {"13:00 pm", false, 0, 0, 0},
        {"0:10 am", false, 0, 0, 0},
        {"10:60", false, 0, 0, 0},
        {"10:5", false, 0, 0, 0},
        {"10:30:", false, 0, 0, 0},
        {"10:30 xm", false, 0, 0, 0},
        {"1030", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parts = cDateTimeFormat::ParseTime(c.text);
        ASSERT_EQ(parts.has_value(), c.parses);
        if (!parts)
            continue;
        EXPECT_EQ(parts->hour, c.hour);
        EXPECT_EQ(parts->minute, c.minute);
        EXPECT_EQ(parts->second, c.second);
    }
}

TEST_F(DateTimeFormatTest, LocalPartsAndTimesConvertBothWays)
{
    EXPECT_EQ(cDateTimeFormat::ToLocal(kChristmasEve), (Parts{1994, 12, 24, 15, 5, 9, 6}));
    // The weekday is 0 here although the day is a Saturday, and the result is the same: FromLocal
    // takes no notice of that field.
    EXPECT_EQ(cDateTimeFormat::FromLocal(Parts{1994, 12, 24, 15, 5, 9, 0}), kChristmasEve);
    EXPECT_EQ(cDateTimeFormat::FromLocal(cDateTimeFormat::ToLocal(kLastTime)), kLastTime);
    // Zero is a valid time, so callers must test whether the result is present, not whether it is
    // nonzero.
    EXPECT_EQ(cDateTimeFormat::FromLocal(Parts{1970, 1, 1, 0, 0, 0, 0}), 0u);
    EXPECT_FALSE(cDateTimeFormat::FromLocal(Parts{1969, 12, 31, 23, 59, 59, 0}));   // before 1970
    // This and the case before lie one second outside the range of an unsigned 32-bit time, at
    // either end.
    EXPECT_FALSE(cDateTimeFormat::FromLocal(Parts{2106, 2, 7, 6, 28, 16, 0}));      // past 32 bits
    // Impossible parts are refused and not carried over, as mktime would do by turning 30 February
    // into 2 March.
    EXPECT_FALSE(cDateTimeFormat::FromLocal(Parts{1994, 2, 30, 0, 0, 0, 0}));
    EXPECT_FALSE(cDateTimeFormat::FromLocal(Parts{1994, 1, 1, 24, 0, 0, 0}));
}

TEST_F(DateTimeFormatTest, FixedTwentyFourCharacterForm)
{
    EXPECT_EQ(cDateTimeFormat::FormatCTime(741476948), "Wed Jun 30 21:49:08 1993");
    // A day of one digit is padded with a blank, which keeps the length fixed. Unlike the C
    // library's ctime, the text has no newline at its end.
    EXPECT_EQ(cDateTimeFormat::FormatCTime(0), "Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(cDateTimeFormat::FormatCTime(kLastTime), "Sun Feb  7 06:28:15 2106");
    // The current time is included, so the length is also checked for a date that changes from run
    // to run.
    for (uint32_t t : {0u, kAugustFifth, kChristmasEve, kLastTime, cDateTimeFormat::Now()})
        EXPECT_EQ(cDateTimeFormat::FormatCTime(t).size(), 24u);
}

} // namespace
