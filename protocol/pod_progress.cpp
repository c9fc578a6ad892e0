/*
 * Passes each written pod part to one replaceable callback, or drops it without one.
 */
#include "protocol/pod_progress.h"

namespace {

zPodPartHook theHook = nullptr;

} // namespace

void SetPodPartHook(zPodPartHook theNewHook) { theHook = theNewHook; }

void TellPodPartWritten(const zOID& theOwner, uint16_t thePart)
{
    if (theHook)
        theHook(theOwner, thePart);
}
