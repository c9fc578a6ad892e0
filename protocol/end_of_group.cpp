/*
 * Builds the group's closing request, keeping the given catalog in its base.
 */
#include "protocol/end_of_group.h"

zEndOfGroupSM::zEndOfGroupSM(uint16_t theCatalog) : zServiceRequest(kRequestCode) { SetCatalogID(theCatalog); }
