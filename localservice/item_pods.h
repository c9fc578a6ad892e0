#pragma once
// The pods of an item in the service store, as serving, uploads and seeding see them: which parts
// are pods, which content extents they make present, the held-content flag (0x1000) that only the
// last pod of each content class may carry (the client sets its held bit from that pod alone), and
// a pod's messages on the wire: its first message, then pod parts in offset order, at most 2048
// content bytes each, read through a reader of the service's own so that sessions never share one.

#include "localservice/stream_scheduler.h"
#include "items/oid.h"

#include <cstdint>
#include <memory>
#include <vector>

class lsItemPods {
public:
    // The pod parts of theItem in the store, ascending.
    static std::vector<uint16_t> Parts(const zOID& theItem);
    // The extent bits (0x100-0x800) of the pods present.
    static uint16_t PresentExtents(const zOID& theItem);
    // Gives the last pod of each content class the held flag and takes it from the others.
    static void NormalizeHeldFlags(const zOID& theItem);
    // Whether NormalizeHeldFlags would change nothing.
    static bool AreHeldFlagsNormal(const zOID& theItem);
    // The messages that carry pod thePart of theItem, made as they are taken: the content's first
    // step is read now, the rest in steps as the messages go. Nothing when the pod cannot be read.
    static std::shared_ptr<lsMessageSource> Messages(const zOID& theItem, uint16_t thePart);
};
