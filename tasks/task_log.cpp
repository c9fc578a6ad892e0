/*
 * Keeps the session log as one bounded text in memory and copies it to a file. The constructor
 * loads what an earlier run left, AddLine appends and drops the oldest bytes, and the whole file
 * is rewritten after every kLinesPerWrite lines or on request. Destroying the log writes it a last
 * time with a closing zero byte. Get returns null before Create and after Destroy.
 */
#include "tasks/task_log.h"

#include "platform/core/date_time_format.h"
#include "platform/core/program_home.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kLogStrings = 12838;
constexpr uint16_t kBegunLine = 1;
constexpr uint16_t kEndedLine = 2;

std::unique_ptr<zTaskLog>& TheLog()
{
    static std::unique_ptr<zTaskLog> theLog;
    return theLog;
}

std::filesystem::path PathOf(std::string_view theName)
{
    std::filesystem::path path{std::string(theName)};
    if (path.is_absolute())
        return path;
    try {
        return cProgramHome::Get() / path;
    } catch (...) {
        return {};   // no home: the log lives in memory only
    }
}

} // namespace

zTaskLog::zTaskLog(std::string_view theName) : myPath(PathOf(theName))
{
    if (myPath.empty())
        return;
    std::ifstream in(myPath, std::ios::binary);
    if (!in)
        return;
    std::vector<char> buffer(kMaxText);
    in.read(buffer.data(), std::streamsize(buffer.size()));
    // A file shorter than the buffer puts the stream in a failed state, so the byte count is used
    // instead. Without a zero byte all bytes read are kept.
    const size_t count = size_t(in.gcount());
    // The text ends at the zero byte a finished run leaves after it.
    const auto end = std::find(buffer.begin(), buffer.begin() + std::ptrdiff_t(count), '\0');
    myText = std::string_view(buffer.data(), size_t(end - buffer.begin()));
}

zTaskLog::~zTaskLog() { Write(true); }

zTaskLog* zTaskLog::Get() { return TheLog().get(); }

void zTaskLog::Create()
{
    if (!TheLog())
        TheLog() = std::make_unique<zTaskLog>();
}

void zTaskLog::Destroy() { TheLog().reset(); }

void zTaskLog::AddLine(std::string_view theText, bool theWriteNow)
{
    if (theText.empty())
        return;
    std::string text = myText.Std();
    text.append(theText);
    text.append("\r\n");
    // The cut is by bytes, not lines: a text ten bytes too long loses its first ten, perhaps
    // leaving half a line in front.
    if (text.size() > kMaxText)
        text.erase(0, text.size() - kMaxText);
    myText = text;
    if (++myLinesSinceWrite >= kLinesPerWrite || theWriteNow)
        Write(false);
}

void zTaskLog::Write(bool theWithEnd)
{
    // Restarts even when no file can be written, so the next try comes after another full count.
    myLinesSinceWrite = 0;
    if (myPath.empty())
        return;
    std::string_view text = myText.View();
    // A full text may begin in the middle of a line; it is written up to its last line end.
    if (text.size() == kMaxText) {
        // The + 2 keeps the line end itself; a full text without any is written as empty.
        const size_t last = text.rfind("\r\n");
        text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 2);
    }
    std::ofstream out(myPath, std::ios::binary | std::ios::trunc);
    if (!out)
        return;
    out.write(text.data(), std::streamsize(text.size()));
    if (theWithEnd)
        out.put('\0');
}

void zTaskLog::SessionBegun() { AddSessionLine(kBegunLine); }

void zTaskLog::SessionEnded() { AddSessionLine(kEndedLine); }

void zTaskLog::AddSessionLine(uint16_t theEntry)
{
    // One clock reading serves both date and time, so they cannot fall on different sides of
    // midnight.
    const uint32_t now = cDateTimeFormat::Now();
    std::string time = cDateTimeFormat::TimeOfDay().Format(now);
    // The half-day marker in capitals.
    for (size_t i = time.size() >= 2 ? time.size() - 2 : 0; i < time.size(); ++i)
        time[i] = char(std::toupper(static_cast<unsigned char>(time[i])));
    cDynString line = cDynString::FromResource(kLogStrings, theEntry);
    line.ReplaceArguments({cDateTimeFormat::Date().Format(now), time});
    AddLine(line.View(), false);
}
