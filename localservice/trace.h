#pragma once
// The service's trace: one line per frame and message (direction, channel, class id, number,
// summary; the messages of a stream sent in a row share one line) appended to service.log, and
// the recent lines kept numbered in memory so that a test can take a mark and read what came
// after it. Callers never hand it a password: the login and 2082 are traced by name and outcome
// only.

#include <cstdint>
#include <cstdio>
#include <ctime>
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

    // Lines reach the file through its buffer: the service's loop flushes it before it waits, so
    // a download of many messages is not a file write per message.
    void Line(std::string_view theText);
    void Flush();
    // The number of the last line written; lines after it are "since" it.
    uint64_t Mark() const { return myLastNumber; }
    std::vector<std::string> Since(uint64_t theMark) const;

private:
    std::FILE* myFile = nullptr;
    std::time_t myStampTime = -1;   // the second myStamp shows
    char myStamp[32] = {};
    uint64_t myLastNumber = 0;
    std::deque<std::string> myLines;   // the last kKeptLines, myLastNumber being the newest
};
