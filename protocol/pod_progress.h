#pragma once
// The further parts of an arriving pod go straight to the pod, past the waiters; what shows a
// download's progress hears of each of them here. One hook for the program, installed by the task
// lists; none by default.

#include "items/oid.h"

#include <cstdint>

using zPodPartHook = void (*)(const zOID& theOwner, uint16_t thePart);

void SetPodPartHook(zPodPartHook theHook);
// A part of pod thePart of theOwner was written.
void TellPodPartWritten(const zOID& theOwner, uint16_t thePart);
