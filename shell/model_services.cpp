#include "shell/model_services.h"

#include "items/item_services.h"
#include "platform/frame/app_holders.h"
#include "protocol/connection_services.h"
#include "shell/bureaucrat_callback.h"
#include "shell/kes_app.h"
#include "shell/status_object.h"
#include "shell/surcharge.h"
#include "shell/toolbar.h"
#include "viewers/inspect_notifyee.h"

#include <memory>

namespace {

class zShellItemServices : public zItemServices {
public:
    void OpenOnDesktop(zItem& theItem, zWaiter* theWaiter, int32_t theDesign, uint32_t theFlags) override
    {
        OpenItemOnDesktopAfter(theItem, theWaiter, theDesign, theFlags);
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
        zKesToolbar* theToolbar = Toolbar();
        if (zKesStatusObj* theStatus = theToolbar ? theToolbar->GetOwnStatusObject() : nullptr)
            theStatus->SetBusy(theIsBusy ? 1 : 0);
    }
};

zShellItemServices theItemServices;
zShellConnectionServices theConnectionServices;

}   // namespace

void InstallModelServices()
{
    zItemServices::Install(&theItemServices);
    zConnectionServices::Install(&theConnectionServices);
}

void UninstallModelServices()
{
    zItemServices::Install(nullptr);
    zConnectionServices::Install(nullptr);
}
