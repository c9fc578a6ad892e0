/*
 * Tests the queue of framing events: posting, dispatching in order, and delivery through an
 * installed poster instead of the queue. The queue and the poster are static, so the fixture
 * clears them to keep tests apart.
 */
#include "platform/frame/frame_event.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

class FrameEventTest : public ::testing::Test {
protected:
    void SetUp() override { cFrameEvent::DiscardPending(); }
    void TearDown() override
    {
        // The installed function may refer to locals of the finished test, so it is removed before
        // anything else can post.
        cFrameEvent::SetPoster({});
        cFrameEvent::DiscardPending();
    }
};

TEST_F(FrameEventTest, WithoutAPosterEventsWaitInPostingOrder)
{
    cFrameEvent(cFrameEvent::AfterStart).Post();
    cFrameEvent(18, 0, 830).Post();
    cFrameEvent(cFrameEvent::Nothing, 3, -4).Post();
    std::vector<uint16_t> numbers;
    std::vector<intptr_t> longs;
    // Only events present at the start are served, hence 3 and not 4. A handler that posts again
    // therefore cannot keep one dispatch running forever.
    EXPECT_EQ(cFrameEvent::DispatchPending([&](const cFrameEvent& e) {
                  numbers.push_back(e.GetNumber());
                  longs.push_back(e.GetLongParam());
                  if (e.GetNumber() == 18)
                      cFrameEvent(1540).Post();   // posted while dispatching: served next time
              }),
              3u);
    EXPECT_EQ(numbers, (std::vector<uint16_t>{1539, 18, 1536}));
    EXPECT_EQ(longs, (std::vector<intptr_t>{0, 830, -4}));
    EXPECT_EQ(cFrameEvent::GetPendingCount(), 1u);
}

TEST_F(FrameEventTest, AnInstalledPosterGetsEveryEvent)
{
    std::vector<uint16_t> posted;
    // With a poster installed the queue is bypassed, so nothing remains pending afterwards.
    cFrameEvent::SetPoster([&](const cFrameEvent& e) { posted.push_back(e.GetWordParam()); });
    cFrameEvent(cFrameEvent::ChoreNotice, 12, 99).Post();
    EXPECT_EQ(posted, (std::vector<uint16_t>{12}));
    EXPECT_EQ(cFrameEvent::GetPendingCount(), 0u);
}

TEST_F(FrameEventTest, AFailingHandlerKeepsTheEventsNotYetDispatched)
{
    for (uint16_t n : {1536, 1537, 1538})
        cFrameEvent(n).Post();
    EXPECT_THROW(cFrameEvent::DispatchPending([](const cFrameEvent& e) {
                     if (e.GetNumber() == 1536)
                         throw std::runtime_error("handler failed");
                 }),
                 std::runtime_error);
    // The event whose handler threw is used up and not offered again; the two behind it keep their
    // order.
    std::vector<uint16_t> rest;
    cFrameEvent::DispatchPending([&](const cFrameEvent& e) { rest.push_back(e.GetNumber()); });
    EXPECT_EQ(rest, (std::vector<uint16_t>{1537, 1538}));
}

TEST_F(FrameEventTest, OnlyAChoreNoticeNamesAnObject)
{
    EXPECT_NE(cFrameEvent(cFrameEvent::ChoreNotice, 1, 2).MakeObject(), nullptr);
    for (uint16_t n : {1536, 1538, 1539, 18})
        EXPECT_EQ(cFrameEvent(n).MakeObject(), nullptr) << n;
    // 0x600 is 1536, the lowest number used here. Number 18 can travel as an event but lies
    // outside the framing range.
    EXPECT_TRUE(cFrameEvent::IsFrameEventNumber(0x600));
    EXPECT_TRUE(cFrameEvent::IsFrameEventNumber(0x700));
    EXPECT_FALSE(cFrameEvent::IsFrameEventNumber(18));
}

} // namespace
