#include "shell/model_services.h"

#include "items/item_services.h"
#include "platform/frame/app_holders.h"
#include "shell/kes_app.h"
#include "shell/surcharge.h"
#include "viewers/inspect_notifyee.h"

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

zShellItemServices theItemServices;

}   // namespace

void InstallModelServices()
{
    zItemServices::Install(&theItemServices);
}

void UninstallModelServices()
{
    zItemServices::Install(nullptr);
}
