/*
 * Starts a run of test chores and logs a check of the date and time types. The command handler
 * refuses a new run while a chore is alive; otherwise it builds three chores, runs the date check
 * and then hands the chores to the scheduler. Each chore opens its counter window when built and
 * deletes it when destroyed. In between, DoStep counts the steps and RunAssignment chooses the
 * answer. Assignment 2 sleeps after starting an assignment 3 chore, whose notice wakes it. The
 * clock and the live count are shared by the chores.
 */
#include "testharness/chore_test.h"

#include "platform/core/date_time_format.h"
#include "platform/frame/chore_scheduler.h"
#include "platform/frame/date.h"
#include "platform/frame/frame_log.h"
#include "platform/frame/time_stamp.h"
#include "platform/ui/application.h"
#include "testharness/test_report.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// While this is empty, Now() reads the platform's time instead.
zTestChore::Clock theClock;
uint32_t theLiveCount = 0;

// These limits are compared with a strict "greater than", so with whole seconds a limit of 180 is
// first passed at 181.
constexpr int32_t kAssignment1Seconds = 180;
constexpr int32_t kAssignment3NoticeSeconds = 90;
constexpr int32_t kAssignment3Seconds = 210;
constexpr int32_t kAssignment1LogSeconds = 15;
constexpr int32_t kAssignment3LogSeconds = 30;

// Signed 32-bit seconds from theEarlier to theLater.
int32_t Since(uint32_t theLater, uint32_t theEarlier)
{
    // The unsigned subtraction wraps, so a span across the counter's overflow still comes out
    // right: 5 less 0xFFFFFFFB gives 10. A clock set back gives a negative span, such as -2, which
    // passes none of the limits.
    return static_cast<int32_t>(theLater - theEarlier);
}

std::string Hex(uint32_t theValue)
{
    // A 32-bit value needs at most eight hex digits and the terminator, so twelve characters are
    // enough.
    char theText[12];
    std::snprintf(theText, sizeof theText, "%lx", static_cast<unsigned long>(theValue));
    return theText;
}

}   // namespace

int zAsynCntDlg::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // Enter and Escape would end the window while its chore still writes to it.
    if (theCommand == 2 || theCommand == 3)
        return 1;
    return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
}

void zTestChore::SetClock(Clock theNewClock)
{
    // Chores already alive keep the start time they read from the former clock, so a change in the
    // middle of a run shifts their elapsed seconds. An empty function brings the platform's time
    // back.
    theClock = std::move(theNewClock);
}

uint32_t zTestChore::Now()
{
    return theClock ? theClock() : cDateTimeFormat::Now();
}

uint32_t zTestChore::GetLiveCount()
{
    return theLiveCount;
}

zTestChore::zTestChore(uint16_t theAssignment, uint16_t thePriorityKind)
    : myLog(GetFrameLog()), myStartTime(Now()), myAssignment(theAssignment)
{
    // Counted when built, not when scheduled, so a chore still waiting to be handed over already
    // blocks a new run.
    ++theLiveCount;
    myDialog = new zAsynCntDlg(cApplication::GetCurrent());
    myDialog->ShowModeless();
    if (theAssignment >= 1 && theAssignment <= 3)
        myDialog->SetControlText(zAsynCntDlg::kDescription, "TestChore: assignment" + std::to_string(theAssignment));
    myPriority = thePriorityKind;
    switch (thePriorityKind) {
    case HighPriority: myDialog->SetControlText(zAsynCntDlg::kPriority, "priority Hi"); break;
    case LowPriority: myDialog->SetControlText(zAsynCntDlg::kPriority, "priority Lo"); break;
    case DefaultPriority: myDialog->SetControlText(zAsynCntDlg::kPriority, "priority deflt (med)"); break;
    default: break;
    }
    myDialog->SetControlText(zAsynCntDlg::kAddress, Hex(GetAddress()));
    // Only the code is set here. StartSleeper fills in the target, and only for the chore that is
    // to do the waking.
    myNotice.myCode = kWakeUpNotice;
    if (myLog) {
        myLog->LogLong(GetAddress());
        myLog->LogWord(myAssignment);
        myLog->LogDateTime(static_cast<std::time_t>(myStartTime));
        myLog->EndEntry();
    }
}

zTestChore::~zTestChore()
{
    // The pointer saved at construction is used only if it is still the current frame log, so a
    // log that was replaced or closed meanwhile is not written through it.
    if (myLog && myLog == GetFrameLog()) {
        myLog->LogLong(GetAddress());
        myLog->LogDateTime(static_cast<std::time_t>(Now()));
        myLog->EndEntry();
    }
    // The counter window lives as long as its chore keeps it.
    delete myDialog;
    --theLiveCount;
}

uint32_t zTestChore::GetAddress() const
{
    // Keeps the low 32 bits, which serve as a label to match log entries with the window; in a
    // 64-bit build it cannot be turned back into a pointer.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
}

bool zTestChore::Poll()
{
    if (myLog) {
        myLog->LogLong(GetAddress());
        myLog->EndEntry();
    }
    return false;
}

void zTestChore::DoStep(uint32_t theWakeArgument, StepAnswer& theAnswer)
{
    ++mySteps;
    const uint32_t theNow = Now();
    // The count is raised first, so the window is refreshed on steps 1, 129, 257 and so on, not on
    // every step.
    if (mySteps % 128 == 1) {
        const int32_t theSeconds = Since(theNow, myStartTime);
        // The average over the whole run: step 6401 after 50 seconds gives 128. In the first
        // second, or after the clock was set back, the step count itself stands in, which avoids a
        // division by zero.
        const uint32_t theRate = theSeconds > 0 ? mySteps / uint32_t(theSeconds) : mySteps;
        myDialog->SetControlText(zAsynCntDlg::kSteps, std::to_string(mySteps));
        myDialog->SetControlText(zAsynCntDlg::kStepsPerSecond, std::to_string(uint16_t(theRate)));
    }
    theAnswer.myAnswer = RunAssignment(theWakeArgument, theNow);
    if (theAnswer.myAnswer == Finished)
        zzTestReport::Write("Chores: assignment " + std::to_string(myAssignment) + " finished after " +
                            std::to_string(mySteps) + " steps");
}

uint16_t zTestChore::RunAssignment(uint32_t theWakeArgument, uint32_t theNow)
{
    switch (myAssignment) {
    case 1:
        // The last log time starts at zero, so with an ordinary calendar clock the first step logs
        // at once. Without a log the time is left alone.
        if (Since(theNow, myLastLogTime) > kAssignment1LogSeconds && myLog) {
            myLog->LogLong(GetAddress());
            myLog->LogWord(uint16_t(mySteps));
            myLog->EndEntry();
            myLastLogTime = theNow;
        }
        return Since(theNow, myStartTime) > kAssignment1Seconds ? Finished : Again;
    case 2:
        // A zero argument is taken as the first step, so waking this chore with zero would start
        // another helper and sleep again.
        if (theWakeArgument == 0) {
            StartSleeper();
            return Sleep;
        }
        if (myLog) {
            myLog->LogLong(GetAddress());
            myLog->LogLong(theWakeArgument);
            myLog->EndEntry();
        }
        return Finished;
    case 3:
        if (Since(theNow, myLastLogTime) > kAssignment3LogSeconds && myLog) {
            myLog->LogLong(GetAddress());
            myLog->LogLong(mySteps);
            myLog->EndEntry();
            myLastLogTime = theNow;
        }
        // The flag keeps the notice to one: it goes out at 91 seconds, while the chore itself runs
        // on until 211.
        if (Since(theNow, myStartTime) > kAssignment3NoticeSeconds && myNotified == 0) {
            // Moved even without a log, so the next periodic entry comes more than 30 seconds
            // after the notice.
            myLastLogTime = theNow;
            if (myLog) {
                myLog->LogLong(GetAddress());
                myLog->LogLong(theNow);
                myLog->EndEntry();
            }
            // The current time travels as the argument and has to be non-zero, since the sleeper
            // reads zero as its first step.
            SendNotice(theNow);
            myNotified = 1;
        }
        return Since(theNow, myStartTime) > kAssignment3Seconds ? Finished : Again;
    default:
        // An unknown assignment stops at its first step, and DoStep reports only Finished, so
        // nothing is written for it.
        return Ended;
    }
}

void zTestChore::StartSleeper()
{
    cChoreScheduler& theScheduler = GetChoreScheduler();
    auto theWaker = std::make_unique<zTestChore>(3, DefaultPriority);
    // The order matters: the id is stored and the sleeper registered before the helper is
    // scheduled, so the target exists before the helper can send. The notice must be addressed
    // before the move empties the pointer.
    myWakeUpId = theScheduler.NewWakeUpId();
    theWaker->GetNotice().myTarget = myWakeUpId;
    theScheduler.RegisterWakeUp(*this);
    theScheduler.Schedule(std::move(theWaker));
    myDialog->SetControlText(zAsynCntDlg::kSleeping, "sleeping");
}

zzChoreTest::zzChoreTest(cBureaucrat* theSuperior) : zzTestObj(theSuperior, "Chores", 8213, {{8213, 8215}}) {}

int zzChoreTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // The helper of assignment 2 counts too, so a run blocks the next one until its last chore is
    // gone.
    if (zTestChore::GetLiveCount() != 0) {
        zzTestReport::Write("Chores: " + std::to_string(zTestChore::GetLiveCount()) + " test chores still run");
        return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
    }
    auto theFirst = std::make_unique<zTestChore>(1, cChore::HighPriority);
    auto theSecond = std::make_unique<zTestChore>(1, cChore::LowPriority);
    auto theThird = std::make_unique<zTestChore>(2, cChore::HighPriority);
    TestDatesAndTimes();
    cChoreScheduler& theScheduler = GetChoreScheduler();
    theScheduler.Schedule(std::move(theFirst));
    theScheduler.Schedule(std::move(theSecond));
    theScheduler.Schedule(std::move(theThird));
    zzTestReport::Write("Chores: three test chores started");
    return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
}

namespace {

void LogBool(cFrameLog& theLog, bool theValue)
{
    theLog.LogWord(theValue ? 1 : 0);
    theLog.EndEntry();
}

void LogDate(cFrameLog& theLog, const cDate& theDate)
{
    theLog.LogLine(theDate.GetText(0).View());
}

void LogStamp(cFrameLog& theLog, const cTimeStamp& theStamp)
{
    theLog.LogLine(theStamp.GetText(0).View());
}

// Logs the source's number, then the copy's text and number; equal numbers show that the value
// survived the round trip.
void LogDateRoundTrip(cFrameLog& theLog, const cDate& theSource, cDate& theCopy)
{
    theLog.LogLong(static_cast<uint32_t>(theSource.GetValue()));
    theLog.EndEntry();
    theCopy.SetValue(theSource.GetValue());
    LogDate(theLog, theCopy);
    theLog.LogLong(static_cast<uint32_t>(theCopy.GetValue()));
    theLog.EndEntry();
}

void LogStampRoundTrip(cFrameLog& theLog, const cTimeStamp& theSource, cTimeStamp& theCopy)
{
    theLog.LogLong(theSource.GetValue());
    theLog.EndEntry();
    theCopy.SetValue(theSource.GetValue());
    LogStamp(theLog, theCopy);
    theLog.LogLong(theCopy.GetValue());
    theLog.EndEntry();
}

}   // namespace

void TestDatesAndTimes()
{
    auto theLog = std::make_unique<cFrameLog>("testtp.log");
    cFrameLog& log = *theLog;
    const cDate d1, d2(0), d3(1), d4(1, 1, 1);
    const cTimeStamp t1, t2(0), t3(1), t4(12, 9, 1992, 0, 20);
    for (const cDate* d : {&d1, &d2, &d3, &d4})
        LogDate(log, *d);
    // Six results for each pair, in the order ==, !=, <, <=, >, >=, which makes 18 entries.
    for (auto [a, b] : {std::pair{&d1, &d2}, std::pair{&d1, &d3}, std::pair{&d2, &d3}}) {
        for (bool theResult : {*a == *b, *a != *b, *a < *b, *a <= *b, *a > *b, *a >= *b})
            LogBool(log, theResult);
    }
    for (uint16_t theIncludeToday : {0, 1})
        for (const cDate* d : {&d1, &d2, &d3, &d4})
            LogBool(log, d->IsPast(theIncludeToday));
    for (const cTimeStamp* t : {&t1, &t2, &t3, &t4})
        LogStamp(log, *t);
    // Five results for each pair here, as != is not tried, so 15 entries.
    for (auto [a, b] : {std::pair{&t1, &t2}, std::pair{&t1, &t3}, std::pair{&t2, &t3}}) {
        for (bool theResult : {*a == *b, *a < *b, *a <= *b, *a > *b, *a >= *b})
            LogBool(log, theResult);
    }
    // The cast makes a negative result unsigned: -1 would reach the log as 65535.
    log.LogWord(static_cast<uint16_t>(t1.CompareWithDate(d1)));
    log.EndEntry();

    // One target of each type serves all the round trips, each overwriting the value left by the
    // one before.
    cDate d5;
    cTimeStamp t5;
    const cDate d6(1, 2, 1);
    const cTimeStamp t6(1, 2, 1, 0, 53);
    LogDateRoundTrip(log, d4, d5);
    LogDateRoundTrip(log, d1, d5);
    LogDate(log, d6);
    LogDateRoundTrip(log, d6, d5);
    LogStampRoundTrip(log, t1, t5);
    LogStamp(log, t6);
    LogStampRoundTrip(log, t6, t5);
}
