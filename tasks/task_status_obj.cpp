/*
 * Turns each call to ShowTask into text and a bar on one status panel. A subject that locks as a
 * zSMTaskManager goes to ShowListState, which writes the text and has StartBar cut the bar into
 * slices when a new task with a countable item is current. Other subjects go to ShowPartProgress,
 * which moves myPosition through those slices. ShowListState or CopyProgressFrom has to record the
 * item first, because progress for an item other than myItemzOID is dropped. myPosition is a
 * double in bar units and is cut to a whole number only when the fill is set.
 */
#include "tasks/task_status_obj.h"

#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "platform/core/dyn_string.h"
#include "protocol/circuit_manager.h"
#include "shell/kes_panel.h"
#include "store/pod.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"

#include <algorithm>

namespace {

// Items whose fetch shows only the busy pattern: folders of every kind, besides the kind test.
constexpr uint16_t kFolderClasses[] = {67, 69, 73, 76, 2170};
constexpr uint16_t kFolderClassID = 67;

bool ShowsOnlyBusy(const zItem& theItem)
{
    if (dynamic_cast<const zFolder*>(&theItem))
        return true;
    for (uint16_t classID : kFolderClasses)
        if (theItem.GetClassID() == classID)
            return true;
    return false;
}

} // namespace

zSMTaskStatusObj::zSMTaskStatusObj(zKesPanel* thePanel, bool theActivate) : zKesStatusObj(thePanel, theActivate)
{
    SetGaugeHidden(1);
}

uint32_t zSMTaskStatusObj::GetBarLength() const
{
    // Without a panel, or with a negative gauge width, the length is 0, so StartBar then works
    // with empty slices.
    const zKesPanel* panel = GetKesPanel();
    return panel ? uint32_t(std::max(panel->GetGaugeWidth(), 0)) : 0;
}

void zSMTaskStatusObj::ShowText(uint16_t theText)
{
    SetText(cDynString::FromResource(kWords, theText).View());
}

void zSMTaskStatusObj::AttachPanel(zKesPanel* thePanel)
{
    zKesStatusObj::AttachPanel(thePanel);
    SetGaugeHidden(1);
    ShowText(IsConnected() ? kConnected : kNotConnected);
}

void zSMTaskStatusObj::Finish()
{
    SetText("");
    StopAnimation();
    SetGaugeHidden(1);
}

void zSMTaskStatusObj::ShowTask(const zOID& theSubject, const zOID& theItem, int32_t thePart)
{
    if (theItem.IsNull())
        return;
    zItemLocker subject(theSubject);
    if (auto* list = subject.GetPtrAs<zSMTaskManager>()) {
        ShowListState(list);
        return;
    }
    // The lock is released here because ShowPartProgress takes its own on the same task.
    subject.Unlock();
    ShowPartProgress(theSubject, theItem, thePart);
    myPartShown = int32_t(uint16_t(thePart));
}

void zSMTaskStatusObj::ShowListState(zSMTaskManager* theList)
{
    if (!theList)
        return;
    if (theList->IsPaused()) {
        ShowPaused(theList);
        return;
    }
    // An index of -1 becomes 0 and means no current task. With 3 tasks, index 2 gives 3 and
    // passes, while index 3 gives 4 and counts as past the end.
    const uint16_t next = uint16_t(theList->GetCurrentIndex() + 1);
    const bool hasCurrent = next != 0 && next <= theList->GetTaskCount() && theList->IsSessionBegun();
    if (!hasCurrent) {
        StopAnimation();
        SetGaugeHidden(1);
        myPosition = 0;
        zCircuitManager* manager = zCircuitManager::Get();
        ShowText(IsConnected() ? kConnected : manager && manager->IsClosingAll() ? kDisconnecting : kNotConnected);
        return;
    }
    zItemLocker locker(theList->GetCurrentTask());
    auto* task = locker.GetPtrAs<zSMTask>();
    if (!task) {
        SetText("");
        return;
    }
    SetText(task->GetDescription().View());
    SetGaugeHidden(0);
    // The bar is set up again only for a different task, so a repeated state call, or the first
    // one after a pause, keeps the position reached so far.
    const bool isChanged = task->GetzOID() != myTaskzOID;
    myTaskzOID = task->GetzOID();
    myItemzOID = task->GetItemzOID();
    zItemLocker held(myItemzOID);
    auto* item = held.GetPtrAs<zItem>();
    // An absent item has no part count to divide the bar by, so it gets the busy animation just as
    // folders do.
    if (!item || ShowsOnlyBusy(*item)) {
        StartAnimation();
        return;
    }
    if (isChanged)
        StartBar(*item);
}

void zSMTaskStatusObj::StartBar(const zItem& theItem)
{
    const uint16_t last = theItem.GetLastPart();
    uint32_t slices = 1;
    // With last part 0 or 1 the slices are the parts themselves, with 2 the whole bar is one
    // slice, and above that parts 3 up to the last are counted: last part 5 gives 3 slices.
    if (last < 2) {
        myPerPartMode = 1;
        mySinglePartMode = 0;
        slices = last + 1u;
    } else if (last == 2) {
        myPerPartMode = 0;
        mySinglePartMode = 1;
    } else {
        myPerPartMode = 0;
        mySinglePartMode = 0;
        slices = last - 2u;
    }
    // The division is in whole numbers before the cast: 110 over 3 slices gives 36, not 36.67.
    // ShowPartProgress makes up the remainder at the last part.
    mySlice = double(GetBarLength() / slices);
    myPosition = 0;
    myPartsStarted = 0;
    StopAnimation();
    SetFill(0);
}

void zSMTaskStatusObj::ShowPartProgress(const zOID& theTask, const zOID& theItem, int32_t thePart)
{
    zItemLocker taskLocker(theTask);
    zItemLocker itemLocker(theItem);
    auto* task = taskLocker.GetPtrAs<zSMTask>();
    auto* item = itemLocker.GetPtrAs<zItem>();
    // Late reports for an earlier item and part numbers beyond the item's last are dropped here,
    // before they can move the bar.
    if (!task || !item || item->GetClassID() == kFolderClassID || !GetKesPanel() || theItem != myItemzOID
        || thePart > int32_t(item->GetLastPart()))
        return;
    // The same part reported again means one more block of it, so the bar advances by the step
    // worked out when that part began.
    if (thePart == myPartShown) {
        myPosition += myStep;
        ShowPosition(*task);
        return;
    }
    if (thePart == 0 || thePart == 1) {
        // In an item whose last part is 1, the first report of part 0 or 1 adds a full slice, 55
        // of 110. While the task is paused the position still advances but is not drawn.
        if (myPerPartMode) {
            myPosition += mySlice;
            if (task->GetStatus() != zSMTask::kPaused) {
                StopAnimation();
                ShowPosition(*task);
            }
        } else {
            myStep = 0;
        }
        ++myPartsStarted;
        return;
    }
    if (thePart == 2 && !mySinglePartMode)
        return;
    // A new counted part begins.
    myPosition = mySlice * myPartsStarted;
    ++myPartsStarted;
    {
        zItemLocker podLocker(theItem, uint16_t(thePart));
        if (auto* pod = podLocker.GetPtrAs<zPod>()) {
            // The size is refreshed before the blocks are counted from it. A pod of 5000 bytes
            // makes 3 blocks, so a slice of 36 moves in steps of 12, the first of them added at
            // once.
            pod->RefreshSize();
            // An empty pod still counts as one block, so that its step is finite.
            const uint32_t blocks = std::max<uint32_t>(1, (pod->GetExpectedSize() + kBlockSize - 1) / kBlockSize);
            // The last part takes whatever is left of the bar: with myPosition at 72 of 110 its
            // slice becomes 38 instead of 36.
            if (thePart == int32_t(item->GetLastPart()))
                mySlice = double(GetBarLength()) - myPosition;
            myStep = mySlice / blocks;
            myPosition += myStep;
        }
    }
    ShowPosition(*task);
}

// Needs a panel, which ShowPartProgress has checked before calling. A paused task keeps its
// position without drawing it.
void zSMTaskStatusObj::ShowPosition(const zSMTask& theTask)
{
    if (theTask.GetStatus() == zSMTask::kPaused)
        return;
    // A block that moves the bar by less than one unit draws nothing.
    const auto fill = int32_t(uint32_t(std::max(myPosition, 0.0)));
    // The fill is limited to the gauge width for the comparison, so a position past the end of an
    // already full bar causes no redraw.
    if (IsActive() && GetKesPanel()->GetFill() == std::min(fill, GetKesPanel()->GetGaugeWidth()))
        return;
    SetFill(fill);
}

void zSMTaskStatusObj::ShowPaused(zSMTaskManager* theList)
{
    if (!theList)
        return;
    if (!IsGaugeHidden())
        SetGaugeHidden(1);
    // Pausing takes effect after the running task lets go, so a current task still in kRunning
    // gives the "pausing" text and any other case the "paused" one.
    uint16_t text = kPaused;
    zItemLocker locker(theList->GetCurrentTask());
    if (auto* task = locker.GetPtrAs<zSMTask>(); task && task->GetStatus() == zSMTask::kRunning)
        text = kPausing;
    ShowText(text);
}

bool zSMTaskStatusObj::CopyProgressFrom(const zSMTaskStatusObj& theOther)
{
    if (!GetKesPanel() || !theOther.GetKesPanel())
        return false;
    myPartShown = theOther.myPartShown;
    myItemzOID = theOther.myItemzOID;
    myTaskzOID = theOther.myTaskzOID;
    myPartsStarted = theOther.myPartsStarted;
    // A bar whose length is not set yet gives nothing to scale by.
    const uint32_t otherLength = theOther.GetBarLength();
    if (otherLength != 0) {
        // Slice, step and position all scale alike: 55 on a bar of 110 becomes 110 on a bar of
        // 220. If the other bar has length 0, this object's own three values stay and are drawn.
        const double ratio = double(GetBarLength()) / double(otherLength);
        mySlice = theOther.mySlice * ratio;
        myStep = theOther.myStep * ratio;
        myPosition = theOther.myPosition * ratio;
    }
    SetFill(int32_t(uint32_t(std::max(myPosition, 0.0))));
    return true;
}

void zSMTaskStatusObj::TakeProgressFrom(const zTaskStatusView& theOther)
{
    if (const auto* other = dynamic_cast<const zSMTaskStatusObj*>(&theOther))
        CopyProgressFrom(*other);
}
