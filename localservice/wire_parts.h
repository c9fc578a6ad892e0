#pragma once
// What the service sends, as it goes out: a stored object or an answer in the transfer form that
// its class writes with option word 1, class id first and no request code, as one message.

#include "localservice/stream_scheduler.h"

#include <cstdint>

class zTransferable;

class lsWireParts {
public:
    static constexpr size_t kMaxMessage = 4096;
    // A full list (3,220 bytes) and an all-added delta (4,024 bytes) of this many fit a message.
    static constexpr size_t kMaxFolderChildren = 400;
    // Bit 0x0001 of an item record's flag word: the item changed since the client's copy, which
    // then drops its secondary and pods.
    static constexpr uint16_t kChangedFlag = 0x0001;

    // theObject's transfer form (a stored part or an answer); with theIsChanged, an item record
    // carries kChangedFlag.
    static lsStreamScheduler::Message Record(zTransferable& theObject, bool theIsChanged);
};
