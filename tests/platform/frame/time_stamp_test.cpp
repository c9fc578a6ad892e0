/*
 * Checks the 32-bit time stamp and the day-counting date against fixed numbers. Tables of cases
 * feed the constructors and parsers, and the results are compared as seconds or days since 1970. A
 * stamp holds a point in time, while its texts, hour and calendar day depend on the zone in force,
 * so some tests switch the zone through the shared fixture. Value 0 is reserved for "never", which
 * is why results that would reach 0 or less are expected as 1. The expected seconds are those of
 * UTC unless a test calls UseZone.
 */
#include "platform/frame/time_stamp.h"

#include "platform/frame/date.h"
#include "tests/fixtures/core/zone_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using TimeStampTest = ZoneTest;
using DateTest = ZoneTest;

TEST_F(TimeStampTest, SetTakesMonthDayYearHourMinute)
{
    struct Case { const char* name; uint16_t m, d, y, h, mi; uint32_t value; };
    // 12/9/1992 is day 8378 after 1 Jan 1970, and 8378 * 86400 + 20 * 60 = 723860400. Month 13 of
    // 1992 is January 1993, day 8401, so 8401 * 86400 = 725846400. Month, day and year all 0 mean
    // a bare time of day, which counts from 1 Jan 1970.
    const Case cases[] = {
        {"12/9/1992 0:20", 12, 9, 1992, 0, 20, 723860400},
        {"a two-digit year is 19yy", 12, 9, 92, 0, 20, 723860400},
        {"1/1/1 is before 1970: the smallest stamp", 1, 1, 1, 0, 0, 1},
        {"the first second of 1970 stays non-zero", 1, 1, 1970, 0, 0, 1},
        {"time of day on 1 Jan 1970", 0, 0, 0, 8, 30, 8 * 3600 + 30 * 60},
        {"month 13 rolls into the next year", 13, 1, 1992, 0, 0, 725846400},
        {"after 2106 the largest stamp", 1, 1, 2200, 0, 0, UINT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cTimeStamp(c.m, c.d, c.y, c.h, c.mi).GetValue(), c.value);
    }
}

TEST_F(TimeStampTest, ATimeOfDayEastOfGreenwichKeepsItsLocalHourAndMinute)
{
    // In POSIX zone strings the sign is reversed: JST-9 is nine hours ahead of UTC. There 8:30 on
    // 1 Jan 1970 falls at 8:30 - 9:00, half an hour before the epoch, which an unsigned count
    // cannot hold. The stamp must still be non-zero and show 08:30 locally.
    UseZone("JST-9");
    const cTimeStamp stamp(0, 0, 0, 8, 30);
    EXPECT_FALSE(stamp.IsZero());
    const std::tm local = stamp.GetLocalTime();
    EXPECT_EQ(local.tm_hour, 8);
    EXPECT_EQ(local.tm_min, 30);
    EXPECT_EQ(stamp.GetTimeText(true, false), "08:30");
}

TEST_F(TimeStampTest, TheNumericFormRoundTripsAndZeroMeansNever)
{
    EXPECT_TRUE(cTimeStamp().IsZero());
    EXPECT_TRUE(cTimeStamp(0).IsZero());
    // The values sit at both ends of the range and on both sides of bit 31, so a pass through a
    // signed 32-bit number would show up as a difference or a wrong order of size.
    for (uint32_t value : {1u, 723860400u, 0x7FFFFFFFu, 0x80000000u, UINT32_MAX}) {
        cTimeStamp stamp;
        stamp.SetValue(cTimeStamp(value).GetValue());
        EXPECT_EQ(stamp.GetValue(), value);
    }
    const cTimeStamp now = cTimeStamp::Now();
    // Both sides are widened to 64 bits before subtracting, because an unsigned difference would
    // wrap if one clock reading were a second behind the other. Two seconds of slack allow for the
    // time between the readings.
    EXPECT_LE(std::abs(int64_t(now.GetValue()) - int64_t(std::time(nullptr))), 2);
}

TEST_F(TimeStampTest, ComparisonsOrderByTime)
{
    const cTimeStamp early(100), late(200);
    EXPECT_LT(early.Compare(late), 0);
    EXPECT_GT(late.Compare(early), 0);
    EXPECT_EQ(early.Compare(cTimeStamp(100)), 0);
    EXPECT_TRUE(early < late && late > early && early <= early && early != late && early == cTimeStamp(100));
    EXPECT_TRUE(early.IsEqual(cTimeStamp(100)));
    EXPECT_EQ(late.SecondsSince(early), 100);
    // The difference is signed: the earlier stamp minus the later one is -100, not a wrapped
    // unsigned number.
    EXPECT_EQ(early.SecondsSince(late), -100);
}

TEST_F(TimeStampTest, ArithmeticSaturatesAndNeverTurnsAStampIntoNever)
{
    cTimeStamp stamp(1000);
    stamp.AddDays(1);
    EXPECT_EQ(stamp.GetValue(), 87400u);
    // 87400 - 1000000 is below zero, so the stamp stops at 1. Stopping at 0 would turn a real time
    // into "never".
    stamp.AddSeconds(-1000000);
    EXPECT_EQ(stamp.GetValue(), 1u);
    stamp.SetValue(UINT32_MAX - 5);
    // Three days are 259200 seconds but only 5 are left below the maximum, so the sum stops there
    // instead of wrapping to a time in 1970.
    stamp.AddDays(3);
    EXPECT_EQ(stamp.GetValue(), UINT32_MAX);
    // A later-than test after adding days: a stamp ten days old is older than seven days.
    cTimeStamp old(cTimeStamp::Now().GetValue() - 10 * 86400);
    // Ten days back and seven forward leave the stamp three days in the past.
    old.AddDays(7);
    EXPECT_LT(old, cTimeStamp::Now());
}

TEST_F(TimeStampTest, TextsShowLocalTime)
{
    const cTimeStamp stamp(12, 9, 1992, 0, 20);
    EXPECT_EQ(stamp.GetDateText(true), "12/09/1992");
    EXPECT_EQ(stamp.GetDateText(false), "December 9, 1992");
    EXPECT_EQ(stamp.GetTimeText(true, false), "00:20");
    EXPECT_EQ(stamp.GetTimeText(true, true), "00:20:00");
    EXPECT_EQ(stamp.GetTimeText(false, false), "12/09/1992 00:20");
    EXPECT_EQ(stamp.GetText(0), "12/09/1992 00:20");
    // This text pads the day to two places with a blank, which keeps it at 24 characters for day 9
    // as for day 19.
    EXPECT_EQ(stamp.GetFixedText(), "Wed Dec  9 00:20:00 1992");
    EXPECT_EQ(stamp.GetFixedText().GetLength(), 24u);
    // The stamp is unchanged; only the zone moves. Five hours behind UTC, 00:20 becomes 19:20 of
    // the day before, so the date must change with the hour.
    UseZone("EST5");
    EXPECT_EQ(stamp.GetTimeText(false, false), "12/08/1992 19:20");
}

TEST_F(TimeStampTest, TheTimeParserTakesHoursAndMinutes)
{
    struct Case { const char* text; bool ok; uint16_t h, m; };
    // With am or pm, 12 counts as 0 before the half day is added: 12:05am is 0:05 and 8:30 pm is 8
    // + 12 = 20:30. Hours and minutes out of range are refused, not rolled over.
    const Case cases[] = {
        {"8:30", true, 8, 30}, {"23:59", true, 23, 59}, {"8:30 pm", true, 20, 30}, {"12:05am", true, 0, 5},
        {"24:00", false, 0, 0}, {"8:61", false, 0, 0}, {"", false, 0, 0}, {"noon", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto time = cTimeStamp::ParseTime(c.text);
        // A mismatch must end the test here, since the lines below read through the optional.
        ASSERT_EQ(time.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(time->myHour, c.h);
            EXPECT_EQ(time->myMinute, c.m);
        }
    }
}

TEST_F(TimeStampTest, AStampComparesWithADateByItsLocalDay)
{
    // One minute before midnight shows that the time of day is left out: the stamp still equals 9
    // December and is less than the 10th.
    const cTimeStamp stamp(12, 9, 1992, 23, 59);
    EXPECT_EQ(stamp.CompareWithDate(cDate(12, 9, 1992)), 0);
    EXPECT_LT(stamp.CompareWithDate(cDate(12, 10, 1992)), 0);
    EXPECT_GT(stamp.CompareWithDate(cDate(12, 8, 1992)), 0);
    EXPECT_EQ(stamp.GetDate(), cDate(12, 9, 1992));
}

TEST_F(DateTest, DatesCountDaysFrom1970)
{
    struct Case { const char* name; uint16_t m, d, y; int32_t days; };
    const Case cases[] = {
        {"1 Jan 1970", 1, 1, 1970, 0},
        {"2 Jan 1970", 1, 2, 1970, 1},
        {"1/1/1 is 1 Jan 1901", 1, 1, 1, -25202},
        {"a leap day", 2, 29, 2000, 11016},
        {"12/24/1994", 12, 24, 1994, 9123},
        {"month 0 is December before", 0, 1, 1995, 9100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cDate date(c.m, c.d, c.y);
        EXPECT_EQ(date.GetValue(), c.days);
        // The way back starts from the day number, so the parts come out in normal form: 9100
        // gives 12/1/1994 although the case was entered as month 0 of 1995.
        const cDate::Parts parts = cDate(c.days).GetParts();
        EXPECT_EQ(cDate(parts.myMonth, parts.myDay, parts.myYear).GetValue(), c.days);
    }
    EXPECT_EQ(cDate().GetValue(), 0);
}

TEST_F(DateTest, TextsComparisonsAndTheOneDateTest)
{
    const cDate date(12, 24, 1994);
    EXPECT_EQ(date.GetText(0), "12/24/1994");
    EXPECT_EQ(date.GetText(1), "December 24, 1994");
    EXPECT_TRUE(cDate(0) < cDate(1) && cDate(1) > cDate(0) && cDate(0) == cDate() && cDate(0) != cDate(1));
    EXPECT_TRUE(cDate(0) <= cDate(0) && cDate(1) >= cDate(0));
    EXPECT_TRUE(date.IsPast(0));
    // The argument decides whether today itself counts as past: with 0 it does not, with 1 it
    // does. Tomorrow is not past even with 1.
    EXPECT_FALSE(cDate::Today().IsPast(0));
    EXPECT_TRUE(cDate::Today().IsPast(1));
    cDate tomorrow(cDate::Today().GetValue() + 1);
    EXPECT_FALSE(tomorrow.IsPast(1));
}

TEST_F(DateTest, TheDateParserTakesMonthDayYearAsTyped)
{
    struct Case { const char* text; bool ok; int32_t days; };
    // The parser is stricter than the constructor: month 13 is refused here, while the numeric
    // form rolls months over. Blanks around the text are accepted, and 94 means 1994.
    const Case cases[] = {
        {"12/24/94", true, 9123}, {"12/24/1994", true, 9123}, {" 1/2/1970 ", true, 1},
        {"2/30/94", false, 0}, {"13/1/94", false, 0}, {"12-24-94", false, 0}, {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto date = cDate::Parse(c.text);
        ASSERT_EQ(date.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(date->GetValue(), c.days);
        }
    }
}

} // namespace
