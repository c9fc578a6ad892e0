#include "tasks/session_hooks.h"

#include "items/folder.h"
#include "items/item_locker.h"
#include "items/list_folder.h"
#include "items/registrar.h"
#include "items/transferable.h"
#include "platform/core/dyn_string.h"
#include "platform/frame/message_box.h"
#include "platform/frame/app_holders.h"
#include "protocol/connection_services.h"
#include "platform/core/profile.h"
#include "platform/ui/cursor.h"
#include "tasks/task_manager.h"
#include "tasks/yield_task.h"

#include <string_view>

namespace {

constexpr uint16_t kStatusStrings = 100;
constexpr uint16_t kNotConnectedText = 11272;
constexpr uint16_t kTaskListBusyBox = 13009;
constexpr uint16_t kTasksBusyBox = 13010;
constexpr uint16_t kCancelAnswer = 2;
constexpr uint16_t kFinishAnswer = 6;

template <class Action>
void ForBothLists(Action theAction)
{
    for (const zOID& id : {kTaskManagerzOID, kSystemTaskManagerzOID}) {
        zItemLocker locker(id);
        if (auto* list = locker.GetPtrAs<zSMTaskManager>())
            theAction(*list);
    }
}

// The status panel's own text says theText; theIsBusy moves the stripes under it.
void ShowConnectionState(std::string_view theText, bool theIsBusy)
{
    zConnectionServices& theServices = zConnectionServices::Get();
    theServices.ShowConnectionText(theText);
    theServices.ShowConnectionBusy(theIsBusy);
}

// [SERVICES] NOPRUNE, or the developer's OBSIDIAN_FLAG, keeps everything; both count only when
// the program has a profile file.
bool IsPruningOff()
{
    const cProfile* profile = GetAppProfile();
    if (!profile || !profile->Exists())
        return false;
    return profile->ProfileReadInt("SERVICES", "NOPRUNE", 0) != 0 || profile->ProfileReadInt("SERVICES", "OBSIDIAN_FLAG", 0) != 0;
}

// A folder prunes its tree; any other item its own content.
void PruneItem(zItem& theItem)
{
    if (auto* folder = dynamic_cast<zFolder*>(&theItem))
        folder->PruneTree();
    else
        theItem.PruneContent();
}

// Drops from the store what nothing keeps: what The List keeps updated keeps its content, the
// Custom folder keeps what it holds, and the service's top item is pruned as if the user kept it
// and its branches updated, so that it and what lies right in it stay.
void PruneStore()
{
    cWaitCursor wait;
    {
        zItemLocker locker(kListFolderzOID);
        if (auto* list = locker.GetPtrAs<zListFolder>())
            list->PruneChildren();
    }
    {
        zItemLocker locker(kCustomFolderzOID);
        if (auto* custom = locker.GetPtrAs<zItem>())
            PruneItem(*custom);
    }
    const bool usesTheService = ReadAppProfileInt("Preferences", "UseTheService", 0) != 0;
    zItemLocker locker(usesTheService ? kSuperFolderzOID : kChannelChangerzOID);
    auto* top = locker.GetPtrAs<zItem>();
    if (!top)
        return;
    const bool wasKept = top->HasFlag(zItem::kSubscribed);
    const bool wereBranchesKept = top->HasFlag(zItem::kExplicitLevelB);
    top->ChangeFlags(zItem::kSubscribed | zItem::kExplicitLevelB, true);
    PruneItem(*top);
    top->ChangeFlags(zItem::kSubscribed, wasKept);
    top->ChangeFlags(zItem::kExplicitLevelB, wereBranchesKept);
}

}   // namespace

void SessionConnecting()
{
    ShowConnectionState("Connecting....", true);
    ForBothLists([](zSMTaskManager& theList) { theList.ClearSessionFlag(); });
}

bool SessionConnected()
{
    // The task lists' status objects take the panel from here on; the toolbar's own waits,
    // still, until they leave it at the disconnection.
    zConnectionServices::Get().ShowConnectionBusy(false);
    zRegistrar::BroadcastConnectionState(true);
    zItemLocker taskList(kTaskManagerzOID);
    zItemLocker systemList(kSystemTaskManagerzOID);
    auto* user = taskList.GetPtrAs<zSMTaskManager>();
    auto* system = systemList.GetPtrAs<zSMTaskManager>();
    // The system list's runs write no session lines.
    if (system)
        system->SetLogging(false);
    if (user)
        user->OnConnected();
    if (system)
        system->OnConnected();
    if (!user || !system)
        return false;
    const bool isHeld = user->Suspend();
    const zOID yield = zSMYieldTask::Create(kTaskManagerzOID, "System Yield Task", {}, false);
    if (yield.IsNull()) {
        // Nothing would hand the session over: the Task List runs at once instead of waiting for it.
        user->Resume();
        return false;
    }
    system->AddTask(yield, false, true);
    system->RunTasks();
    return isHeld;
}

bool SessionDisconnecting(bool theAsk)
{
    if (!IsConnected())
        return true;
    bool isUserBusy = false;
    bool isSystemBusy = false;
    {
        zItemLocker taskList(kTaskManagerzOID);
        zItemLocker systemList(kSystemTaskManagerzOID);
        auto* user = taskList.GetPtrAs<zSMTaskManager>();
        auto* system = systemList.GetPtrAs<zSMTaskManager>();
        // Without the Task List there is nobody to ask about.
        isUserBusy = user && user->IsSessionBegun();
        isSystemBusy = user && system && system->IsSessionBegun();
    }
    if (theAsk && (isUserBusy || isSystemBusy)) {
        cMessageBox box(nullptr, isUserBusy ? kTaskListBusyBox : kTasksBusyBox);
        const uint16_t answer = box.Run();
        if (answer == kCancelAnswer)
            return false;
        if (answer == kFinishAnswer && isUserBusy) {
            zItemLocker taskList(kTaskManagerzOID);
            if (auto* user = taskList.GetPtrAs<zSMTaskManager>())
                user->SetDisconnectWhenFinished(true, true);
            return false;
        }
    }
    ForBothLists([](zSMTaskManager& theList) { theList.OnDisconnecting(); });
    ShowConnectionState("Disconnecting....", true);
    return true;
}

void SessionDisconnected()
{
    zRegistrar::BroadcastConnectionState(false);
    ShowNotConnected();
    if (!IsPruningOff())
        PruneStore();
    ForBothLists([](zSMTaskManager& theList) { theList.OnDisconnected(); });
    // A dropped line comes without SessionDisconnecting: the lists give the toolbar's panel back
    // only now, and the text shown before went with their status objects.
    ShowNotConnected();
}

void ShowNotConnected()
{
    ShowConnectionState(cDynString::FromResource(kStatusStrings, kNotConnectedText).View(), false);
}
