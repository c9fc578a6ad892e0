// Linked into every fuzz program beside its target: makes the run's private home before the fuzzer
// starts, and writes the target's seeds instead of fuzzing when asked to (-orvane_write_seeds=DIR).

#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The fuzzer calls LLVMFuzzerInitialize once before the first input, so the environment is set
// before a target or a library reads it. theHome is filled there, handed out by OrvaneFuzzHome and
// deleted at exit. With the seed flag the process exits during initialization and runs no input.
std::filesystem::path theHome;

void RemoveHome()
{
    // The error_code overload keeps remove_all from reporting failure by an exception, which would
    // terminate the program inside an exit handler.
    std::error_code ignored;
    std::filesystem::remove_all(theHome, ignored);
}

void MakeHome()
{
    // mkdtemp replaces the six X characters in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane_fuzz_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    theHome = pattern;
    std::filesystem::create_directory(theHome / "runtime");
    std::filesystem::permissions(theHome / "runtime", std::filesystem::perms::owner_all);
    setenv("ORVANE_HOME", theHome.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (theHome / "runtime").c_str(), 1);
    // Libraries that keep caches or settings (fontconfig, Qt) keep them here too.
    setenv("XDG_DATA_HOME", theHome.c_str(), 1);
    setenv("XDG_CACHE_HOME", theHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", theHome.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Exit steps run in reverse order, so statics that a target makes later are destroyed before
    // their directory goes.
    std::atexit(RemoveHome);
}

int WriteSeeds(const std::filesystem::path& theDirectory)
{
    std::vector<std::string> seeds;
    OrvaneFuzzSeeds(seeds);
    std::filesystem::create_directories(theDirectory);
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(theDirectory / ("seed_" + std::to_string(i)), std::ios::binary);
        out.write(seeds[i].data(), std::streamsize(seeds[i].size()));
        if (!out) {
            std::fprintf(stderr, "cannot write seed %zu to %s\n", i, theDirectory.c_str());
            return 1;
        }
    }
    std::printf("%zu seeds written to %s\n", seeds.size(), theDirectory.c_str());
    // A target that gives no seeds counts as a failure.
    return seeds.empty() ? 1 : 0;
}

} // namespace

const std::filesystem::path& OrvaneFuzzHome() { return theHome; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    MakeHome();
    constexpr char kSeedFlag[] = "-orvane_write_seeds=";
    // sizeof counts the closing null, hence the minus 1: 20 characters are compared and skipped,
    // leaving DIR.
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], kSeedFlag, sizeof kSeedFlag - 1) == 0)
            std::exit(WriteSeeds((*argv)[i] + sizeof kSeedFlag - 1));
    return 0;
}
