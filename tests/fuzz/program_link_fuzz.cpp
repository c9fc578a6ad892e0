// Messages between the programs as they arrive on the socket. A packet that decodes must be the one
// the sender's encoder makes for what it holds, byte for byte.

#include "platform/ui/win_constants.h"
#include "platform/ui/program_link.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<cProgramLink::Packet> packet = cProgramLink::Decode(data, size);
    if (!packet)
        return 0;
    const std::vector<uint8_t> bytes = cProgramLink::Encode(*packet);
    if (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data))
        std::abort();
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    const cProgramLink::Packet kPackets[] = {
        {0x0111, 9197, 0, {}},                              // a command from outside
        {WM_POSTEDCOMMAND, 3, -2, {}},
        {WM_REGISTERED_FIRST, 1, 0x12345678, "OrvaneDaemonMessage"},
    };
    for (const cProgramLink::Packet& packet : kPackets) {
        const std::vector<uint8_t> bytes = cProgramLink::Encode(packet);
        seeds.emplace_back(bytes.begin(), bytes.end());
    }
}
