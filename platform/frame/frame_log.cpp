#include "platform/frame/frame_log.h"

#include "platform/core/date_time_format.h"
#include "platform/core/program_home.h"

#include <memory>

namespace {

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
    if (!myPath.empty())
        myFile.open(myPath, std::ios::out | std::ios::app | std::ios::binary);
}

cFrameLog::~cFrameLog()
{
    if (!myLine.empty())
        EndEntry();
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
    const uint32_t seconds = theTime <= 0 ? 0 : theTime > std::time_t(UINT32_MAX) ? UINT32_MAX : uint32_t(theTime);
    Append(cDateTimeFormat::FormatCTime(seconds));
}

void cFrameLog::EndEntry()
{
    std::string line;
    line.swap(myLine);
    if (!myIsEnabled)
        return;
    line += '\n';
    if (myTarget == Target::Window) {
        myWindowText.Append(line);
        if (myWindowText.GetLength() > kMaxWindowText)
            myWindowText.Remove(0, myWindowText.GetLength() - uint32_t(kMaxWindowText));
        return;
    }
    if (myFile.is_open()) {
        myFile.write(line.data(), std::streamsize(line.size()));
        myFile.flush();
        if (!myFile)
            myFile.clear();   // a full disk loses this line, not the log
    }
}

void cFrameLog::LogLine(std::string_view theText)
{
    LogText(theText);
    EndEntry();
}

bool cFrameLog::IsCategoryOn(uint16_t theCategory) const
{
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
