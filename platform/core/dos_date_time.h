#pragma once
// A date and time in the packed form of the DOS directory entry, in local time:
// date = day (bits 0-4) | month (bits 5-8) | (year - 1980) (bits 9-15);
// time = seconds / 2 (bits 0-4) | minutes (bits 5-10) | hours (bits 11-15).

#include <cstdint>
#include <ctime>

class cDosDateTime {
public:
    cDosDateTime() = default;
    cDosDateTime(uint16_t theDate, uint16_t theTime) : myDate(theDate), myTime(theTime) {}
    // Years outside 1980-2107 are clamped to the range; seconds are rounded down to even.
    static cDosDateTime FromParts(int theYear, int theMonth, int theDay, int theHour, int theMinute, int theSecond);
    // The local time of a moment; moments outside the DOS range take its first or last second.
    static cDosDateTime FromTime(std::time_t theTime);
    // The date in the high 16 bits, the time in the low 16 bits.
    static cDosDateTime FromPacked(uint32_t theDateTime);

    uint16_t GetDate() const { return myDate; }
    uint16_t GetTime() const { return myTime; }
    uint32_t GetPacked() const { return (uint32_t(myDate) << 16) | myTime; }

    int GetYear() const { return 1980 + (myDate >> 9); }
    int GetMonth() const { return (myDate >> 5) & 0x0F; }
    int GetDay() const { return myDate & 0x1F; }
    int GetHour() const { return myTime >> 11; }
    int GetMinute() const { return (myTime >> 5) & 0x3F; }
    int GetSecond() const { return (myTime & 0x1F) * 2; }

    // The moment in local time. Fields out of their range (month 0, day 0, hour 31, ...) are
    // brought into it first, so a damaged value still gives a moment inside its year.
    std::time_t ToTime() const;

    friend bool operator==(const cDosDateTime&, const cDosDateTime&) = default;

private:
    uint16_t myDate = 0;
    uint16_t myTime = 0;
};
