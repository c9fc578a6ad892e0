#pragma once
// The service's trace: one line per frame and message (direction, channel, class id, number,
// summary; the messages of a stream sent in a row share one line) appended to service.log, and
// the recent lines kept numbered in memory so that a test can take a mark and read what came
// after it. Callers never hand it a password: the login and 2082 are traced by name and outcome
// only.
//
// The file is bounded: past its size it moves to service.log.1 (replacing the one before) and a
// new one begins. Lines of lines that have not logged in come at a stranger's pace: of each kind
// (its first two words) from one peer, the first few a minute reach the file and the rest are
// counted, and one line says how many there were when the minute is over.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class lsTrace {
public:
    static constexpr size_t kKeptLines = 20000;
    static constexpr uint32_t kFreeLinesPerKind = 20;
    static constexpr uint64_t kFoldMs = 60'000;

    // theClock gives the milliseconds the folding counts its minutes in.
    lsTrace(const std::filesystem::path& theFile, uint64_t theMaxBytes, std::function<uint64_t()> theClock);
    ~lsTrace();
    lsTrace(const lsTrace&) = delete;
    lsTrace& operator=(const lsTrace&) = delete;

    // Lines reach the file through its buffer: the service's loop flushes it before it waits, so
    // a download of many messages is not a file write per message.
    void Line(std::string_view theText);
    // A line caused by a peer that has not logged in; theWhat is the part that gives its kind.
    void LineFrom(std::string_view thePeer, std::string_view theWhat, std::string_view theText);
    void Flush();
    // The number of the last line written; lines after it are "since" it.
    uint64_t Mark() const { return myLastNumber; }
    std::vector<std::string> Since(uint64_t theMark) const;

private:
    void Keep(std::string theLine);
    void Write(std::string_view theLine);
    // Writes the count of each minute that is over.
    void WriteFolded(uint64_t theNowMs);

    std::filesystem::path myPath;
    std::FILE* myFile = nullptr;
    uint64_t myMaxBytes;
    uint64_t myFileBytes = 0;
    std::function<uint64_t()> myClock;
    std::time_t myStampTime = -1;   // the second myStamp shows
    char myStamp[32] = {};
    uint64_t myLastNumber = 0;
    std::deque<std::string> myLines;   // the last kKeptLines, myLastNumber being the newest
    struct Fold {
        uint64_t myStartMs = 0;
        uint32_t myCount = 0;       // lines of the minute so far
        std::string myExample;      // the first line not written
    };
    std::map<std::pair<std::string, std::string>, Fold> myFolds;   // by peer and kind
};
