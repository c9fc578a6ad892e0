// The answers about one id are written as their message part alone; the service puts the id after
// it, as it sends them. A fuzz target that reads its own writing of such an answer adds the id.
#pragma once

#include "protocol/new_zoid_request.h"
#include "protocol/small_responses.h"

#include <cstdint>
#include <vector>

inline void AddServiceID(zTransferable& theMessage, std::vector<uint8_t>& theBytes)
{
    const zOID* id = nullptr;
    if (auto* newID = dynamic_cast<zNewzOIDResponseSM*>(&theMessage))
        id = &newID->GetzOID();
    else if (auto* about = dynamic_cast<zItemAnswerSM*>(&theMessage))
        id = &about->GetzOID();
    if (id)
        theBytes.insert(theBytes.end(), id->GetBytes(), id->GetBytes() + 8);
}
