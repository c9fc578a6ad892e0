#pragma once
// The wire layouts of pod content, in one place for the pod transfer objects and for the service
// end that serves pods. Each message begins with the storable part (class id, owner zOID, version)
// and goes on, little-endian:
//   1026 first message of a pod:       part (2), total size (4), flags (2), count n (2), n bytes
//   1027 first message of a file pod:  part (2), total size (4), flags (2), name (2 + k), count n
//                                      (2), n bytes
//   1124 every further message:        part (2), offset (4), count n (2), n bytes
// n is at most 2048. The bytes are the pod's content as stored (a file pod's compressed blocks).

#include "platform/core/dyn_string.h"
#include "store/forward.h"

#include <cstdint>

struct zPodWire {
    enum Layout : uint16_t { kContentPod = 1026, kFilePod = 1027, kPodPart = 1124 };
    static constexpr uint16_t kMaxChunk = 2048;

    // The fields after the storable part, up to the count. For kPodPart myPosition is the offset
    // of the bytes; for the first messages it is 0 and myTotalSize and myFlags are sent instead.
    struct Head {
        uint16_t myPart = 0;
        uint32_t myTotalSize = 0;
        uint16_t myFlags = 0;
        uint32_t myPosition = 0;
        cDynString myName;
        uint16_t myCount = 0;
    };

    // The bytes a message of theSize-byte content carries from thePosition: at most kMaxChunk.
    static uint16_t ChunkSize(uint32_t theSize, uint32_t thePosition);
    // The bytes WriteHead writes.
    static uint32_t HeadSize(Layout theLayout, const Head& theHead);
    // Writes theHead's fields of theLayout (the count included).
    static void WriteHead(zLinearizer& theTarget, Layout theLayout, const Head& theHead);
    // Reads them; a count above kMaxChunk is the decoding error.
    static void ReadHead(zDecompressor& theSource, Layout theLayout, Head& theHead);
    // The content bytes a message really carries: the count, or fewer when the message ends first.
    static uint32_t CarriedBytes(const zDecompressor& theSource, const Head& theHead);
};
