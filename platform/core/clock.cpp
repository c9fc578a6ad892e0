/*
 * Reads the system's clocks and runs a small random generator, whose one word of state is shared
 * by Rand and SeedRand.
 */
#include "platform/core/clock.h"

#include <chrono>
#include <ctime>

namespace {
uint32_t theRandState = 1;
}

uint32_t cClock::GetTickCount()
{
    auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; unsigned
    // subtraction of two readings stays right across one wrap.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

cClock::TimeFields cClock::GetTimeFields()
{
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    TimeFields fields;
    fields.myHours = static_cast<uint16_t>(local.tm_hour);
    fields.myMinutes = static_cast<uint16_t>(local.tm_min);
    // tm_sec reaches 60 in a leap second; the field stays within its minute.
    int second = local.tm_sec < 60 ? local.tm_sec : 59;
    // Seconds and milliseconds share the field: 42 s and 137 ms give 42137, and the largest sum,
    // 59999, still fits 16 bits.
    fields.myMilliseconds = static_cast<uint16_t>(second * 1000 + millis);
    return fields;
}

int16_t cClock::Rand()
{
    // The C library's linear congruential generator and its 15-bit answer.
    theRandState = theRandState * 214013u + 2531011u;
    // From state 1 the step gives 2745024, and its bits 16 to 30 make the first answer 41.
    return static_cast<int16_t>((theRandState >> 16) & 0x7FFF);
}

void cClock::SeedRand(uint32_t theSeed)
{
    theRandState = theSeed;
}
