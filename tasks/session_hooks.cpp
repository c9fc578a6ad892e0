#include "tasks/session_hooks.h"

#include "items/item_locker.h"
#include "items/registrar.h"
#include "items/transferable.h"
#include "platform/core/dyn_string.h"
#include "platform/frame/message_box.h"
#include "platform/frame/app_holders.h"
#include "protocol/connection_services.h"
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
    if (yield.IsNull())
        return false;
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
    ForBothLists([](zSMTaskManager& theList) { theList.OnDisconnected(); });
}

void ShowNotConnected()
{
    ShowConnectionState(cDynString::FromResource(kStatusStrings, kNotConnectedText).View(), false);
}
