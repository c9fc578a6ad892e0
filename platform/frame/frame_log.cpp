/*
 * Gathers the values of an entry in myLine and, at EndEntry, sends the finished line to the file
 * or to the window text. The file's size is counted in memory, so a write that would pass the cap
 * starts a new file first. Folding keeps a start time and a count for a kind, and the destructor
 * writes the counts still open. The clock and the installed log are shared by the whole process.
 */
#include "platform/frame/frame_log.h"

#include "platform/core/date_time_format.h"
#include "platform/core/program_home.h"
#include "platform/frame/time_stamp.h"

#include <memory>
#include <system_error>

namespace {

cFrameLog::Clock& LogClock()
{
    static cFrameLog::Clock theClock;
    return theClock;
}

uint32_t NowSeconds()
{
    // With no clock set, the time comes from the current time stamp.
    return LogClock() ? LogClock()() : cTimeStamp::Now().GetValue();
}

std::string CountText(uint32_t theCount)
{
    return " (" + std::to_string(theCount) + " more like it since the last such line)";
}

std::unique_ptr<cFrameLog>& InstalledLog()
{
    static std::unique_ptr<cFrameLog> theLog;
    return theLog;
}

std::filesystem::path PathOf(std::string_view theFileName)
{
    std::filesystem::path path(std::string{theFileName});
    if (path.is_absolute())
        return path;
    try {
        return cProgramHome::Get() / path;
    } catch (...) {
        return {};   // no home: the log keeps no file
    }
}

} // namespace

cFrameLog::cFrameLog(std::string_view theFileName) : myPath(PathOf(theFileName))
{
    SetAllCategories(true);
    if (myPath.empty())
        return;
    myFile.open(myPath, std::ios::out | std::ios::app | std::ios::binary);
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(myPath, error);
    // What the file already holds counts toward the cap; a size that cannot be read counts as 0.
    myFileBytes = error ? 0 : uint64_t(size);
}

cFrameLog::~cFrameLog()
{
    // An entry begun but not ended goes out first, or the first count below would be joined to it.
    if (!myLine.empty())
        EndEntry();
    for (auto& [kind, fold] : myFolds)
        if (fold.myCount > 0)
            LogLine(kind + ":" + CountText(fold.myCount));
}

void cFrameLog::SetClock(Clock theClock)
{
    LogClock() = std::move(theClock);
}

void cFrameLog::Append(std::string_view theText)
{
    if (!myLine.empty())
        myLine += ' ';
    myLine += theText;
}

void cFrameLog::LogWord(uint16_t theValue)
{
    Append(std::to_string(theValue));
}

void cFrameLog::LogLong(uint32_t theValue)
{
    Append(std::to_string(theValue));
}

void cFrameLog::LogText(std::string_view theText)
{
    Append(theText);
}

void cFrameLog::LogDateTime(std::time_t theTime)
{
    // Clamped, as a plain cast would wrap: a negative time becomes 0, one past UINT32_MAX becomes
    // UINT32_MAX.
    const uint32_t seconds = theTime <= 0 ? 0 : theTime > std::time_t(UINT32_MAX) ? UINT32_MAX : uint32_t(theTime);
    Append(cDateTimeFormat::FormatCTime(seconds));
}

void cFrameLog::EndEntry()
{
    // Emptied before the tests below, so an entry ended while logging is off is dropped and does
    // not lead the next one.
    std::string line;
    line.swap(myLine);
    if (!myIsEnabled)
        return;
    line += '\n';
    if (myTarget == Target::Window) {
        myWindowText.Append(line);
        // Cuts by bytes from the front, not by lines: at 32,800 bytes the first 35 go, which can
        // leave the oldest line without its beginning.
        if (myWindowText.GetLength() > kMaxWindowText)
            myWindowText.Remove(0, myWindowText.GetLength() - uint32_t(kMaxWindowText));
        return;
    }
    WriteToFile(line);
}

void cFrameLog::WriteToFile(const std::string& theLine)
{
    if (!myFile.is_open())
        return;
    // At 4,194,300 bytes a line of 10 starts a new file, since 4,194,310 passes the cap of
    // 4,194,304. An empty file takes its line whatever the length.
    if (myFileBytes > 0 && myFileBytes + theLine.size() > kMaxFileBytes)
        StartNewFile();
    myFile.write(theLine.data(), std::streamsize(theLine.size()));
    myFile.flush();
    if (!myFile)
        myFile.clear();   // a full disk loses this line, not the log
    else
        myFileBytes += theLine.size();
}

void cFrameLog::StartNewFile()
{
    // Closed first, because Windows can refuse to rename an open file.
    myFile.close();
    std::filesystem::path older = myPath;
    older += ".1";
    std::error_code error;
    std::filesystem::rename(myPath, older, error);
    // Truncated even when the rename failed: the cap holds either way.
    myFile.open(myPath, std::ios::out | std::ios::trunc | std::ios::binary);
    myFileBytes = 0;
}

void cFrameLog::LogLine(std::string_view theText)
{
    // The text joins an entry already begun: after LogWord(7), LogLine("done") writes "7 done".
    LogText(theText);
    EndEntry();
}

void cFrameLog::LogFolded(std::string_view theKind, std::string_view theText)
{
    const uint32_t now = NowSeconds();
    auto found = myFolds.find(theKind);
    // A new kind gets its entry and goes on to be written. A known one is only counted inside the
    // interval: started at second 100, it is counted at 159 and written at 160. A clock set back
    // below the start also writes, and the interval restarts from the earlier time.
    if (found == myFolds.end())
        found = myFolds.emplace(std::string(theKind), Fold{now, 0}).first;
    else if (now - found->second.myStart < kFoldSeconds && now >= found->second.myStart) {
        ++found->second.myCount;
        return;
    }
    Fold& fold = found->second;
    std::string line(theText);
    if (fold.myCount > 0)
        line += CountText(fold.myCount);
    fold = Fold{now, 0};
    LogLine(line);
}

uint32_t cFrameLog::GetFoldedCount(std::string_view theKind) const
{
    auto found = myFolds.find(theKind);
    return found == myFolds.end() ? 0 : found->second.myCount;
}

bool cFrameLog::IsCategoryOn(uint16_t theCategory) const
{
    // The range test comes first, since shifting by 32 or more would be undefined.
    return theCategory < CategoryCount && (myCategories >> theCategory & 1u);
}

void cFrameLog::SetCategory(uint16_t theCategory, bool theOn)
{
    if (theCategory >= CategoryCount)
        return;
    if (theOn)
        myCategories |= 1u << theCategory;
    else
        myCategories &= ~(1u << theCategory);
}

void cFrameLog::SetAllCategories(bool theOn)
{
    // One bit a category: 13 of them give 0x1FFF.
    myCategories = theOn ? (1u << CategoryCount) - 1u : 0u;
}

cFrameLog* GetFrameLog()
{
    return InstalledLog().get();
}

void SetFrameLog(std::unique_ptr<cFrameLog> theLog)
{
    InstalledLog() = std::move(theLog);
}
