#include "localservice/stream_scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<lsStreamScheduler::Message> Messages(uint16_t theNumber, int theCount)
{
    std::vector<lsStreamScheduler::Message> messages;
    for (int i = 0; i < theCount; ++i) {
        lsStreamScheduler::Message message;
        message.myNumber = theNumber;
        message.myBytes = {uint8_t(i)};
        messages.push_back(message);
    }
    return messages;
}

// "number.index" of every message taken, in the order taken.
std::string Drain(lsStreamScheduler& theScheduler, uint64_t theNowMs = 0, size_t theMax = 1000)
{
    std::string order;
    while (theMax-- > 0) {
        auto taken = theScheduler.TakeNext(theNowMs);
        if (!taken)
            break;
        order += (order.empty() ? "" : " ") + std::to_string(taken->myMessage.myNumber) + "."
                 + std::to_string(taken->myMessage.myBytes[0]);
    }
    return order;
}

TEST(StreamScheduler, APriority7RequestOvertakesAPriority0StreamBetweenTwoOfItsMessages)
{
    lsStreamScheduler scheduler;
    scheduler.Add(4101, 10, 0, Messages(10, 4));
    EXPECT_EQ(Drain(scheduler, 0, 2), "10.0 10.1");
    scheduler.Add(4101, 11, 7, Messages(11, 2));
    EXPECT_EQ(Drain(scheduler), "11.0 11.1 10.2 10.3");
}

TEST(StreamScheduler, StreamsOfEqualPriorityTakeTurnsAndKeepTheirOwnOrder)
{
    lsStreamScheduler scheduler;
    scheduler.Add(4101, 1, 6, Messages(1, 3));
    scheduler.Add(4110, 2, 6, Messages(2, 2));
    scheduler.Add(4101, 3, 5, Messages(3, 1));
    EXPECT_EQ(Drain(scheduler), "1.0 2.0 1.1 2.1 1.2 3.0");
}

TEST(StreamScheduler, CancelStopsOnlyTheListedStreamsOfThatChannel)
{
    lsStreamScheduler scheduler;
    scheduler.Add(4101, 1, 6, Messages(1, 3));
    scheduler.Add(4110, 1, 6, Messages(1, 1));   // the same number on another channel
    scheduler.Add(4101, 2, 6, Messages(2, 2));
    EXPECT_EQ(Drain(scheduler, 0, 1), "1.0");
    EXPECT_EQ(scheduler.Cancel(4101, {1, 99}), 1u);
    EXPECT_EQ(Drain(scheduler), "1.0 2.0 2.1");
    EXPECT_TRUE(scheduler.IsEmpty());
}

TEST(StreamScheduler, ClosingAChannelDropsItsStreams)
{
    lsStreamScheduler scheduler;
    scheduler.Add(4101, 1, 6, Messages(1, 3));
    scheduler.Add(4110, 2, 6, Messages(2, 1));
    EXPECT_EQ(scheduler.DropChannel(4101), 1u);
    EXPECT_EQ(Drain(scheduler), "2.0");
}

TEST(StreamScheduler, AHeldMessageWaitsWithoutHoldingBackOthers)
{
    lsStreamScheduler scheduler;
    auto held = Messages(1, 1);
    held[0].myNotBeforeMs = 500;
    scheduler.Add(4101, 1, 7, std::move(held));
    scheduler.Add(4110, 2, 0, Messages(2, 1));
    EXPECT_EQ(Drain(scheduler, 100), "2.0");
    ASSERT_TRUE(scheduler.GetNextRelease(100));
    EXPECT_EQ(*scheduler.GetNextRelease(100), 500u);
    EXPECT_EQ(Drain(scheduler, 500), "1.0");
}

} // namespace
