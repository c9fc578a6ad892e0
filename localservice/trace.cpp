#include "localservice/trace.h"

#include <algorithm>
#include <ctime>

lsTrace::lsTrace(const std::filesystem::path& theFile)
{
    myFile = std::fopen(theFile.c_str(), "a");
}

lsTrace::~lsTrace()
{
    if (myFile)
        std::fclose(myFile);
}

void lsTrace::Line(std::string_view theText)
{
    // One line per entry, whatever a peer sent.
    std::string line(theText);
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    ++myLastNumber;
    if (myFile) {
        if (const std::time_t now = std::time(nullptr); now != myStampTime) {
            std::tm parts{};
            gmtime_r(&now, &parts);
            std::strftime(myStamp, sizeof myStamp, "%Y-%m-%d %H:%M:%S", &parts);
            myStampTime = now;
        }
        std::fputs(myStamp, myFile);
        std::fputc(' ', myFile);
        std::fwrite(line.data(), 1, line.size(), myFile);
        std::fputc('\n', myFile);
    }
    myLines.push_back(std::move(line));
    if (myLines.size() > kKeptLines)
        myLines.pop_front();
}

void lsTrace::Flush()
{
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
