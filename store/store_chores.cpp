#include "store/store_chores.h"

#include "platform/frame/chore_scheduler.h"
#include "platform/frame/frame_log.h"
#include "store/compact_chore.h"
#include "store/object_store.h"
#include "store/remove_chore.h"
#include "store/store_file_spec.h"
#include "store/store_tuner.h"
#include "store/to_be_deleted_list.h"
#include "store/write_through_chore.h"

#include <memory>
#include <string>

namespace {

void StartOpenChores(zObjectStore&)
{
    cChoreScheduler& scheduler = GetChoreScheduler();
    // A store opened again in the same run keeps the chores it had.
    if (!zObjectStoreTuner::GetRunning())
        scheduler.Schedule(std::make_unique<zObjectStoreTuner>());
    if (!zWriteThroughChore::GetRunning())
        scheduler.Schedule(std::make_unique<zWriteThroughChore>());
}

void StartRemoveChore()
{
    if (!zToBeDeletedList::RemoveChoreExists())
        GetChoreScheduler().Schedule(std::make_unique<zRemoveChore>());
}

void StartCompaction(uint32_t theFileNumber)
{
    if (theFileNumber == 0 || theFileNumber > 0xFF || zCompactChore::IsCompacting(uint8_t(theFileNumber)))
        return;
    // A number from a stored list that names no record file of this store is that list's damage:
    // logged and passed over, never a store that cannot open.
    if (theFileNumber > zFileSpec::kLastFileNumber || !zFileSpec(uint8_t(theFileNumber), zFileSpec::RecordFile).Exists()) {
        if (cFrameLog* log = GetFrameLog())
            log->LogLine("the deletion list names record file " + std::to_string(theFileNumber) +
                         ", which this store does not have; it is not compacted");
        return;
    }
    GetChoreScheduler().Schedule(std::make_unique<zCompactChore>(uint8_t(theFileNumber), zCompactChore::Resume));
}

} // namespace

void InstallStoreChores()
{
    zObjectStore::SetChoreStarter(StartOpenChores);
    zToBeDeletedList::SetRemoveChoreStarter(StartRemoveChore);
    zToBeDeletedList::SetCompactionStarter(StartCompaction);
}

void RemoveStoreChores()
{
    zObjectStore::SetChoreStarter(nullptr);
    zToBeDeletedList::SetRemoveChoreStarter(nullptr);
    zToBeDeletedList::SetCompactionStarter(nullptr);
}
