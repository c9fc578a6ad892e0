#include "tasks/task_manager.h"

#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_store.h"
#include "tasks/new_object_p.h"
#include "tasks/task.h"

namespace {

// Never destroyed: a run that ends without UnlockTaskLists must not unlock into a store that is
// gone already.
zItemLocker& TaskListLocker(const zOID& theID)
{
    static auto* theTaskList = new zItemLocker;
    static auto* theSystemTaskList = new zItemLocker;
    return theID == kTaskManagerzOID ? *theTaskList : *theSystemTaskList;
}

} // namespace

zSMTaskManager::zSMTaskManager(const zOID& theID) : zStorable(theID) {}

zSMTaskManager::zSMTaskManager(zDecompressor& theSource) : zStorable(theSource)
{
    const uint16_t count = theSource.ReadUShort();
    myTokens.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        zOID task;
        theSource.ReadzOID(task);
        myTokens.push_back(std::make_unique<zSMTaskToken>(task, kDeleteOnReset));
    }
    myCurrentIndex = int16_t(theSource.ReadUShort());
    for (uint16_t* flag : {&myPaused, &myResetPending, &myRunPending, &mySuspended, &myLogging, &myDisconnectWhenFinished})
        *flag = theSource.ReadByte() != 0 ? 1 : 0;
    // A damaged index names no task rather than one past the list's end.
    if (myCurrentIndex < -1 || myCurrentIndex > int16_t(count))
        myCurrentIndex = -1;
}

void zSMTaskManager::RegisterClass() { RegisterStorableClass(zReadTransferable<zSMTaskManager>, kClassID); }

void zSMTaskManager::LockTaskLists()
{
    TaskListLocker(kTaskManagerzOID).Lock(kTaskManagerzOID);
    TaskListLocker(kSystemTaskManagerzOID).Lock(kSystemTaskManagerzOID);
    if (auto* list = TaskListLocker(kTaskManagerzOID).GetPtrAs<zSMTaskManager>())
        list->SetStateFlags(kChanged, true);
}

void zSMTaskManager::UnlockTaskLists()
{
    TaskListLocker(kTaskManagerzOID).Unlock();
    TaskListLocker(kSystemTaskManagerzOID).Unlock();
}

zOID zSMTaskManager::Create(const zOID& theID)
{
    return AddNewObject(std::make_unique<zSMTaskManager>(theID));
}

void zSMTaskManager::Linearize(zLinearizer& theLinearizer)
{
    zStorable::Linearize(theLinearizer);
    theLinearizer.WriteUShort(uint16_t(myTokens.size()));
    for (const auto& token : myTokens)
        theLinearizer.WritezOID(token->GetTaskzOID());
    theLinearizer.WriteShort(myCurrentIndex);
    for (uint16_t flag : {myPaused, myResetPending, myRunPending, mySuspended, myLogging, myDisconnectWhenFinished})
        theLinearizer.WriteByte(flag != 0 ? 1 : 0);
}

void zSMTaskManager::AddTask(const zOID& theTask, bool theRunNext, bool theDeleteOnReset)
{
    InsertToken(std::make_unique<zSMTaskToken>(theTask, theDeleteOnReset ? kDeleteOnReset : 0), theRunNext);
}

// Running the list belongs to the run loop, which is not built yet: a new token waits in the list
// whether or not it was asked to run next.
void zSMTaskManager::InsertToken(std::unique_ptr<zSMTaskToken> theToken, bool)
{
    const zOID task = theToken->GetTaskzOID();
    // A list holds 16-bit counts and indexes.
    if (task.IsNull() || myTokens.size() >= 0x7FFF || !ClaimTask(task))
        return;
    {
        zItemLocker locker(task);
        locker.GetPtrAs<zSMTask>()->SetErrorCode(0);
    }
    theToken->SetStatus(zSMTask::kQueued);
    myTokens.push_back(std::move(theToken));
    SetStateFlags(kChanged, true);
    UpdateDisplay(false);
}

int32_t zSMTaskManager::IndexOf(const zOID& theTask) const
{
    for (size_t i = 0; i < myTokens.size(); ++i)
        if (myTokens[i]->GetTaskzOID() == theTask)
            return int32_t(i);
    return -1;
}

void zSMTaskManager::RemoveTask(const zOID& theTask)
{
    const int32_t at = IndexOf(theTask);
    if (at >= 0)
        RemoveAt(at);
}

void zSMTaskManager::RemoveAt(int32_t theIndex)
{
    if (!IsValidIndex(theIndex))
        return;
    SetStateFlags(kChanged, true);
    const zOID task = myTokens[size_t(theIndex)]->GetTaskzOID();
    if (theIndex == myCurrentIndex) {
        zItemLocker locker(task);
        if (auto* current = locker.GetPtrAs<zSMTask>();
            current && (current->GetStatus() == zSMTask::kRunning || current->GetStatus() == zSMTask::kPaused))
            current->Interrupt();
    } else if (theIndex < myCurrentIndex) {
        --myCurrentIndex;
    }
    std::unique_ptr<zSMTaskToken> token = std::move(myTokens[size_t(theIndex)]);
    myTokens.erase(myTokens.begin() + theIndex);
    if (!task.IsNull() && task.IsAvailable()) {
        ReleaseTask(task);
        token->SetStatus(zSMTask::kNew);
    }
    token.reset();
    UpdateDisplay(false);
}

bool zSMTaskManager::ClaimTask(const zOID& theTask)
{
    zItemLocker locker(theTask);
    auto* task = locker.GetPtrAs<zSMTask>();
    return task && task->SetTaskList(GetzOID());
}

bool zSMTaskManager::ReleaseTask(const zOID& theTask)
{
    zItemLocker locker(theTask);
    auto* task = locker.GetPtrAs<zSMTask>();
    if (!task || task->GetTaskList() != GetzOID())
        return false;
    return task->SetTaskList(zOID());
}

zOID zSMTaskManager::GetCurrentTask() const
{
    return IsValidIndex(myCurrentIndex) ? myTokens[size_t(myCurrentIndex)]->GetTaskzOID() : zOID();
}

void zSMTaskManager::SetDisconnectWhenFinished(bool theOn, bool)
{
    myDisconnectWhenFinished = theOn ? 1 : 0;
    SetStateFlags(kChanged, true);
}

void zSMTaskManager::UpdateDisplay(bool) {}

namespace {

bool EnsureList(const zOID& theID)
{
    if (!zObjectStore::Get())
        return false;
    if (theID.IsAvailable())
        return true;
    const zOID made = zSMTaskManager::Create(theID);
    if (made == theID)
        return true;
    if (!made.IsNull())
        made.DeleteFromStore(zOID::Removal::WithItem);
    return false;
}

} // namespace

bool EnsureTaskList() { return EnsureList(kTaskManagerzOID); }

bool EnsureSystemTaskList() { return EnsureList(kSystemTaskManagerzOID); }
