/*
 * Checks the order in which the stream scheduler hands out messages, with no service or socket
 * involved. Tests add streams by channel, number and priority, then drain them into a string such
 * as "1.0 2.0 1.1", which shows both the order and where a drain stopped. Time is passed in as a
 * plain number, so held messages need no real waiting. Streams hold either ready-made bytes or a
 * source that makes its messages when they are taken; a small counting source stands in for the
 * latter.
 */
#include "localservice/stream_scheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>

#include <string>
#include <vector>

namespace {

// Each message carries its index as its single byte, which is what Drain prints after the dot. The
// index is cut to eight bits, so it stays distinct for up to 256 messages.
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
    // Ends at theMax or at the first empty answer. An empty answer means that nothing can be taken
    // at this time; held or unread messages may still be in the scheduler.
    while (theMax-- > 0) {
        auto taken = theScheduler.TakeNext(theNowMs);
        if (!taken)
            break;
        const std::span<const uint8_t> bytes = taken->GetBytes();
        order += (order.empty() ? "" : " ") + std::to_string(taken->myMessage.myNumber) + "."
                 + (bytes.empty() ? std::string("failed") : std::to_string(bytes[0]));
    }
    return order;
}

TEST(StreamScheduler, APriority7RequestOvertakesAPriority0StreamBetweenTwoOfItsMessages)
{
    lsStreamScheduler scheduler;
    scheduler.Add(4101, 10, 0, Messages(10, 4));
    EXPECT_EQ(Drain(scheduler, 0, 2), "10.0 10.1");
    scheduler.Add(4101, 11, 7, Messages(11, 2));
    // The higher number goes first. Stream 11 is added after two messages of stream 10, runs to
    // its end, and stream 10 then resumes at index 2 with nothing lost or repeated.
    EXPECT_EQ(Drain(scheduler), "11.0 11.1 10.2 10.3");
}

TEST(StreamScheduler, StreamsOfEqualPriorityTakeTurnsAndKeepTheirOwnOrder)
{
    lsStreamScheduler scheduler;
    scheduler.Add(4101, 1, 6, Messages(1, 3));
    scheduler.Add(4110, 2, 6, Messages(2, 2));
    scheduler.Add(4101, 3, 5, Messages(3, 1));
    // Streams 1 and 2 alternate at priority 6 until stream 2 runs out after 2.1. Stream 3, at
    // priority 5, waits until both are empty.
    EXPECT_EQ(Drain(scheduler), "1.0 2.0 1.1 2.1 1.2 3.0");
}

TEST(StreamScheduler, CancelStopsOnlyTheListedStreamsOfThatChannel)
{
    lsStreamScheduler scheduler;
    scheduler.Add(4101, 1, 6, Messages(1, 3));
    scheduler.Add(4110, 1, 6, Messages(1, 1));   // the same number on another channel
    scheduler.Add(4101, 2, 6, Messages(2, 2));
    EXPECT_EQ(Drain(scheduler, 0, 1), "1.0");
    // The result counts streams, not messages: stream 1 had two messages left and counts once, and
    // the unknown number 99 is passed over.
    EXPECT_EQ(scheduler.Cancel(4101, {1, 99}), 1u);
    // This 1.0 belongs to channel 4110, whose stream has the same number and must survive the
    // cancel.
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
    // At 100 the priority 7 message is not yet due, so the priority 0 stream goes ahead of it.
    EXPECT_EQ(Drain(scheduler, 100), "2.0");
    ASSERT_TRUE(scheduler.GetNextRelease(100));
    EXPECT_EQ(*scheduler.GetNextRelease(100), 500u);
    // The release time is inclusive: a message held until 500 can be taken at exactly 500.
    EXPECT_EQ(Drain(scheduler, 500), "1.0");
}

// Messages 0, 1, ... made when taken, of which theReady are read at first and each ReadMore
// reads one more; from theFailAt on, none can be made.
class CountingSource : public lsMessageSource {
public:
    // With the defaults of 255, the small counts used here never reach the failure and have
    // everything read from the start.
    CountingSource(uint8_t theCount, uint8_t theFailAt = 255, uint8_t theReady = 255)
        : myCount(theCount), myFailAt(theFailAt), myReady(theReady) {}
    std::span<const uint8_t> Next(uint16_t& theClassID) override
    {
        // A failure jumps to the end, so the empty span is handed out once and IsAtEnd is true
        // afterwards.
        if (myNext == myFailAt) {
            myNext = myCount;
            return {};
        }
        theClassID = 1124;
        myByte = myNext++;
        // The span points at a member, so its byte holds only until the next call and while the
        // source lives.
        return {&myByte, 1};
    }
    // The failure point counts as ready too; otherwise the failure would never be taken and the
    // stream would wait for good.
    bool IsReady() const override { return myNext < myReady || myNext == myFailAt; }
    bool ReadMore() override
    {
        // False means there is nothing left to read, which is how ReadSources can report that no
        // source moved on.
        if (myReady >= myCount)
            return false;
        ++myReady;
        return true;
    }
    void Settle() override
    {
        ++mySettled;
        myReady = myCount;
    }
    bool IsAtEnd() const override { return myNext >= myCount; }
    size_t GetLeft() const override { return size_t(myCount - myNext); }
    size_t GetHeldBytes() const override { return 0; }
    std::string Describe() const override { return "counting"; }

    int mySettled = 0;

private:
    uint8_t myCount;
    uint8_t myFailAt;
    uint8_t myReady;
    uint8_t myNext = 0;
    uint8_t myByte = 0;
};

// A single queue entry stands for the source's whole run, however many messages it makes.
std::vector<lsStreamScheduler::Message> FromSource(uint16_t theNumber, std::shared_ptr<lsMessageSource> theSource)
{
    std::vector<lsStreamScheduler::Message> messages(1);
    messages[0].myNumber = theNumber;
    messages[0].mySource = std::move(theSource);
    return messages;
}

TEST(StreamScheduler, ASourcesMessagesAreTakenOneAtATimeInTheirStreamsTurn)
{
    lsStreamScheduler scheduler;
    auto source = std::make_shared<CountingSource>(4);
    auto messages = FromSource(1, source);
    messages.push_back(Messages(1, 1)[0]);   // a message after the source's run, in the same stream
    messages.back().myBytes = {9};
    scheduler.Add(4101, 1, 6, std::move(messages));
    scheduler.Add(4110, 2, 6, Messages(2, 2));
    // The count includes messages not made yet: 4 from the source, 1 after it and 2 in the other
    // stream. Three are taken next, which leaves 4.
    EXPECT_EQ(scheduler.GetMessageCount(), 7u);
    EXPECT_EQ(Drain(scheduler, 0, 3), "1.0 2.0 1.1");
    EXPECT_EQ(scheduler.GetMessageCount(), 4u);
    scheduler.SettleSources();
    EXPECT_EQ(source->mySettled, 1);
    EXPECT_EQ(Drain(scheduler), "2.1 1.2 1.3 1.9");
    // Once the run has gone, nothing holds the source.
    EXPECT_EQ(source.use_count(), 1);
}

TEST(StreamScheduler, ASourceThatHasNotReadItsNextMessageWaitsWithoutHoldingBackOthers)
{
    lsStreamScheduler scheduler;
    auto source = std::make_shared<CountingSource>(3, 255, 1);
    scheduler.Add(4101, 1, 7, FromSource(1, source));
    scheduler.Add(4110, 2, 0, Messages(2, 2));
    EXPECT_EQ(Drain(scheduler), "1.0 2.0 2.1");
    // One message is read at the start. This call makes a second ready, so the next drain gives
    // 1.1 and stops again; settling then readies the third.
    EXPECT_TRUE(scheduler.ReadSources());
    EXPECT_EQ(Drain(scheduler), "1.1");
    scheduler.SettleSources();
    EXPECT_FALSE(scheduler.ReadSources());
    EXPECT_EQ(Drain(scheduler), "1.2");
    EXPECT_TRUE(scheduler.IsEmpty());
}

TEST(StreamScheduler, ASourceEndsWithItsFailureOrItsStreamsCancel)
{
    {
        lsStreamScheduler scheduler;
        scheduler.Add(4101, 1, 6, FromSource(1, std::make_shared<CountingSource>(4, 2)));
        // The source could count to 4 but fails at index 2, so the failure takes that place and
        // index 3 never comes.
        EXPECT_EQ(Drain(scheduler), "1.0 1.1 1.failed");
    }
    {
        lsStreamScheduler scheduler;
        auto source = std::make_shared<CountingSource>(4);
        scheduler.Add(4101, 1, 6, FromSource(1, source));
        EXPECT_EQ(Drain(scheduler, 0, 1), "1.0");
        EXPECT_EQ(scheduler.Cancel(4101, {1}), 1u);
        EXPECT_TRUE(scheduler.IsEmpty());
        // The cancel must also let go of the source, leaving the test's own pointer as its one
        // owner.
        EXPECT_EQ(source.use_count(), 1);
    }
    {
        // A source with nothing to make is no stream.
        lsStreamScheduler scheduler;
        scheduler.Add(4101, 1, 6, FromSource(1, std::make_shared<CountingSource>(0)));
        EXPECT_TRUE(scheduler.IsEmpty());
    }
}

} // namespace
