/*
 * Checks that seeding fixes the random sequence and that the time fields keep their ranges.
 */
#include "platform/core/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Clock, RandFollowsTheCLibrarySequenceAndRepeatsAfterSeeding)
{
    cClock::SeedRand(1);
    std::vector<int16_t> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(cClock::Rand());
    // The values that rand of the Microsoft C library gives after srand(1).
    EXPECT_EQ(first, (std::vector<int16_t>{41, 18467, 6334, 26500, 19169}));

    cClock::SeedRand(12345);
    int16_t a = cClock::Rand();
    cClock::SeedRand(12345);
    EXPECT_EQ(cClock::Rand(), a);
    for (int i = 0; i < 10000; ++i) {
        int16_t value = cClock::Rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, cClock::kRandMax);
    }
}

TEST(Clock, TimeFieldsStayInTheirRanges)
{
    cClock::TimeFields fields = cClock::GetTimeFields();
    EXPECT_LT(fields.myHours, 24);
    EXPECT_LT(fields.myMinutes, 60);
    // Counts within the minute, seconds included, hence 60000 and not 1000.
    EXPECT_LT(fields.myMilliseconds, 60000);
}

}
