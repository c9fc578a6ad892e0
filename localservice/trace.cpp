/*
 * Writes time-stamped lines to a size-bounded file and keeps the newest ones numbered in memory.
 * Line sends text to both; LineFrom sends it to memory every time, but to the file only until its
 * peer and kind have used up their share of the current period. WriteFolded then closes the period
 * with a count, driven by LineFrom, Flush and the destructor. These counts go to the file alone
 * and take no number.
 */
#include "localservice/trace.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

namespace {

std::string OneLine(std::string_view theText)
{
    std::string line(theText);
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return line;
}

// The first two words without their digits: "in HELLO", "out REFUSE", "end of", "protocol error:".
std::string KindOf(std::string_view theWhat)
{
    // Dropping digits keeps changing numbers from making new kinds: "in HELLO 12" and "in HELLO
    // 13" both give "in HELLO", the second space ending the scan.
    std::string kind;
    int words = 0;
    for (const char c : theWhat) {
        if (c == ' ' && ++words == 2)
            break;
        if (!std::isdigit(static_cast<unsigned char>(c)))
            kind += c;
    }
    return kind;
}

} // namespace

lsTrace::lsTrace(const std::filesystem::path& theFile, uint64_t theMaxBytes, std::function<uint64_t()> theClock)
    : myPath(theFile), myMaxBytes(theMaxBytes), myClock(std::move(theClock))
{
    // If the open fails, Write does nothing while the lines in memory still work.
    myFile = std::fopen(theFile.c_str(), "a");
    std::error_code error;
    myFileBytes = std::filesystem::file_size(theFile, error);
    if (error)
        myFileBytes = 0;
}

lsTrace::~lsTrace()
{
    // UINT64_MAX closes every period whatever its age, and must come while the file is still open.
    WriteFolded(UINT64_MAX);
    if (myFile)
        std::fclose(myFile);
}

void lsTrace::Keep(std::string theLine)
{
    ++myLastNumber;
    myLines.push_back(std::move(theLine));
    if (myLines.size() > kKeptLines)
        myLines.pop_front();
}

void lsTrace::Write(std::string_view theLine)
{
    if (!myFile)
        return;
    if (const std::time_t now = std::time(nullptr); now != myStampTime) {
        std::tm parts{};
        gmtime_r(&now, &parts);
        std::strftime(myStamp, sizeof myStamp, "%Y-%m-%d %H:%M:%S", &parts);
        myStampTime = now;
    }
    std::fputs(myStamp, myFile);
    std::fputc(' ', myFile);
    std::fwrite(theLine.data(), 1, theLine.size(), myFile);
    std::fputc('\n', myFile);
    myFileBytes += std::strlen(myStamp) + 2 + theLine.size();
    if (myFileBytes < myMaxBytes)
        return;
    // Past its size the file becomes the one old file kept, and the trace goes on in a new one.
    std::fclose(myFile);
    std::filesystem::path old = myPath;
    old += ".1";
    std::error_code error;
    std::filesystem::rename(myPath, old, error);
    // When the rename fails the full file is still in place, so "w" empties it to keep the size
    // bound, at the cost of its lines.
    myFile = std::fopen(myPath.c_str(), error ? "w" : "a");
    myFileBytes = 0;
}

void lsTrace::Line(std::string_view theText)
{
    // One line per entry, whatever a peer sent.
    std::string line = OneLine(theText);
    Write(line);
    Keep(std::move(line));
}

void lsTrace::LineFrom(std::string_view thePeer, std::string_view theWhat, std::string_view theText)
{
    const uint64_t now = myClock();
    // Finished periods are erased before the lookup, so this line then starts a new one instead of
    // adding to the old count.
    WriteFolded(now);
    std::string line = OneLine(theText);
    Fold& fold = myFolds[{std::string(thePeer), KindOf(theWhat)}];
    if (fold.myCount == 0)
        fold.myStartMs = now;
    // With 25 lines in a period, 20 are written, the 21st becomes the example, and the closing
    // line says 5 more.
    if (++fold.myCount <= kFreeLinesPerKind)
        Write(line);
    else if (fold.myExample.empty())
        fold.myExample = line;
    Keep(std::move(line));
}

void lsTrace::WriteFolded(uint64_t theNowMs)
{
    for (auto at = myFolds.begin(); at != myFolds.end();) {
        const Fold& fold = at->second;
        if (theNowMs != UINT64_MAX && theNowMs - fold.myStartMs < kFoldMs) {
            ++at;
            continue;
        }
        if (fold.myCount > kFreeLinesPerKind)
            Write("from " + (at->first.first.empty() ? std::string("-") : at->first.first) + ": "
                  + std::to_string(fold.myCount - kFreeLinesPerKind) + " more lines like this one in "
                  + std::to_string(kFoldMs / 1000) + " s: " + fold.myExample);
        at = myFolds.erase(at);
    }
}

void lsTrace::Flush()
{
    WriteFolded(myClock());
    if (myFile)
        std::fflush(myFile);
}

std::vector<std::string> lsTrace::Since(uint64_t theMark) const
{
    std::vector<std::string> lines;
    const uint64_t first = myLastNumber - myLines.size() + 1;
    for (uint64_t number = std::max(first, theMark + 1); number <= myLastNumber; ++number)
        lines.push_back(myLines[size_t(number - first)]);
    return lines;
}
