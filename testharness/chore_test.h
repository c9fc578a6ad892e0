#pragma once
// The chore test: each run starts three test chores of different priorities, each with a small
// modeless counter window, and writes a check of the date and time-stamp types into "testtp.log"
// in the program home. One chore sleeps until a chore it started wakes it with a notice.

#include "platform/frame/chore.h"
#include "platform/ui/dialog_box.h"
#include "testharness/test_obj.h"

#include <cstdint>
#include <functional>

class cFrameLog;

// The counter window of a test chore (window template 9756). It takes no commands of its own and
// stays until its chore ends.
class zAsynCntDlg : public cDialogBox {
    OV_CLASS(zAsynCntDlg, cDialogBox)

    static constexpr uint16_t kTemplateID = 9756;
    enum Control : uint16_t {
        kDescription = 9757, kSteps = 9758, kStepsPerSecond = 9759, kPriority = 9760, kSleeping = 9761, kAddress = 9762
    };

    explicit zAsynCntDlg(cBureaucrat* theOwner) : cDialogBox(theOwner, kTemplateID) {}
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    int CanClose() override { return 0; }
};

class zTestChore : public cChore {
    OV_CLASS(zTestChore, cChore)

    // Calendar seconds; tests install their own clock.
    using Clock = std::function<uint32_t()>;
    static void SetClock(Clock theClock);
    static uint32_t Now();

    zTestChore(uint16_t theAssignment, uint16_t thePriorityKind);
    ~zTestChore() override;

    bool Poll() override;
    void DoStep(uint32_t theWakeArgument, StepAnswer& theAnswer) override;

    // The test chores alive now.
    static uint32_t GetLiveCount();
    uint32_t GetSteps() const { return mySteps; }
    zAsynCntDlg* GetDialog() const { return myDialog; }

private:
    uint16_t RunAssignment(uint32_t theWakeArgument, uint32_t theNow);
    void StartSleeper();
    uint32_t GetAddress() const;

    zAsynCntDlg* myDialog = nullptr;
    cFrameLog* myLog = nullptr;
    uint32_t mySteps = 0;
    uint32_t myStartTime = 0;
    uint32_t myLastLogTime = 0;
    uint16_t myAssignment = 0;
    uint16_t myNotified = 0;
};

class zzChoreTest : public zzTestObj {
    OV_CLASS(zzChoreTest, zzTestObj)

    explicit zzChoreTest(cBureaucrat* theSuperior);
    // Starts the chores and the date check; while the chores of a run are alive, a new run is
    // refused, so repeated commands cannot pile up chores and windows without bound.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
};

// Writes the date and time-stamp checks into "testtp.log", one value an entry.
void TestDatesAndTimes();
