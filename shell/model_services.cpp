/*
 * Connects the model's service interfaces to the application: the classes here hold no data of
 * their own and pass a request on to the program, its toolbar, its user or a window class. The
 * program and its toolbar are looked up again at each call, so a request that comes while either
 * is absent does nothing or answers false. InstallModelServices hands out the addresses of the
 * four objects at the end of the unnamed namespace, and UninstallModelServices puts null in their
 * place.
 */
#include "shell/model_services.h"

#include "items/item_services.h"
#include "messaging/entry_inspector.h"
#include "messaging/entry_services.h"
#include "platform/frame/app_holders.h"
#include "protocol/connection_services.h"
#include "shell/bureaucrat_callback.h"
#include "shell/kes_app.h"
#include "shell/status_object.h"
#include "shell/surcharge.h"
#include "shell/toolbar.h"
#include "shell/user.h"
#include "tasks/task_services.h"
#include "tasks/todo_doc.h"
#include "tasks/toolbar_task_status_obj.h"
#include "viewers/inspect_notifyee.h"

#include <memory>

namespace {

class zShellItemServices : public zItemServices {
public:
    void OpenOnDesktop(zItem& theItem, zWaiter* theWaiter, int32_t theDesign, uint32_t theFlags) override
    {
        OpenItemOnDesktopAfter(theItem, theWaiter, theDesign, theFlags, OpeningNavigator::Get());
    }

    bool ConfirmSurcharge(const zOID& theItem) override
    {
        return zCheckSurcharge(theItem, GetApplication(), 0).Confirm(2) != 0;
    }

    bool IsEditorialMode() const override
    {
        const auto* app = dynamic_cast<const zzKesApp*>(GetApplication());
        return app && app->IsEditorialMode() != 0;
    }
};

// Null when there is no current application or when it is of another class, so callers have to
// test the result.
zzKesApp* Program() { return dynamic_cast<zzKesApp*>(cApplication::GetCurrent()); }

zKesToolbar* Toolbar()
{
    zzKesApp* theProgram = Program();
    return theProgram ? theProgram->GetToolbar() : nullptr;
}

class zShellConnectionServices : public zConnectionServices {
public:
    bool ConnectFor(cBureaucrat* theRequester) override
    {
        // True tells only that the request was handed to the program; how the connection turns out
        // is not known here. The callback is made with the requester's plain pointer, and
        // ForgetRequester is the way to withdraw it.
        zzKesApp* theProgram = Program();
        if (!theProgram)
            return false;
        theProgram->ConnectAsUser(std::make_unique<zBureaucratCallback>(theRequester));
        return true;
    }

    void ForgetRequester(const cBureaucrat* theRequester) override
    {
        if (zzKesApp* theProgram = Program())
            theProgram->ForgetConnectRequester(theRequester);
    }

    void ShowConnectionText(std::string_view theText) override
    {
        if (zKesToolbar* theToolbar = Toolbar())
            theToolbar->SetStatusText(theText);
    }

    void ShowConnectionBusy(bool theIsBusy) override
    {
        // Both the toolbar and its own status object may be absent, and then the busy state is
        // dropped.
        zKesToolbar* theToolbar = Toolbar();
        if (zKesStatusObj* theStatus = theToolbar ? theToolbar->GetOwnStatusObject() : nullptr)
            theStatus->SetBusy(theIsBusy ? 1 : 0);
    }
};

class zShellTaskServices : public zTaskServices {
public:
    void SetUpdateTime(const cTimeStamp& theTime) override
    {
        if (auto* theUser = dynamic_cast<zUser*>(GetAppUser()))
            theUser->SetUpdateTime(theTime);
    }

    bool IsScheduledRun() const override
    {
        const zzKesApp* theProgram = Program();
        return theProgram && theProgram->IsScheduledRun();
    }

    std::unique_ptr<zTaskStatusView> MakeToolbarStatus() override { return std::make_unique<zTlbTaskStatusObj>(); }

    void ShowOnToolbar(zTaskStatusView& theStatus) override
    {
        zKesToolbar* theToolbar = Toolbar();
        // The model knows only the zTaskStatusView interface, while the toolbar takes
        // zKesStatusObj. A view that is not also one of these is passed over without a message,
        // here and in RemoveFromToolbar.
        if (auto* theObject = dynamic_cast<zKesStatusObj*>(&theStatus); theToolbar && theObject)
            theToolbar->ShowStatusObject(theObject, true);
    }

    void RemoveFromToolbar(zTaskStatusView& theStatus) override
    {
        zKesToolbar* theToolbar = Toolbar();
        if (auto* theObject = dynamic_cast<zKesStatusObj*>(&theStatus); theToolbar && theObject)
            theToolbar->RemoveStatusObject(theObject);
    }

    zTaskListWindow* MakeTaskListWindow(const zOID& theList) override
    {
        return new zSMToDoDoc(theList, cApplication::GetCurrent());
    }
};

class zShellEntryServices : public zEntryServices {
public:
    void OpenInspector(const zOID& theEntry, zNavigator* theNavigator) override
    {
        zPersonInfoEntryInsp::Open(theEntry, theNavigator);
    }
};

// These have static storage because the interfaces are given their addresses: they have to outlive
// the time between installing and uninstalling.
zShellItemServices theItemServices;
zShellEntryServices theEntryServices;
zShellConnectionServices theConnectionServices;
zShellTaskServices theTaskServices;

}   // namespace

void InstallModelServices()
{
    zItemServices::Install(&theItemServices);
    zConnectionServices::Install(&theConnectionServices);
    zTaskServices::Install(&theTaskServices);
    zEntryServices::Install(&theEntryServices);
}

void UninstallModelServices()
{
    zItemServices::Install(nullptr);
    zConnectionServices::Install(nullptr);
    zTaskServices::Install(nullptr);
    zEntryServices::Install(nullptr);
}
