// What the local service stages from the parts of an upload group: the bytes of item records,
// secondaries and pod messages as they arrive (the first byte picks the priority tag and how the
// rest is cut into messages). Staging reads the pod heads itself and never builds a pod, so no
// input reaches a store; a group is only ever counted or dropped.

#include "localservice/service_store.h"
#include "localservice/upload_groups.h"
#include "items/oid.h"
#include "store/linearizer.h"
#include "store/pod_wire.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

namespace {

// A pod message as the client writes it: the storable part, the head, the content.
std::vector<uint8_t> PodMessage(uint16_t theClass, uint32_t theTotal, uint32_t thePosition, uint16_t theCount)
{
    zLinearizer out(0, zLinearizer::WireForm);
    out.WriteUShort(theClass);
    out.WritezOID(zOID(10'000'000u, uint16_t(4101)));
    out.WriteUShort(1);
    out.WriteUShort(3);
    if (theClass == zPodWire::kPodPart) {
        out.WriteULong(thePosition);
    } else {
        out.WriteULong(theTotal);
        out.WriteUShort(0x1200);
    }
    out.WriteUShort(theCount);
    for (uint16_t i = 0; i < theCount; ++i)
        out.WriteByte(uint8_t(i));
    return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 16 * 4097)
        return 0;
    lsServiceStore::RegisterClasses();
    lsUploadGroups groups(nullptr, 1 << 20);
    const lsUploadGroups::Circuit circuit{1, 4101, "demo", (data[0] & 1) != 0};
    // Each message is a 16-bit length, then that many bytes.
    std::span<const uint8_t> rest(data + 1, size - 1);
    while (rest.size() >= 2) {
        const size_t length = std::min<size_t>(rest[0] | (rest[1] << 8), rest.size() - 2);
        (void)groups.OnPart(circuit, rest.subspan(2, length), 0);
        rest = rest.subspan(2 + length);
    }
    if (groups.GetCount(1) > 1) {
        std::fprintf(stderr, "one circuit holds more than one group\n");
        std::abort();
    }
    (void)groups.Discard(1, 4101);
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    std::string seed(1, '\0');
    for (const std::vector<uint8_t>& message :
         {PodMessage(zPodWire::kContentPod, 3000, 0, 2048), PodMessage(zPodWire::kPodPart, 0, 2048, 952)}) {
        seed += char(message.size() & 0xFF);
        seed += char(message.size() >> 8);
        seed.append(message.begin(), message.end());
    }
    seeds.push_back(seed);
}
