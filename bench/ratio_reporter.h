#pragma once
// A console reporter that keeps each benchmark's real time per iteration, so that a benchmark
// program can print its figures as ratios of runs made in the same process.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class cRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& theRuns) override
    {
        for (const Run& run : theRuns)
            myTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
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
