/*
 * Checks when timers fire and when they stop, for timer objects and for the numbered timers of a
 * window. Ticks come from the event loop, so the tests run the driver until a count is reached. To
 * show that nothing more fires, they note the count, run on for a bounded while and compare.
 * Harder cases are a timer deleted inside its own Fire, one that runs a modal box there, and one
 * whose Fire throws.
 */
#include "platform/ui/timer.h"

#include "platform/ui/dialog_box.h"
#include "platform/ui/view.h"
#include "tests/fixtures/ui/ui_test.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

class TimerTest : public cUiTest {};

class cCountingTimer : public cTimer {
public:
    cCountingTimer(cView* theOwner, uint32_t theIntervalMs, int& theCount) : cTimer(theOwner, theIntervalMs), myCount(theCount) {}
    void Tick() override { ++myCount; }
    // A reference to the test's own counter, which can still be read after the timer is deleted.
    int& myCount;
};

TEST_F(TimerTest, FiresAgainAfterEachIntervalAndNeverAfterItIsDeleted)
{
    int theTicks = 0;
    auto theTimer = std::make_unique<cCountingTimer>(nullptr, 5, theTicks);
    ASSERT_TRUE(Driver().RunUntil([&] { return theTicks >= 3; }));
    theTimer.reset();
    int theTicksAtDelete = theTicks;
    // Long enough for several more intervals.
    int theSteps = 0;
    // The predicate counts its own calls and ends the run at the 21st, or the deadline does.
    // Either end will do, so the result is ignored.
    Driver().RunUntil([&] { return ++theSteps > 20; }, std::chrono::milliseconds(100));
    EXPECT_EQ(theTicks, theTicksAtDelete);
}

TEST_F(TimerTest, DefaultFireCallsTickAndAnswersOne)
{
    int theTicks = 0;
    cCountingTimer theTimer(nullptr, 1000, theTicks);
    // Fire is called directly and the loop is not run, so the 1000 ms interval cannot add a tick
    // of its own.
    EXPECT_EQ(theTimer.Fire(), 1);
    EXPECT_EQ(theTicks, 1);
}

TEST_F(TimerTest, TimerMayDeleteItselfInsideFire)
{
    struct cOneShot : cTimer {
        explicit cOneShot(int& theFired) : cTimer(nullptr, 1), myFired(theFired) {}
        int Fire() override
        {
            ++myFired;
            // No member may be touched after this, which is why the return value is a constant. It
            // also means the timer has to be made with new.
            delete this;
            return 1;
        }
        int& myFired;
    };
    int theFired = 0;
    new cOneShot(theFired);
    ASSERT_TRUE(Driver().RunUntil([&] { return theFired == 1; }));
    int theSteps = 0;
    Driver().RunUntil([&] { return ++theSteps > 10; }, std::chrono::milliseconds(50));
    EXPECT_EQ(theFired, 1);
}

TEST_F(TimerTest, KeepsFiringWhileAModalRunThatItStartedWaits)
{
    // The shape of a timed notice: the first tick shows a box, the later ticks count down and
    // answer it.
    struct cTimedBox : cTimer {
        cTimedBox() : cTimer(nullptr, 2) {}
        int Fire() override
        {
            ++myTicks;
            if (myBox) {
                if (--myCountDown == 0)
                    myBox->EndDialog(3);
                return 1;
            }
            cDialogBox theBox(nullptr, "Idle", cRect(cView::kDefaultPosition, cView::kDefaultPosition, cView::kDefaultPosition + 100, cView::kDefaultPosition + 50));
            // Must be set before RunModal: the nested ticks tell by it that the box is open, and
            // would otherwise open another.
            myBox = &theBox;
            myAnswer = theBox.RunModal();
            myBox = nullptr;
            return 1;
        }
        cDialogBox* myBox = nullptr;
        int myCountDown = 3;
        int myTicks = 0;
        int myAnswer = 0;
    };
    Driver().AnswerNextDialog([](cDialogBox&) {});   // the user does nothing
    cTimedBox theTimer;
    ASSERT_TRUE(Driver().RunUntil([&] { return theTimer.myAnswer != 0; }));
    EXPECT_EQ(theTimer.myAnswer, 3);
    EXPECT_GE(theTimer.myTicks, 4);
}

TEST_F(TimerTest, ExceptionEscapingFireReachesTheRunLoop)
{
    struct cThrowing : cTimer {
        cThrowing() : cTimer(nullptr, 1) {}
        int Fire() override { throw std::runtime_error("tick failed"); }
    };
    cThrowing theTimer;
    // The first tick ends the run; the deadline only bounds a run in which it never comes.
    EXPECT_THROW(Driver().RunUntil([] { return false; }), std::runtime_error);
}

TEST_F(TimerTest, TimerOfAWindowDiesWithTheWindow)
{
    int theTicks = 0;
    auto theOwner = std::make_unique<cView>(nullptr, cRect(0, 0, 10, 10));
    // Declared after the owner but outlives it, since the owner is reset by hand; the timer must
    // then have let go of its pointer.
    cCountingTimer theTimer(theOwner.get(), 1, theTicks);
    ASSERT_TRUE(Driver().RunUntil([&] { return theTicks >= 1; }));
    theOwner.reset();
    EXPECT_EQ(theTimer.GetOwner(), nullptr);
    int theTicksAtClose = theTicks;
    int theSteps = 0;
    Driver().RunUntil([&] { return ++theSteps > 10; }, std::chrono::milliseconds(50));
    EXPECT_EQ(theTicks, theTicksAtClose);
}

class cTimedView : public cView {
public:
    cTimedView() : cView(nullptr, cRect(0, 0, 10, 10)) {}
    std::vector<uint16_t> myTimers;
protected:
    void OnTimer(uint16_t theTimerId) override { myTimers.push_back(theTimerId); }
};

TEST_F(TimerTest, WindowTimersArriveByIdUntilKilled)
{
    cTimedView theView;
    theView.SetTimer(7, 1);
    ASSERT_TRUE(Driver().RunUntil([&] { return theView.myTimers.size() >= 2; }));
    theView.KillTimer(7);
    // Taken after KillTimer, so any later growth would be a tick of a killed timer.
    size_t theCount = theView.myTimers.size();
    int theSteps = 0;
    Driver().RunUntil([&] { return ++theSteps > 10; }, std::chrono::milliseconds(50));
    EXPECT_EQ(theView.myTimers.size(), theCount);
    EXPECT_EQ(theView.myTimers.front(), 7);
}

}   // namespace
