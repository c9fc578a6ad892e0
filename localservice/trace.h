#pragma once
// The service's trace: one line per frame and message (direction, channel, class id, number,
// summary) appended to service.log, and the recent lines kept numbered in memory so that a test
// can take a mark and read what came after it. Callers never hand it a password: the login and
// 2082 are traced by name and outcome only.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class lsTrace {
public:
    static constexpr size_t kKeptLines = 20000;

    explicit lsTrace(const std::filesystem::path& theFile);
    ~lsTrace();
    lsTrace(const lsTrace&) = delete;
    lsTrace& operator=(const lsTrace&) = delete;

    void Line(std::string_view theText);
    // The number of the last line written; lines after it are "since" it.
    uint64_t Mark() const { return myLastNumber; }
    std::vector<std::string> Since(uint64_t theMark) const;

private:
    std::FILE* myFile = nullptr;
    uint64_t myLastNumber = 0;
    std::deque<std::string> myLines;   // the last kKeptLines, myLastNumber being the newest
};
