#pragma once
// A console reporter that keeps each benchmark's real time per iteration, so that a benchmark
// program can print its figures as ratios of runs made in the same process. Run with repetitions,
// a benchmark keeps its best repetition: a busy machine slows runs down, never speeds them up.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class cRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& theRuns) override
    {
        for (const Run& run : theRuns) {
            if (run.run_type == Run::RT_Aggregate)
                continue;
            const double time = run.GetAdjustedRealTime();
            auto [at, isNew] = myTimes.emplace(run.benchmark_name(), time);
            if (!isNew)
                at->second = std::min(at->second, time);
        }
        ConsoleReporter::ReportRuns(theRuns);
    }
    // The time of theOurs over that of theReference; 0 when either did not run.
    double TimeRatio(const std::string& theOurs, const std::string& theReference) const
    {
        if (!myTimes.count(theOurs) || !myTimes.count(theReference))
            return 0;
        return myTimes.at(theOurs) / myTimes.at(theReference);
    }
    // The throughput of theOurs over that of theReference: the inverse time ratio; 0 when either
    // did not run.
    double ThroughputRatio(const std::string& theOurs, const std::string& theReference) const
    {
        const double ratio = TimeRatio(theOurs, theReference);
        return ratio > 0 ? 1 / ratio : 0;
    }

private:
    std::map<std::string, double> myTimes;
};

// Google Benchmark's start with every benchmark run 5 times, so that each side's best can be
// compared: on a busy machine one run can be slowed down, never sped up. A repetitions flag
// given on the line wins.
inline void InitializeWithRepetitions(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=5";
    arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), repetitions);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
}
