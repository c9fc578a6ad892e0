#include "items/item_services.h"

void zItemServices::OpenOnDesktop(zItem&, zWaiter*, int32_t, uint32_t) {}

bool zItemServices::ConfirmSurcharge(const zOID&) { return true; }

bool zItemServices::IsEditorialMode() const { return false; }
