/*
 * Turns 32-bit times into text and typed dates and times back into numbers, with Parts as the form
 * in between. For output, ToLocal splits a time into Parts, and Format walks the pattern, copying
 * plain text and handing each code to AppendCode, which obeys the record's options. For input,
 * ParseDate and ParseTime move a cCursor over the text and give up at the first mismatch. Each
 * fills just its own half of Parts, so a caller with both a date and a time must merge them before
 * FromLocal makes one time of them.
 */
#include "platform/core/date_time_format.h"

#include "platform/core/codepage.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr std::string_view kMonths[12] = {"January", "February", "March", "April", "May", "June", "July",
                                          "August", "September", "October", "November", "December"};
constexpr std::string_view kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

bool IsLeapYear(uint32_t theYear)
{
    // Full centuries are leap years only when 400 divides them: 2000 is one, 1900 is not.
    return (theYear % 4 == 0 && theYear % 100 != 0) || theYear % 400 == 0;
}

uint16_t DaysInMonth(uint16_t theYear, uint16_t theMonth)
{
    constexpr uint8_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // theMonth must already be 1..12, because it indexes the table unchecked; callers test the
    // month first.
    return theMonth == 2 && IsLeapYear(theYear) ? 29 : kLengths[theMonth - 1];
}

// 0 = Sunday, for any date of the Gregorian calendar (Sakamoto's method).
uint16_t WeekdayOf(uint16_t theYear, uint16_t theMonth, uint16_t theDay)
{
    constexpr uint8_t kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, which puts the leap day at the end of the
    // counted year. For 24 December 1994 the sum is 1994 + 498 - 19 + 4 + 4 + 24 = 2505, and 2505
    // % 7 = 6, a Saturday.
    uint32_t year = theMonth < 3 ? theYear - 1u : theYear;
    return static_cast<uint16_t>((year + year / 4 - year / 100 + year / 400 + kOffsets[theMonth - 1] + theDay) % 7);
}

void AppendNumber(std::string& theOut, uint32_t theValue, bool isTwoDigits)
{
    char buffer[16];
    int length = std::snprintf(buffer, sizeof buffer, isTwoDigits ? "%02u" : "%u", theValue);
    theOut.append(buffer, static_cast<size_t>(length));
}

// Reads the text left to right; every step answers whether it matched.
class cCursor {
public:
    // The cursor keeps a view and no copy, so the text must outlive it.
    explicit cCursor(std::string_view theText) : myText(theText) {}

    void SkipBlanks()
    {
        while (myAt < myText.size() && (myText[myAt] == ' ' || myText[myAt] == '\t'))
            ++myAt;
    }
    bool AtEnd() const { return myAt == myText.size(); }
    bool Take(char theChar)
    {
        if (myAt < myText.size() && myText[myAt] == theChar) {
            ++myAt;
            return true;
        }
        return false;
    }
    bool TakeLetter(char theUpper)
    {
        // Only the text is raised to upper case; theUpper has to be a capital or nothing matches.
        if (myAt < myText.size() && Cp1252ToUpper(static_cast<uint8_t>(myText[myAt])) == theUpper) {
            ++myAt;
            return true;
        }
        return false;
    }
    // A run of digits whose length is one of theLengths (a bit per length: 1 << n).
    bool TakeDigits(uint32_t theLengths, uint16_t& theValue, size_t* theCount = nullptr)
    {
        size_t start = myAt;
        uint32_t value = 0;
        // Stopping after five digits keeps value from overflowing on a long run, and five is
        // already enough to be refused below.
        while (myAt < myText.size() && myAt - start < 5 && myText[myAt] >= '0' && myText[myAt] <= '9')
            value = value * 10 + static_cast<uint32_t>(myText[myAt++] - '0');
        size_t count = myAt - start;
        // With kTwoOrFour, "94" and "1994" pass while "199" fails, as bit 3 is not set. A failure
        // leaves the cursor behind the digits read and theValue untouched, so callers must give up
        // and not try another form from there.
        if (count == 0 || count > 4 || !(theLengths & (1u << count)) ||
            (myAt < myText.size() && myText[myAt] >= '0' && myText[myAt] <= '9'))
            return false;
        theValue = static_cast<uint16_t>(value);
        if (theCount)
            *theCount = count;
        return true;
    }

private:
    std::string_view myText;
    size_t myAt = 0;
};

constexpr uint32_t kOneOrTwo = (1u << 1) | (1u << 2);
constexpr uint32_t kTwo = 1u << 2;
constexpr uint32_t kTwoOrFour = (1u << 2) | (1u << 4);

} // namespace

cDateTimeFormat::cDateTimeFormat(std::string_view theMarker, std::string_view theSeparator,
                                 std::string_view thePattern, uint32_t theOptions)
    : myMarker(theMarker), mySeparator(theSeparator), myPattern(thePattern), myOptions(theOptions)
{
}

const cDateTimeFormat& cDateTimeFormat::TimeOfDay()
{
    // 72 is TwelveHour (8) plus SeparateHalfDay (64). Without LeadingZeros the hour stays short,
    // so 15:05 comes out as "3:05 pm".
    static const cDateTimeFormat theRecord("*", " ", "%%HR:%%MI%%HD", 72);
    return theRecord;
}

const cDateTimeFormat& cDateTimeFormat::Date()
{
    // 256 is FullNames, so the month is written out in full.
    static const cDateTimeFormat theRecord("*", " ", "%%D# %%MN %%Y#", 256);
    return theRecord;
}

// Month and day without leading zeros and the year in four digits: "8/5/1994". The date fields
// read this back, and the two-digit form they also accept would make the century a guess.
const cDateTimeFormat& cDateTimeFormat::DateTemplate()
{
    static const cDateTimeFormat theRecord("*", " ", "%%M#/%%D#/%%Y#", 0);
    return theRecord;
}

std::string cDateTimeFormat::Format(const Parts& theParts) const
{
    std::string out;
    size_t at = 0;
    while (at < myPattern.size()) {
        size_t code = myPattern.find("%%", at);
        // A "%%" with fewer than two characters after it is no code; it is copied as it stands
        // with the rest of the pattern.
        if (code == std::string::npos || code + 4 > myPattern.size()) {
            out.append(myPattern, at);
            break;
        }
        out.append(myPattern, at, code - at);
        AppendCode(out, std::string_view(myPattern).substr(code + 2, 2), theParts);
        at = code + 4;
    }
    return out;
}

void cDateTimeFormat::AppendCode(std::string& theOut, std::string_view theCode, const Parts& theParts) const
{
    bool zeros = myOptions & LeadingZeros;
    bool twelve = myOptions & TwelveHour;
    if (theCode == "HR") {
        // Midnight and noon both show as 12: hours 0 and 12 leave remainder 0, while 15 gives 3.
        uint32_t hour = twelve ? (theParts.hour % 12 == 0 ? 12 : theParts.hour % 12) : theParts.hour;
        AppendNumber(theOut, hour, zeros);
    } else if (theCode == "MI") {
        AppendNumber(theOut, theParts.minute, true);
    } else if (theCode == "SE") {
        AppendNumber(theOut, theParts.second, true);
    } else if (theCode == "HD") {
        // A 24-hour record writes neither marker nor separator, so one pattern serves both styles.
        if (!twelve)
            return;
        if (myOptions & SeparateHalfDay)
            theOut += mySeparator;
        theOut += theParts.hour < 12 ? "am" : "pm";
    } else if (theCode == "D#") {
        AppendNumber(theOut, theParts.day, zeros);
    } else if (theCode == "M#") {
        AppendNumber(theOut, theParts.month, zeros);
    } else if (theCode == "MN") {
        theOut += MonthName(theParts.month, myOptions & FullNames);
    } else if (theCode == "DN") {
        theOut += DayName(theParts.weekday, myOptions & FullNames);
    } else if (theCode == "Y#") {
        if (myOptions & TwoDigitYear)
            AppendNumber(theOut, theParts.year % 100, true);
        else
            AppendNumber(theOut, theParts.year, false);
    } else {
        theOut += myMarker;
    }
}

cDateTimeFormat::Parts cDateTimeFormat::ToLocal(uint32_t theTime)
{
    // localtime_r, unlike localtime, need not read the time zone setting itself, so it is loaded
    // here first.
    tzset();
    std::time_t time = static_cast<std::time_t>(theTime);
    std::tm local{};
    localtime_r(&time, &local);
    Parts parts;
    parts.year = static_cast<uint16_t>(local.tm_year + 1900);
    parts.month = static_cast<uint16_t>(local.tm_mon + 1);
    parts.day = static_cast<uint16_t>(local.tm_mday);
    parts.hour = static_cast<uint16_t>(local.tm_hour);
    parts.minute = static_cast<uint16_t>(local.tm_min);
    parts.second = static_cast<uint16_t>(std::min(local.tm_sec, 59));
    parts.weekday = static_cast<uint16_t>(local.tm_wday);
    return parts;
}

std::optional<uint32_t> cDateTimeFormat::FromLocal(const Parts& theParts)
{
    // Checked beforehand because mktime would accept 30 February and quietly move it into March.
    // The month test comes first, since DaysInMonth relies on it.
    if (theParts.month < 1 || theParts.month > 12 || theParts.day < 1 ||
        theParts.day > DaysInMonth(theParts.year, theParts.month) || theParts.hour > 23 ||
        theParts.minute > 59 || theParts.second > 59)
        return std::nullopt;
    std::tm local{};
    local.tm_year = theParts.year - 1900;
    local.tm_mon = theParts.month - 1;
    local.tm_mday = theParts.day;
    local.tm_hour = theParts.hour;
    local.tm_min = theParts.minute;
    local.tm_sec = theParts.second;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    std::time_t time = std::mktime(&local);
    if (time < 0 || time > static_cast<std::time_t>(UINT32_MAX))   // -1 is also mktime's failure
        return std::nullopt;
    return static_cast<uint32_t>(time);
}

std::optional<cDateTimeFormat::Parts> cDateTimeFormat::ParseDate(std::string_view theText)
{
    cCursor in(theText);
    Parts parts;
    size_t yearDigits = 0;
    in.SkipBlanks();
    // The month comes first, and no blanks are allowed around the slashes.
    if (!in.TakeDigits(kOneOrTwo, parts.month) || !in.Take('/') || !in.TakeDigits(kOneOrTwo, parts.day) ||
        !in.Take('/') || !in.TakeDigits(kTwoOrFour, parts.year, &yearDigits))
        return std::nullopt;
    in.SkipBlanks();
    if (!in.AtEnd())
        return std::nullopt;
    // 94 becomes 1994 and 69 becomes 2069. A year typed in four digits is kept even when it is
    // small, which is why the digit count decides and not the value.
    if (yearDigits == 2)
        parts.year = static_cast<uint16_t>(parts.year + (parts.year >= 70 ? 1900 : 2000));
    if (parts.month < 1 || parts.month > 12 || parts.day < 1 || parts.day > DaysInMonth(parts.year, parts.month))
        return std::nullopt;
    // Worked out here rather than through mktime, so dates outside the 32-bit time range get a
    // weekday too.
    parts.weekday = WeekdayOf(parts.year, parts.month, parts.day);
    return parts;
}

std::optional<cDateTimeFormat::Parts> cDateTimeFormat::ParseTime(std::string_view theText)
{
    cCursor in(theText);
    Parts parts;
    in.SkipBlanks();
    if (!in.TakeDigits(kOneOrTwo, parts.hour))
        return std::nullopt;
    if (in.Take(':')) {
        if (!in.TakeDigits(kTwo, parts.minute))
            return std::nullopt;
        // Seconds are optional, but a second colon without two digits after it spoils the whole
        // text.
        if (in.Take(':') && !in.TakeDigits(kTwo, parts.second))
            return std::nullopt;
    }
    in.SkipBlanks();
    bool morning = in.TakeLetter('A');
    bool evening = !morning && in.TakeLetter('P');
    // The result is ignored on purpose: "3p" is as good as "3pm". Anything else left over fails
    // the AtEnd test.
    if (morning || evening)
        in.TakeLetter('M');
    in.SkipBlanks();
    if (!in.AtEnd() || parts.minute > 59 || parts.second > 59)
        return std::nullopt;
    if (morning || evening) {
        if (parts.hour < 1 || parts.hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 before the half day is added: "12am" gives 0, "12pm" gives
        // 12 and "3pm" gives 15.
        parts.hour = static_cast<uint16_t>(parts.hour % 12 + (evening ? 12 : 0));
    } else if (parts.hour > 23) {
        return std::nullopt;
    }
    return parts;
}

std::string cDateTimeFormat::FormatCTime(uint32_t theTime)
{
    Parts parts = ToLocal(theTime);
    std::string out;
    out.append(DayName(parts.weekday, false)).append(" ").append(MonthName(parts.month, false)).append(" ");
    // The extra blank keeps the columns fixed. A 32-bit time always has a four-digit year, so the
    // text is 24 characters long, and unlike ctime's it has no newline.
    if (parts.day < 10)
        out += ' ';
    AppendNumber(out, parts.day, false);
    out += ' ';
    AppendNumber(out, parts.hour, true);
    out += ':';
    AppendNumber(out, parts.minute, true);
    out += ':';
    AppendNumber(out, parts.second, true);
    out += ' ';
    AppendNumber(out, parts.year, false);
    return out;
}

std::string_view cDateTimeFormat::MonthName(uint16_t theMonth, bool isFull)
{
    // A number out of range gives an empty view, so Format writes nothing for it. The other views
    // point into constant text and stay valid.
    if (theMonth < 1 || theMonth > 12)
        return {};
    return isFull ? kMonths[theMonth - 1] : kMonths[theMonth - 1].substr(0, 3);
}

std::string_view cDateTimeFormat::DayName(uint16_t theWeekday, bool isFull)
{
    if (theWeekday > 6)
        return {};
    return isFull ? kDays[theWeekday] : kDays[theWeekday].substr(0, 3);
}
