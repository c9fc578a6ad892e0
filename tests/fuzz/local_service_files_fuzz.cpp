// What the local service reads besides the wire: its members file, its id counters, its
// service.ini and the lines of its control socket. The first byte picks the reader; the files go
// into a directory of the run's own that is removed at exit.

#include "localservice/fault_command.h"
#include "localservice/id_counters.h"
#include "localservice/member_table.h"
#include "localservice/service_config.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

namespace {

const std::filesystem::path& TheRoot()
{
    static const std::filesystem::path theRoot = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "local-service-files-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return std::filesystem::path(pattern);
    }();
    static struct cRemove {
        ~cRemove()
        {
            std::error_code ignored;
            std::filesystem::remove_all(TheRoot(), ignored);
        }
    } theRemove;
    return theRoot;
}

void Write(const char* theName, std::string_view theText)
{
    std::ofstream(TheRoot() / theName, std::ios::binary | std::ios::trunc) << theText;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x10000)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0: {
        Write("members.txt", text);
        const lsMemberTable members = lsMemberTable::Load(TheRoot());
        for (const lsMemberTable::Member& member : members.GetMembers())
            (void)members.Find(member.myName);
        break;
    }
    case 1: {
        Write("counters.txt", text);
        const lsIdCounters counters = lsIdCounters::Load(TheRoot());
        (void)counters.PeekNext(4101);
        break;
    }
    case 2:
        Write("service.ini", text);
        (void)lsServiceConfig::Read(TheRoot());
        break;
    default: {
        std::string error;
        (void)lsFaultCommand::Parse(text, error);
        break;
    }
    }
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back(std::string("\0", 1) + "demo\t$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaA\teditor\n");
    seeds.push_back(std::string("\1") + "4101 10000005\n4112 10000000\n");
    seeds.push_back(std::string("\2") + "[Service]\nIdleTimeout=5\nMotd=Hello\n[Catalogs]\n4200=4300\n");
    for (const char* line : {"status 2054 14 once", "raw 4101 2708FFFF", "delay * 250", "notify Back soon."})
        seeds.push_back(std::string("\3") + line);
}
