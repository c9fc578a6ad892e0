/*
 * Drives the chore scheduler with scripted chores and checks the order in which they are stepped,
 * stopped and destroyed. A test hands over chores whose script picks the answer for each step,
 * then runs the scheduler either step by step or through the driver until nothing is due. Each
 * chore writes into a shared journal, and the assertions read that journal rather than the chores,
 * which may be gone by then. Time moves only when a test advances the driver's clock.
 */
#include "platform/frame/chore_scheduler.h"

#include "platform/frame/frame_event.h"
#include "tests/fixtures/frame/chore_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the chores of one test did, in order: "<name>:step", "<name>:stop", "<name>:gone".
struct Journal {
    std::vector<std::string> myLines;
    int Count(const std::string& theLine) const { return int(std::count(myLines.begin(), myLines.end(), theLine)); }
};

// A chore whose steps are given by a function of the step number (from 1).
class ScriptedChore : public cChore {
public:
    using Script = std::function<void(int theStep, uint32_t theWake, StepAnswer& theAnswer)>;
    ScriptedChore(Journal& theJournal, std::string theName, uint16_t thePriority, Script theScript)
        : myJournal(theJournal), myName(std::move(theName)), myScript(std::move(theScript))
    {
        myPriority = thePriority;
    }
    ~ScriptedChore() override { myJournal.myLines.push_back(myName + ":gone"); }
    void DoStep(uint32_t theWake, StepAnswer& theAnswer) override
    {
        // Written before the script runs, so a step that throws still leaves its line.
        myJournal.myLines.push_back(myName + ":step");
        myScript(++mySteps, theWake, theAnswer);
    }
    void Stop() override { myJournal.myLines.push_back(myName + ":stop"); }
    int GetSteps() const { return mySteps; }

private:
    Journal& myJournal;
    std::string myName;
    Script myScript;
    int mySteps = 0;
};

// Answers theAnswer (with theDelay) at step theLast and 2 before it.
ScriptedChore::Script EndAt(int theLast, uint16_t theAnswer = cChore::Finished, uint16_t theDelay = 0)
{
    // Captures by value, because the returned function outlives this call's parameters. Steps
    // before theLast write nothing and so keep the default answer; later steps repeat theAnswer,
    // so a waiting chore waits again each time it is stepped.
    return [=](int theStep, uint32_t, cChore::StepAnswer& theOut) {
        if (theStep >= theLast) {
            theOut.myAnswer = theAnswer;
            theOut.myDelay = theDelay;
        }
    };
}

class ChoreSchedulerTest : public ::testing::Test {
protected:
    cChoreScheduler& Scheduler() { return GetChoreScheduler(); }
    ScriptedChore* Add(std::string theName, uint16_t thePriority, ScriptedChore::Script theScript)
    {
        auto chore = std::make_unique<ScriptedChore>(myJournal, std::move(theName), thePriority, std::move(theScript));
        // Taken before ownership moves to the scheduler. Once the chore has ended the pointer
        // dangles, and the tests then use it only as an identity for Contains().
        ScriptedChore* raw = chore.get();
        Scheduler().Schedule(std::move(chore));
        return raw;
    }

    Journal myJournal;   // outlives the driver, which destroys the chores that write into it
    cChoreDriver myDriver;
};

TEST_F(ChoreSchedulerTest, EndingAnswersStopAndDestroyTheChoreOnce)
{
    struct Case { const char* name; uint16_t answer; };
    // The value 9 stands for no known answer; it must end the chore too, rather than leave it
    // scheduled with no defined state.
    const Case cases[] = {{"finished", cChore::Finished}, {"answer 3", cChore::Ended}, {"unknown answer 9", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal belongs to the fixture, so lines of the previous case would otherwise count
        // here.
        myJournal.myLines.clear();
        Add("a", 0, EndAt(1, c.answer));
        EXPECT_EQ(Scheduler().RunStep(), cChoreScheduler::Step::Ran);
        EXPECT_EQ(myJournal.myLines, (std::vector<std::string>{"a:step", "a:stop", "a:gone"}));
        EXPECT_EQ(Scheduler().GetChoreCount(), 0u);
        EXPECT_EQ(Scheduler().RunStep(), cChoreScheduler::Step::Idle);
    }
}

TEST_F(ChoreSchedulerTest, AStepThatWritesNoAnswerIsCalledAgain)
{
    ScriptedChore* chore = Add("a", 0, [](int theStep, uint32_t, cChore::StepAnswer& theAnswer) {
        if (theStep == 4)
            theAnswer.myAnswer = cChore::Finished;
    });
    // RunUntilIdle returns the number of steps run: three without an answer and the fourth that
    // finishes.
    EXPECT_EQ(myDriver.RunUntilIdle(), 4);
    EXPECT_EQ(myJournal.Count("a:step"), 4);
    EXPECT_FALSE(Scheduler().Contains(chore));
}

TEST_F(ChoreSchedulerTest, AWaitingChoreIsDueAfterItsDelayInTensOfMilliseconds)
{
    // A delay of 25 means 250 ms. After 249 ms the chore must still be waiting, and one more
    // millisecond makes it due.
    Add("a", 0, EndAt(1, cChore::Wait, 25));
    ASSERT_EQ(Scheduler().RunStep(), cChoreScheduler::Step::Ran);
    EXPECT_EQ(Scheduler().GetMsUntilDue(), 250u);
    EXPECT_EQ(Scheduler().RunStep(), cChoreScheduler::Step::Waiting);
    myDriver.Advance(249);
    EXPECT_FALSE(Scheduler().HasDueChore());
    myDriver.Advance(1);
    EXPECT_TRUE(Scheduler().HasDueChore());
    EXPECT_EQ(Scheduler().RunStep(), cChoreScheduler::Step::Ran);
    EXPECT_EQ(myJournal.Count("a:step"), 2);
}

TEST_F(ChoreSchedulerTest, ChoresRunInPriorityOrderWithTheKindsAmongTheNumbers)
{
    // Handed over out of order; each runs once.
    const std::pair<const char*, uint16_t> chores[] = {
        {"p9", 9}, {"p4", 4}, {"default", cChore::DefaultPriority}, {"high", cChore::HighPriority},
        {"low", cChore::LowPriority}, {"p8", 8}, {"p5", 5}, {"p7", 7}, {"p6", 6}};
    for (auto [name, priority] : chores)
        Add(name, priority, EndAt(1));
    myDriver.RunUntilIdle();
    // Keeps only the ":step" lines and cuts those five characters off, leaving the names in
    // running order.
    std::vector<std::string> steps;
    for (const std::string& line : myJournal.myLines)
        if (line.ends_with(":step"))
            steps.push_back(line.substr(0, line.size() - 5));
    // The named kinds sort among the plain numbers: high comes ahead of 4, default between 6 and
    // 7, and low after 9.
    EXPECT_EQ(steps, (std::vector<std::string>{"high", "p4", "p5", "p6", "default", "p7", "p8", "p9", "low"}));
}

TEST_F(ChoreSchedulerTest, AChoreThatAlwaysAsksAgainDoesNotStarveALowerPriority)
{
    // Write-through at 4 answering 2 forever must not hold off an expansion at 9.
    Add("busy", 4, [](int, uint32_t, cChore::StepAnswer&) {});
    ScriptedChore* slow = Add("slow", 9, EndAt(3));
    // The count is fixed because "busy" never finishes, so the scheduler would never become idle.
    // Six steps have to be shared three and three; under strict priority "slow" would get none.
    for (int i = 0; i < 6; ++i)
        Scheduler().RunStep();
    EXPECT_FALSE(Scheduler().Contains(slow));
    EXPECT_EQ(myJournal.Count("slow:step"), 3);
    EXPECT_EQ(myJournal.Count("busy:step"), 3);
}

TEST_F(ChoreSchedulerTest, ASleepingChoreWakesWithTheArgumentOfTheNotice)
{
    const uint16_t id = Scheduler().NewWakeUpId();
    uint32_t woken = 0;
    // The script records the wake argument of every step, so after the second step it holds the
    // one the notice carried.
    ScriptedChore* sleeper = Add("sleeper", 0, [&](int theStep, uint32_t theWake, cChore::StepAnswer& theAnswer) {
        theAnswer.myAnswer = theStep == 1 ? cChore::Sleep : cChore::Finished;
        woken = theWake;
    });
    // RegisterWakeUp is given only the chore, so the id is set on it first.
    sleeper->SetWakeUpId(id);
    Scheduler().RegisterWakeUp(*sleeper);

    EXPECT_EQ(myDriver.RunUntilIdle(), 1);
    EXPECT_EQ(Scheduler().RunStep(), cChoreScheduler::Step::Idle);   // a sleeper is nothing due
    EXPECT_TRUE(Scheduler().Contains(sleeper));

    // The notice travels as framing event 1537 and wakes the sleeper at its handling.
    ScriptedChore* sender = Add("sender", 0, EndAt(1));
    sender->GetNotice().myCode = cChore::kWakeUpNotice;
    sender->GetNotice().myTarget = id;
    // Sending only queues an event; the sleeper is not touched until the driver dispatches it.
    // That is why one event is pending here and the argument is checked after the next run.
    sender->SendNotice(712345678);
    ASSERT_EQ(cFrameEvent::GetPendingCount(), 1u);
    myDriver.RunUntilIdle();
    EXPECT_EQ(woken, 712345678u);
    EXPECT_FALSE(Scheduler().Contains(sleeper));
}

TEST_F(ChoreSchedulerTest, AWakeUpDuringTheStepThatSleepsIsNotLost)
{
    // Declared ahead of the script, which captures it by reference. Add() returns before any step
    // runs, so the pointer is set by the time the script uses it.
    ScriptedChore* chore = nullptr;
    chore = Add("a", 0, [&](int theStep, uint32_t, cChore::StepAnswer& theAnswer) {
        if (theStep == 1) {
            // The wake-up arrives while the chore is still running and has not yet answered Sleep.
            // The scheduler has to remember it; otherwise the chore would sleep with nobody left
            // to wake it, and the count would be 1 instead of 2.
            Scheduler().WakeUp(chore->GetWakeUpId(), 5);
            theAnswer.myAnswer = cChore::Sleep;
        } else {
            theAnswer.myAnswer = cChore::Finished;
        }
    });
    chore->SetWakeUpId(Scheduler().NewWakeUpId());
    Scheduler().RegisterWakeUp(*chore);
    EXPECT_EQ(myDriver.RunUntilIdle(), 2);
}

TEST_F(ChoreSchedulerTest, AWakeUpForAnUnknownIdChangesNothing)
{
    EXPECT_FALSE(Scheduler().WakeUp(0, 1));
    EXPECT_FALSE(Scheduler().WakeUp(4711, 1));
    // Registered only: a chore with a wake-up id that did not register is not woken.
    ScriptedChore* chore = Add("a", 0, EndAt(1, cChore::Sleep));
    // Having an id is not enough: without RegisterWakeUp the chore stays asleep and WakeUp reports
    // false.
    chore->SetWakeUpId(77);
    myDriver.RunUntilIdle();
    EXPECT_FALSE(Scheduler().WakeUp(77, 1));
}

TEST_F(ChoreSchedulerTest, FreshWakeUpIdsAreNeverZeroNorHeldByALivingChore)
{
    ScriptedChore* holder = Add("holder", 0, EndAt(1, cChore::Sleep));
    const uint16_t first = Scheduler().NewWakeUpId();
    // Takes the id that would come next if ids simply count up, so the scheduler has to skip it.
    holder->SetWakeUpId(uint16_t(first + 1));
    EXPECT_NE(Scheduler().NewWakeUpId(), first + 1);
    // 70000 is more than the 65536 values of a 16-bit id, so a counter must wrap during the loop,
    // and zero has to be skipped when it does.
    for (int i = 0; i < 70000; ++i)
        EXPECT_NE(Scheduler().NewWakeUpId(), 0) << i;
}

TEST_F(ChoreSchedulerTest, AFailingStepEndsItsChoreAndPassesTheFailureOn)
{
    Add("bad", 4, [](int, uint32_t, cChore::StepAnswer&) { throw std::runtime_error("step failed"); });
    ScriptedChore* good = Add("good", 5, EndAt(2));
    // The exception leaves RunStep only after the chore has been stopped and destroyed, so the
    // caller finds the scheduler usable and "good" still gets both of its steps.
    EXPECT_THROW(Scheduler().RunStep(), std::runtime_error);
    EXPECT_EQ(myJournal.myLines, (std::vector<std::string>{"bad:step", "bad:stop", "bad:gone"}));
    myDriver.RunUntilIdle();
    EXPECT_FALSE(Scheduler().Contains(good));
    EXPECT_EQ(myJournal.Count("good:step"), 2);
}

TEST_F(ChoreSchedulerTest, ANestedLoopInsideAStepDoesNotRunThatChoreAgain)
{
    // The inner loop ends when RunStep no longer reports Ran. It counts the three steps of
    // "other"; if the running chore were eligible as well, its step would be entered a second time
    // from within itself.
    int nestedRuns = 0;
    Add("modal", 4, [&](int theStep, uint32_t, cChore::StepAnswer& theAnswer) {
        if (theStep == 1) {
            // A modal box inside the step pumps the scheduler.
            while (Scheduler().RunStep() == cChoreScheduler::Step::Ran)
                ++nestedRuns;
        }
        theAnswer.myAnswer = cChore::Finished;
    });
    Add("other", 5, EndAt(3));
    myDriver.RunUntilIdle();
    EXPECT_EQ(myJournal.Count("modal:step"), 1);
    EXPECT_EQ(myJournal.Count("other:step"), 3);
    EXPECT_EQ(nestedRuns, 3);
}

TEST_F(ChoreSchedulerTest, AChoreHandedOverDuringAStepRuns)
{
    // The list of chores grows while one of them is being stepped, so the scheduler must tolerate
    // Schedule() from inside DoStep.
    Add("parent", 0, [&](int, uint32_t, cChore::StepAnswer& theAnswer) {
        Add("child", 0, EndAt(1));
        theAnswer.myAnswer = cChore::Finished;
    });
    myDriver.RunUntilIdle();
    EXPECT_EQ(myJournal.Count("child:step"), 1);
    EXPECT_EQ(Scheduler().GetChoreCount(), 0u);
}

TEST_F(ChoreSchedulerTest, StopAllStopsEveryChoreAndThoseTheirEndsHandOver)
{
    // Hands over a new chore from its destructor, which is in the middle of StopAll. One pass over
    // the chores present at the start would miss "late".
    class HandsOverAtEnd : public ScriptedChore {
    public:
        using ScriptedChore::ScriptedChore;
        std::function<void()> myAtEnd;
        ~HandsOverAtEnd() override { myAtEnd(); }
    };
    auto first = std::make_unique<HandsOverAtEnd>(myJournal, "first", 0, EndAt(100));
    first->myAtEnd = [&] { Add("late", 0, EndAt(100)); };
    Scheduler().Schedule(std::move(first));
    Add("sleeper", 0, EndAt(1, cChore::Sleep));
    Add("waiter", 0, EndAt(1, cChore::Wait, 1000));
    // Three steps for three chores of equal priority, so that StopAll meets a sleeping and a
    // waiting chore as well as one that is ready.
    myDriver.Step();
    myDriver.Step();
    myDriver.Step();

    Scheduler().StopAll();
    EXPECT_EQ(Scheduler().GetChoreCount(), 0u);
    for (const char* name : {"first", "sleeper", "waiter", "late"}) {
        EXPECT_EQ(myJournal.Count(std::string(name) + ":stop"), 1) << name;
        EXPECT_EQ(myJournal.Count(std::string(name) + ":gone"), 1) << name;
    }
}

TEST_F(ChoreSchedulerTest, StopAllInsideAStepEndsThatChoreWhenItsStepReturns)
{
    // The running chore cannot be destroyed while its own code is still executing. The other chore
    // goes at once, while this one is stopped and destroyed after its step returns, even though it
    // wrote no ending answer.
    Add("quitter", 4, [&](int, uint32_t, cChore::StepAnswer&) {
        Scheduler().StopAll();
        myJournal.myLines.push_back("step returns");
    });
    Add("other", 5, EndAt(100));
    Scheduler().RunStep();
    EXPECT_EQ(myJournal.myLines,
              (std::vector<std::string>{"quitter:step", "other:stop", "other:gone", "step returns", "quitter:stop",
                                        "quitter:gone"}));
    EXPECT_EQ(Scheduler().GetChoreCount(), 0u);
}

} // namespace
