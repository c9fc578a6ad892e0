#pragma once
// The one date and time engine: format records that turn a time into text, the "m/d/y" date and
// "h:mm" time parsers, and the C run time's fixed 24-character form. Times are 32-bit unsigned
// seconds since 1970-01-01 00:00 UTC and are shown in local time. The framing library's time stamps,
// the diagnostic helpers and the date fields all call this engine.

#include "platform/core/object.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// A format record: a marker text, a separator text, a pattern and a 32-bit option word.
// Pattern codes, each "%%" and two letters:
//   %%HR hour    %%MI minutes (two digits)    %%SE seconds (two digits)    %%HD half-day marker
//   %%D# day of the month    %%M# month number    %%MN month name    %%DN day name    %%Y# year
// Everything else in the pattern is copied; an unknown code writes the marker instead.
class cDateTimeFormat : public cObject {
    OV_CLASS(cDateTimeFormat, cObject)

    enum Option : uint32_t {
        LeadingZeros = 0x0001,      // hour, day and month in two digits
        TwoDigitYear = 0x0002,      // %%Y# as its last two digits
        TwelveHour = 0x0008,        // hours 1-12 and %%HD "am" or "pm"; otherwise 0-23 and no marker
        SeparateHalfDay = 0x0040,   // the separator goes before the half-day marker
        FullNames = 0x0100,         // whole month and day names instead of their first three letters
    };

    // A calendar date and a time of day in local time. Month 1-12, day 1-31, weekday 0 = Sunday.
    struct Parts {
        uint16_t year = 1970;
        uint16_t month = 1;
        uint16_t day = 1;
        uint16_t hour = 0;
        uint16_t minute = 0;
        uint16_t second = 0;
        uint16_t weekday = 4;
        friend bool operator==(const Parts&, const Parts&) = default;
    };

    cDateTimeFormat(std::string_view theMarker, std::string_view theSeparator, std::string_view thePattern,
                    uint32_t theOptions);

    // The records of the session log and the query dates: "3:05 pm", "24 December 1994", "12/24/1994".
    static const cDateTimeFormat& TimeOfDay();      // "*", " ", "%%HR:%%MI%%HD", 72
    static const cDateTimeFormat& Date();           // "*", " ", "%%D# %%MN %%Y#", 256
    static const cDateTimeFormat& DateTemplate();   // "*", " ", "%%M#/%%D#/%%Y#", 0

    std::string Format(uint32_t theTime) const { return Format(ToLocal(theTime)); }
    std::string Format(const Parts& theParts) const;

    const std::string& GetMarker() const { return myMarker; }
    const std::string& GetSeparator() const { return mySeparator; }
    const std::string& GetPattern() const { return myPattern; }
    uint32_t GetOptions() const { return myOptions; }

    // The current time, clamped to 32 bits; inline, since busy loops stamp their activity with it.
    static uint32_t Now()
    {
        const std::time_t now = std::time(nullptr);
        return now < 0 ? 0 : now > std::time_t(UINT32_MAX) ? UINT32_MAX : uint32_t(now);
    }
    static Parts ToLocal(uint32_t theTime);
    // The time of the local date and time; none before 1970 UTC, after 2106 or for a date that
    // does not exist. The weekday is not read.
    static std::optional<uint32_t> FromLocal(const Parts& theParts);

    // "m/d/y", each number of one or two digits and the year of two or four; blanks around are
    // allowed. A two-digit year yy is 19yy from 70 and 20yy below. The date must exist; the
    // answer carries its weekday and a time of 0:00.
    static std::optional<Parts> ParseDate(std::string_view theText);
    // "h", "h:mm" or "h:mm:ss", then optionally "am"/"pm" (or "a"/"p", any case, blanks allowed):
    // hours 1-12 with a marker, 0-23 without. Only the time fields of the answer are set.
    static std::optional<Parts> ParseTime(std::string_view theText);

    // "Wed Jun 30 21:49:08 1993": day and month names, the day right-aligned in two places.
    static std::string FormatCTime(uint32_t theTime);

    static std::string_view MonthName(uint16_t theMonth, bool isFull);     // month 1-12
    static std::string_view DayName(uint16_t theWeekday, bool isFull);     // 0 = Sunday

private:
    void AppendCode(std::string& theOut, std::string_view theCode, const Parts& theParts) const;

    std::string myMarker;
    std::string mySeparator;
    std::string myPattern;
    uint32_t myOptions;
};
