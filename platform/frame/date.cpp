/*
 * Converts between calendar parts and a signed count of days, the only state a date keeps. Set
 * turns parts into days through DaysFromCivil, while GetParts and GetText go back through
 * CivilFromDays, so impossible parts come out as a real date. Equality and order use the count
 * alone.
 */
#include "platform/frame/date.h"

#include "platform/core/date_time_format.h"

#include <ctime>

namespace {

// Days from 1 Jan 1970 to the civil date, proleptic Gregorian; month may be any value and rolls
// into the year.
int64_t DaysFromCivil(int64_t theYear, int64_t theMonth, int64_t theDay)
{
    // Month 0 gives December of the year before and month 13 January of the next; the negative
    // branch is needed because integer division rounds toward zero.
    theYear += (theMonth - 1 >= 0 ? (theMonth - 1) / 12 : -((12 - theMonth) / 12));
    theMonth = ((theMonth - 1) % 12 + 12) % 12 + 1;
    // Years run from March here, so the leap day comes last and cannot shift the start of a month.
    const int64_t y = theMonth <= 2 ? theYear - 1 : theYear;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (theMonth + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + 1 - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The day is added last and unchecked, so 30 February 1993 becomes 2 March.
    return era * 146097 + doe - 719468 + (theDay - 1);
}

cDateTimeFormat::Parts CivilFromDays(int64_t theDays)
{
    const int64_t z = theDays + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365; the last term keeps the era's final day,
    // 146096, in year 399 instead of 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    cDateTimeFormat::Parts parts;
    parts.day = uint16_t(doy - (153 * mp + 2) / 5 + 1);
    parts.month = uint16_t(mp < 10 ? mp + 3 : mp - 9);
    parts.year = uint16_t(yoe + era * 400 + (parts.month <= 2));
    // Adding 7 keeps days before 1970 from giving a negative weekday: day -1 gives (6 + 4) % 7 =
    // 3, Wednesday.
    parts.weekday = uint16_t(((theDays % 7) + 7 + 4) % 7);   // 1 Jan 1970 was a Thursday
    return parts;
}

int32_t Clamp(int64_t theDays)
{
    return theDays < INT32_MIN ? INT32_MIN : theDays > INT32_MAX ? INT32_MAX : int32_t(theDays);
}

} // namespace

cDate cDate::Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return cDate(uint16_t(parts.tm_mon + 1), uint16_t(parts.tm_mday), uint16_t(parts.tm_year + 1900));
}

void cDate::Set(uint16_t theMonth, uint16_t theDay, uint16_t theYear)
{
    const int64_t year = theYear < 100 ? 1900 + theYear : theYear;
    myDays = Clamp(DaysFromCivil(year, theMonth, theDay));
}

cDate::Parts cDate::GetParts() const
{
    const cDateTimeFormat::Parts parts = CivilFromDays(myDays);
    return Parts{parts.month, parts.day, parts.year};
}

bool cDate::IsPast(uint16_t theIncludeToday) const
{
    const cDate today = Today();
    return theIncludeToday ? *this <= today : *this < today;
}

cDynString cDate::GetText(uint16_t theFormat) const
{
    static const cDateTimeFormat theShort("*", " ", "%%M#/%%D#/%%Y#", cDateTimeFormat::LeadingZeros);
    static const cDateTimeFormat theLong("*", " ", "%%MN %%D#, %%Y#", cDateTimeFormat::FullNames);
    return cDynString((theFormat == 0 ? theShort : theLong).Format(CivilFromDays(myDays)));
}

std::optional<cDate> cDate::Parse(std::string_view theText)
{
    std::optional<cDateTimeFormat::Parts> parts = cDateTimeFormat::ParseDate(theText);
    if (!parts)
        return std::nullopt;
    return cDate(parts->month, parts->day, parts->year);
}

bool cDate::IsEqual(const cObject& theOther) const
{
    const auto* other = dynamic_cast<const cDate*>(&theOther);
    return other && other->myDays == myDays;
}

int cDate::Compare(const cObject& theOther) const
{
    const auto* other = dynamic_cast<const cDate*>(&theOther);
    if (!other)
        return cObject::Compare(theOther);
    // Comparing instead of subtracting avoids overflow when the counts lie far apart.
    return myDays < other->myDays ? -1 : myDays > other->myDays ? 1 : 0;
}
