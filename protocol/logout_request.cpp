/*
 * Builds the logout request; one that is read keeps circuit id 0, so GetCatalogID falls back to
 * the base class.
 */
#include "protocol/logout_request.h"

zLogoutRequestSR::zLogoutRequestSR(uint32_t theCircuitID) : zServiceRequest(kRequestCode), myCircuitID(theCircuitID) {}

zLogoutRequestSR::zLogoutRequestSR(zDecompressor& theSource) : zServiceRequest(theSource), myCircuitID(0) {}
