#pragma once
// What the mains of the benchmarks that run the client share: Google Benchmark set up to run each
// benchmark a number of times (so that each side's best run is compared: on a busy machine one
// run can be slowed down, never sped up; a repetitions flag given on the line wins), and a fresh
// temporary directory for the run.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline void InitializeRepeated(int theCount, char** theArguments, int theRepetitions)
{
    std::vector<char*> arguments(theArguments, theArguments + theCount);
    static std::string repetitions;
    repetitions = "--benchmark_repetitions=" + std::to_string(theRepetitions);
    arguments.insert(arguments.begin() + (theCount > 0 ? 1 : 0), repetitions.data());
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

// A new directory under /tmp named from thePrefix; empty when none could be made.
inline std::filesystem::path MakeRunDirectory(const std::string& thePrefix)
{
    std::string pattern = "/tmp/" + thePrefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}
