#pragma once
// zSMTaskStatusObj: shows what a task list is doing on a status panel: the list's state ("Connected",
// "Task List Paused", the running task's description) and the running task's progress. The bar is
// cut into one slice per counted part of the task's item (its pods, or parts 0 and 1, or part 2
// alone) and each slice fills in steps of one 2048-byte block. The Task List window makes one for
// its own panel; the task list feeds it through ShowTask.

#include "items/forward.h"
#include "items/oid.h"
#include "shell/status_object.h"
#include "tasks/task_status_view.h"

#include <cstdint>

class zSMTaskManager;
class zSMTask;

class zSMTaskStatusObj : public zKesStatusObj, public zTaskStatusView {
    OV_CLASS(zSMTaskStatusObj, zKesStatusObj)

    // The texts of string list 12840 that the status objects show.
    static constexpr uint16_t kWords = 12840;
    enum Text : uint16_t { kConnected = 13, kDisconnecting = 14, kNotConnected = 15, kPausing = 16, kPaused = 17 };
    static constexpr uint32_t kBlockSize = 2048;

    zSMTaskStatusObj() = default;
    // On thePanel, made its active status object at once with theActivate; the bar hidden.
    zSMTaskStatusObj(zKesPanel* thePanel, bool theActivate);

    // The subject is the list itself (theItem the list too, thePart its current index) or the
    // running task (theItem what its waiter fetches, thePart the part that came).
    void ShowTask(const zOID& theSubject, const zOID& theItem, int32_t thePart) override;
    virtual void ShowListState(zSMTaskManager* theList);
    void ShowPaused(zSMTaskManager* theList);
    void ShowPartProgress(const zOID& theTask, const zOID& theItem, int32_t thePart);
    // Takes over the other object's progress, scaled to this panel's bar; false when either has no
    // panel.
    bool CopyProgressFrom(const zSMTaskStatusObj& theOther);
    // The same from another task status object; nothing from any other view.
    void TakeProgressFrom(const zTaskStatusView& theOther) override;

    // The bar hidden and "Connected" or "Not Connected".
    void AttachPanel(zKesPanel* thePanel) override;
    // The panel's text emptied, the bar hidden and still.
    void Finish() override;

    const zOID& GetTaskzOID() const { return myTaskzOID; }
    const zOID& GetItemzOID() const override { return myItemzOID; }
    double GetPosition() const { return myPosition; }
    double GetSlice() const { return mySlice; }
    double GetStep() const { return myStep; }

protected:
    // The value of a full bar; 0 without a panel.
    uint32_t GetBarLength() const;
    void ShowText(uint16_t theText);

private:
    // Sets the bar up for the task's item: one slice per counted part.
    void StartBar(const zItem& theItem);
    void ShowPosition(const zSMTask& theTask);

    int32_t myPartShown = -1;
    zOID myTaskzOID;
    zOID myItemzOID;
    double mySlice = 0;
    double myStep = 0;
    double myPosition = 0;
    uint16_t myPartsStarted = 0;
    uint16_t myPerPartMode = 0;
    uint16_t mySinglePartMode = 0;
};
