#pragma once
// A calendar date. Its numeric form is the count of days since 1 Jan 1970 (negative before); it
// is built from the parts (month, day, year) with years below 100 read as 1900 + y, as time stamps
// are. The zero date (the default) is 1 Jan 1970. Its texts and parser are core's one date and
// time engine, so dates and time stamps read and print alike.

#include "platform/core/object.h"
#include "platform/core/dyn_string.h"

#include <cstdint>
#include <optional>
#include <string_view>

class cDate : public cObject {
    OV_CLASS(cDate, cObject)

    struct Parts { uint16_t myMonth; uint16_t myDay; uint16_t myYear; };

    cDate() = default;
    explicit cDate(int32_t theDays) : myDays(theDays) {}
    cDate(uint16_t theMonth, uint16_t theDay, uint16_t theYear) { Set(theMonth, theDay, theYear); }
    static cDate Today();

    void Set(uint16_t theMonth, uint16_t theDay, uint16_t theYear);
    int32_t GetValue() const { return myDays; }
    void SetValue(int32_t theDays) { myDays = theDays; }
    Parts GetParts() const;

    // The one-date test: before today (theIncludeToday 0) or not after today (1).
    bool IsPast(uint16_t theIncludeToday) const;

    // Texts: format 0 is the short form "12/09/1992"; any other format the long form "December 9, 1992".
    cDynString GetText(uint16_t theFormat = 0) const;

    // The date parser: month/day/year as typed ("12/24/94", "12/24/1994"); nothing when the text
    // is no date of the calendar.
    static std::optional<cDate> Parse(std::string_view theText);

    bool IsEqual(const cObject& theOther) const override;
    int Compare(const cObject& theOther) const override;
    uint32_t Hash() const override { return static_cast<uint32_t>(myDays); }

    friend bool operator==(const cDate& a, const cDate& b) { return a.myDays == b.myDays; }
    friend auto operator<=>(const cDate& a, const cDate& b) { return a.myDays <=> b.myDays; }

private:
    int32_t myDays = 0;
};
