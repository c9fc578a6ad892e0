#include "localservice/trace.h"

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
    std::string line;
    for (char c : theText)   // one line per entry, whatever a peer sent
        line += (c == '\n' || c == '\r') ? ' ' : c;
    ++myLastNumber;
    if (myFile) {
        const std::time_t now = std::time(nullptr);
        std::tm parts{};
        gmtime_r(&now, &parts);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &parts);
        std::fprintf(myFile, "%s %s\n", stamp, line.c_str());
        std::fflush(myFile);
    }
    myLines.push_back(std::move(line));
    if (myLines.size() > kKeptLines)
        myLines.pop_front();
}

std::vector<std::string> lsTrace::Since(uint64_t theMark) const
{
    std::vector<std::string> lines;
    const uint64_t first = myLastNumber - myLines.size() + 1;
    for (uint64_t number = std::max(first, theMark + 1); number <= myLastNumber; ++number)
        lines.push_back(myLines[size_t(number - first)]);
    return lines;
}
