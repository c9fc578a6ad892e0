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
