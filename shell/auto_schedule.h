#pragma once
// The scheduled update as [AutoSchedule] holds it: whether the daemon connects by itself
// (AutoConnect), at which time of day (TOD, as the time field shows it) and on which days (DOW,
// a set of weekday bits), and when it last did (LastUpdate, date "@" time, written by the daemon
// alone). Read from the profile whenever it is asked; nothing is cached.

#include "platform/frame/time_stamp.h"

#include <cstdint>
#include <string>

class cProfile;

class zAutoSchedule {
public:
    // The weekday bits of DOW.
    enum Day : uint8_t { Saturday = 1, Friday = 2, Thursday = 4, Wednesday = 8, Tuesday = 16, Monday = 32, Sunday = 64 };

    explicit zAutoSchedule(cProfile& theProfile) : myProfile(theProfile) {}

    // The bit of the local weekday of theTime.
    static uint8_t DayBit(const cTimeStamp& theTime);

    // Whether a scheduled run is due at theNow: automatic connection on, theNow's weekday in the
    // set, its time of day at or past TOD, and no run recorded on theNow's date yet.
    bool IsDue(const cTimeStamp& theNow) const;
    // Writes LastUpdate for a run started at theNow.
    void RecordRun(const cTimeStamp& theNow);
    // LastUpdate's form of theTime: short date, "@", time of day.
    static std::string LastUpdateText(const cTimeStamp& theTime);

private:
    cProfile& myProfile;
};
