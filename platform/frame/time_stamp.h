#pragma once
// A point in time in whole seconds, the precision of every stored and sent time. Its numeric (stored and wire) form is 32-bit unsigned seconds
// since 1970-01-01 00:00 UTC; its texts show local time. The zero stamp means never.
//
// Set takes the parts (month, day, year, hour, minute): years below 100 are 1900 + y (so 1/1/1 is
// 1 Jan 1901); a moment before 1970 becomes the smallest non-zero stamp, so zero keeps meaning
// never; date parts 0 make a time-only stamp on 1 Jan 1970 local (2 Jan where the zone would put
// that time before 1970). Parts out of range roll over into the next unit, as a calendar does.

#include "platform/core/object.h"
#include "platform/core/dyn_string.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

class cDate;

class cTimeStamp : public cObject {
    OV_CLASS(cTimeStamp, cObject)

    cTimeStamp() = default;   // the zero stamp
    explicit cTimeStamp(uint32_t theSeconds) : mySeconds(theSeconds) {}
    cTimeStamp(uint16_t theMonth, uint16_t theDay, uint16_t theYear, uint16_t theHour, uint16_t theMinute)
    {
        Set(theMonth, theDay, theYear, theHour, theMinute);
    }
    static cTimeStamp Now();

    void Set(uint16_t theMonth, uint16_t theDay, uint16_t theYear, uint16_t theHour, uint16_t theMinute);
    void SetToNow() { *this = Now(); }

    // The numeric form: seconds since 1970-01-01 UTC.
    uint32_t GetValue() const { return mySeconds; }
    void SetValue(uint32_t theSeconds) { mySeconds = theSeconds; }
    bool IsZero() const { return mySeconds == 0; }

    // Seconds arithmetic, saturating at the ends of the 32-bit range (and never reaching zero from a
    // non-zero stamp).
    void AddSeconds(int64_t theSeconds);
    void AddDays(int32_t theDays) { AddSeconds(int64_t(theDays) * 86400); }
    // This stamp minus theOther in seconds.
    int64_t SecondsSince(const cTimeStamp& theOther) const { return int64_t(mySeconds) - int64_t(theOther.mySeconds); }

    // Local calendar parts.
    std::tm GetLocalTime() const;
    cDate GetDate() const;

    // Texts in local time: the date (short "12/09/1992" or long "December 9, 1992"); the time
    // ("00:20", with seconds "00:20:00"; not time-only: the date first); the standard text
    // (format 0: short date and time); the fixed 24-character form "Wed Dec  9 00:20:00 1992".
    cDynString GetDateText(bool theShort) const;
    cDynString GetTimeText(bool theTimeOnly, bool theWithSeconds) const;
    cDynString GetText(uint16_t theFormat = 0) const;
    cDynString GetFixedText() const;

    // The time parser: "h:mm" or "hh:mm" with an optional am/pm marker; nothing when it is none.
    struct TimeOfDay { uint16_t myHour; uint16_t myMinute; };
    static std::optional<TimeOfDay> ParseTime(std::string_view theText);

    bool IsEqual(const cObject& theOther) const override;
    int Compare(const cObject& theOther) const override;   // by time: < 0, 0, > 0
    uint32_t Hash() const override { return mySeconds; }
    // The comparison with a date: the stamp's local date against theDate (0 on the same day).
    int CompareWithDate(const cDate& theDate) const;

    friend bool operator==(const cTimeStamp& a, const cTimeStamp& b) { return a.mySeconds == b.mySeconds; }
    friend auto operator<=>(const cTimeStamp& a, const cTimeStamp& b) { return a.mySeconds <=> b.mySeconds; }

private:
    uint32_t mySeconds = 0;
};
