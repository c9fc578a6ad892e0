/*
 * Gives the inbox grid its own F9 key and one more drop rule, and leaves all other keys and drags
 * to zFolderGrid.
 */
#include "browsers/inbox_grid.h"

#include "browsers/browser_drop.h"

#include "items/inbox_folder.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "platform/ui/win_constants.h"
#include "tasks/task_manager.h"

int zInboxGrid::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    if (theKey == VK_F9 && IsConnected()) {
        zItemLocker folder(GetFolderzOID());
        if (folder.GetPtrAs<zInboxFolder>()) {
            zItemLocker locker(kTaskManagerzOID);
            if (auto* tasks = locker.GetPtrAs<zSMTaskManager>()) {
                tasks->ResetTasks();
                tasks->RunTasks();
            }
            // Handled even when the task manager cannot be had, so F9 never also reaches the base
            // grid here.
            return 1;
        }
    }
    return zFolderGrid::HandleKey(theKey, theRepeat, theFlags);
}

bool zInboxGrid::CanAcceptDrag(const cPoint& thePoint, zBrowserDrop& theDrag)
{
    // This can only refuse; a drag from another inbox must still pass the base's test.
    if (theDrag.myHasItemInInbox && theDrag.GetSourceKind() != kInboxFolder)
        return false;
    return zFolderGrid::CanAcceptDrag(thePoint, theDrag);
}
