// The upgrade program's command line, as any caller may give it: the version it shows is
// "unknown" or one word of digits and points, 5 to 12 long.

#include "shell/companion_programs.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    return OrvaneFuzzRun([&] {
        const std::string version = zCompanionPrograms::UpgradeVersionArgument(line);
        const bool isWord = version.size() >= 5 && version.size() <= 12
                            && version.find_first_not_of("0123456789.") == std::string::npos
                            && line.find(version) != std::string_view::npos;
        if (version != "unknown" && !isWord) {
            std::fprintf(stderr, "the version shown is \"%s\"\n", version.c_str());
            std::abort();
        }
    });
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back(zCompanionPrograms::UpgradeFromVersion(nullptr));
    seeds.push_back("00.10");
    seeds.push_back("--minimised 01.02 extra");
    seeds.push_back("1.2.3.4.5.6.7.8");
    seeds.push_back("");
}
