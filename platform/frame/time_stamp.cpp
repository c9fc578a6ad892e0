/*
 * Converts between local calendar parts and a 32-bit count of seconds, and formats, compares and
 * shifts that count. Calendar input goes through mktime in 64 bits and is then clamped, so that a
 * set moment does not turn into zero, the "never" stamp. Texts and dates are derived from the
 * count on each call and follow the local time zone.
 */
#include "platform/frame/time_stamp.h"

#include "platform/core/date_time_format.h"
#include "platform/frame/date.h"

#include <limits>

namespace {

uint32_t Clamp(int64_t theSeconds)
{
    // A result of -1 from mktime also lands here and becomes 1.
    if (theSeconds < 1)
        return 1;   // before 1970: the smallest stamp that is not "never"
    if (theSeconds > int64_t(UINT32_MAX))
        return UINT32_MAX;
    return uint32_t(theSeconds);
}

int64_t LocalToSeconds(int theYear, int theMonth, int theDay, int theHour, int theMinute)
{
    std::tm parts{};
    // The tm structure counts years from 1900 and months from 0, so December 1992 is year 92,
    // month 11.
    parts.tm_year = theYear - 1900;
    parts.tm_mon = theMonth - 1;
    parts.tm_mday = theDay;
    parts.tm_hour = theHour;
    parts.tm_min = theMinute;
    // A negative value lets mktime work out whether summer time applies; 0 would put summer
    // moments off by the summer-time shift.
    parts.tm_isdst = -1;
    return int64_t(std::mktime(&parts));
}

const cDateTimeFormat& ShortDate()
{
    static const cDateTimeFormat theFormat("*", " ", "%%M#/%%D#/%%Y#", cDateTimeFormat::LeadingZeros);
    return theFormat;
}

const cDateTimeFormat& LongDate()
{
    static const cDateTimeFormat theFormat("*", " ", "%%MN %%D#, %%Y#", cDateTimeFormat::FullNames);
    return theFormat;
}

const cDateTimeFormat& Time(bool theWithSeconds)
{
    static const cDateTimeFormat theMinutes("*", " ", "%%HR:%%MI", cDateTimeFormat::LeadingZeros);
    static const cDateTimeFormat theSeconds("*", " ", "%%HR:%%MI:%%SE", cDateTimeFormat::LeadingZeros);
    return theWithSeconds ? theSeconds : theMinutes;
}

} // namespace

cTimeStamp cTimeStamp::Now()
{
    return cTimeStamp(cDateTimeFormat::Now());
}

void cTimeStamp::Set(uint16_t theMonth, uint16_t theDay, uint16_t theYear, uint16_t theHour, uint16_t theMinute)
{
    if (theMonth == 0 && theDay == 0 && theYear == 0) {
        // A time of day: on 1 Jan 1970 local, or the day after where that would come before 1970.
        int64_t seconds = LocalToSeconds(1970, 1, 1, theHour, theMinute);
        // One hour east of UTC, 00:30 on 1 Jan is -1800, so 2 Jan is used and gives 84600. In UTC
        // itself midnight gives 0, which would mean never, and becomes 86400.
        if (seconds < 1)
            seconds = LocalToSeconds(1970, 1, 2, theHour, theMinute);
        mySeconds = Clamp(seconds);
        return;
    }
    // 92 becomes 1992, while 100 and up are taken as full years.
    const int year = theYear < 100 ? 1900 + theYear : theYear;
    mySeconds = Clamp(LocalToSeconds(year, theMonth, theDay, theHour, theMinute));
}

void cTimeStamp::AddSeconds(int64_t theSeconds)
{
    if (mySeconds == 0 && theSeconds == 0)
        return;
    const int64_t result = int64_t(mySeconds) + theSeconds;
    // A zero stamp stays zero when moved back, but moved forward by 5 it becomes 5. A stamp of 10
    // moved back by 20 stops at 1.
    mySeconds = mySeconds == 0 && result <= 0 ? 0 : Clamp(result);
}

std::tm cTimeStamp::GetLocalTime() const
{
    const std::time_t time = std::time_t(mySeconds);
    std::tm parts{};
    // localtime_r fills the caller's structure, so no static buffer is shared between threads.
    localtime_r(&time, &parts);
    return parts;
}

cDate cTimeStamp::GetDate() const
{
    const std::tm parts = GetLocalTime();
    return cDate(uint16_t(parts.tm_mon + 1), uint16_t(parts.tm_mday), uint16_t(parts.tm_year + 1900));
}

cDynString cTimeStamp::GetDateText(bool theShort) const
{
    return cDynString((theShort ? ShortDate() : LongDate()).Format(mySeconds));
}

cDynString cTimeStamp::GetTimeText(bool theTimeOnly, bool theWithSeconds) const
{
    cDynString text;
    if (!theTimeOnly) {
        text = ShortDate().Format(mySeconds);
        text.Append(' ');
    }
    text.Append(Time(theWithSeconds).Format(mySeconds));
    return text;
}

cDynString cTimeStamp::GetText(uint16_t theFormat) const
{
    // Format 0 gives "12/09/1992 00:20"; other values give the long date, "December 9, 1992
    // 00:20".
    if (theFormat == 0)
        return GetTimeText(false, false);
    cDynString text = GetDateText(false);
    text.Append(' ');
    text.Append(Time(false).Format(mySeconds));
    return text;
}

cDynString cTimeStamp::GetFixedText() const
{
    return cDynString(cDateTimeFormat::FormatCTime(mySeconds));
}

std::optional<cTimeStamp::TimeOfDay> cTimeStamp::ParseTime(std::string_view theText)
{
    std::optional<cDateTimeFormat::Parts> parts = cDateTimeFormat::ParseTime(theText);
    if (!parts)
        return std::nullopt;
    // Passed to Set with zero date parts, this pair makes a time-only stamp.
    return TimeOfDay{parts->hour, parts->minute};
}

bool cTimeStamp::IsEqual(const cObject& theOther) const
{
    const auto* other = dynamic_cast<const cTimeStamp*>(&theOther);
    return other && other->mySeconds == mySeconds;
}

int cTimeStamp::Compare(const cObject& theOther) const
{
    const auto* other = dynamic_cast<const cTimeStamp*>(&theOther);
    // An object of another type has no time to compare, so the base class decides the order.
    if (!other)
        return cObject::Compare(theOther);
    return mySeconds < other->mySeconds ? -1 : mySeconds > other->mySeconds ? 1 : 0;
}

int cTimeStamp::CompareWithDate(const cDate& theDate) const
{
    const cDate date = GetDate();
    // Only the day counts: stamps at 00:05 and 23:50 on theDate both give 0.
    return date < theDate ? -1 : date > theDate ? 1 : 0;
}
