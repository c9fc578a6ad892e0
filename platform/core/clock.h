#pragma once
// The clock: milliseconds for measuring intervals, the current time as three 16-bit fields, and
// the C library's 0..32767 random numbers from a generator that tests can seed.

#include <cstdint>

class cClock {
public:
    // The clock record: local time of day as three 16-bit fields.
    struct TimeFields {
        uint16_t myHours = 0;          // t1: 0..23
        uint16_t myMinutes = 0;        // t2: 0..59
        uint16_t myMilliseconds = 0;   // t3: milliseconds into the minute, 0..59999
    };

    // Milliseconds of a steady clock, wrapping at 32 bits; only differences mean anything.
    static uint32_t GetTickCount();
    static TimeFields GetTimeFields();

    static constexpr int16_t kRandMax = 32767;
    // The C library's sequence: the same seed gives the same numbers; seed 1 before any Seed.
    static int16_t Rand();
    static void SeedRand(uint32_t theSeed);
};
