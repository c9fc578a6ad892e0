#include "items/item_services.h"

namespace {

zItemServices*& Installed()
{
    static zItemServices* theServices = nullptr;
    return theServices;
}

}   // namespace

void zItemServices::OpenOnDesktop(zItem&, zWaiter*, int32_t, uint32_t) {}

bool zItemServices::ConfirmSurcharge(const zOID&) { return true; }

bool zItemServices::IsEditorialMode() const { return false; }

zItemServices& zItemServices::Get()
{
    static zItemServices theNone;
    return Installed() ? *Installed() : theNone;
}

void zItemServices::Install(zItemServices* theServices) { Installed() = theServices; }
