#pragma once
// zTaskLog: the session log, a text in memory and in "session.log" in the program's home, to which
// the Task List adds a line for each session start and end and one for each finished task. The
// text keeps its newest 32765 characters; the file is rewritten every tenth line and at the end.
// One exists while the program runs.

#include "platform/core/dyn_string.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

class zTaskLog {
public:
    static constexpr size_t kMaxText = 32765;
    static constexpr uint32_t kLinesPerWrite = 10;

    // Reads theName (relative names lie in the program's home); a file that cannot be read gives
    // an empty log.
    explicit zTaskLog(std::string_view theName = "session.log");
    // Writes the text one last time, followed by one zero byte.
    ~zTaskLog();
    zTaskLog(const zTaskLog&) = delete;
    zTaskLog& operator=(const zTaskLog&) = delete;

    // The program's log; null when there is none.
    static zTaskLog* Get();
    static void Create();
    static void Destroy();

    // Appends theText and a line end; the oldest characters go past the limit. The file is
    // written at every tenth line, or at once with theWriteNow.
    void AddLine(std::string_view theText, bool theWriteNow);
    void SessionBegun();
    void SessionEnded();
    const cDynString& GetText() const { return myText; }
    const std::filesystem::path& GetPath() const { return myPath; }

private:
    void Write(bool theWithEnd);
    void AddSessionLine(uint16_t theEntry);

    std::filesystem::path myPath;
    cDynString myText;
    uint32_t myLinesSinceWrite = 0;
};
