/*
 * Packs calendar fields into the two 16-bit DOS words and turns them back into a system time.
 * FromTime splits a moment into local fields and leaves range checks and packing to FromParts.
 */
#include "platform/core/dos_date_time.h"

#include <algorithm>

namespace {

constexpr int kFirstYear = 1980;
// The year has 7 bits, so 127 is its largest offset.
constexpr int kLastYear = 1980 + 127;

} // namespace

cDosDateTime cDosDateTime::FromParts(int theYear, int theMonth, int theDay, int theHour, int theMinute, int theSecond)
{
    if (theYear < kFirstYear)
        return FromParts(kFirstYear, 1, 1, 0, 0, 0);
    if (theYear > kLastYear)
        return FromParts(kLastYear, 12, 31, 23, 59, 58);
    // Clamping keeps a field from spilling into its neighbour's bits. 2024-03-15 10:30:45 gives
    // date 44<<9 | 3<<5 | 15 = 0x586F and time 10<<11 | 30<<5 | 22 = 0x53D6, which reads back as
    // 10:30:44.
    auto date = static_cast<uint16_t>(((theYear - kFirstYear) << 9) | (std::clamp(theMonth, 1, 12) << 5) |
                                      std::clamp(theDay, 1, 31));
    auto time = static_cast<uint16_t>((std::clamp(theHour, 0, 23) << 11) | (std::clamp(theMinute, 0, 59) << 5) |
                                      (std::clamp(theSecond, 0, 59) / 2));
    return cDosDateTime(date, time);
}

cDosDateTime cDosDateTime::FromTime(std::time_t theTime)
{
    std::tm local {};
    if (!localtime_r(&theTime, &local))
        return FromParts(kFirstYear, 1, 1, 0, 0, 0);
    return FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

cDosDateTime cDosDateTime::FromPacked(uint32_t theDateTime)
{
    return cDosDateTime(static_cast<uint16_t>(theDateTime >> 16), static_cast<uint16_t>(theDateTime & 0xFFFF));
}

std::time_t cDosDateTime::ToTime() const
{
    std::tm local {};
    local.tm_year = GetYear() - 1900;
    local.tm_mon = std::clamp(GetMonth(), 1, 12) - 1;
    local.tm_mday = std::clamp(GetDay(), 1, 31);
    local.tm_hour = std::clamp(GetHour(), 0, 23);
    local.tm_min = std::clamp(GetMinute(), 0, 59);
    local.tm_sec = std::clamp(GetSecond(), 0, 59);
    // A negative value lets mktime work out whether daylight saving time applies.
    local.tm_isdst = -1;
    return std::mktime(&local);
}
