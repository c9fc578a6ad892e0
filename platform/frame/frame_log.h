#pragma once
// The diagnostic log: entries appended to a text file, "ov1.log" in the program home for the
// application's log, any other name for a log of its own ("testtp.log"). An entry is a line of
// values (16-bit, 32-bit, text, the 24-character date-time form) separated by blanks; EndEntry
// ends the line. Deleting the log closes its file. The log never fails its caller: a file that
// cannot be opened or written loses its lines, nothing more.
//
// Its switches are the ones the test harness drives: logging on and off, to disk or to the window
// (kept in memory for the log viewer), and the logging categories.

#include "platform/core/object.h"
#include "platform/core/dyn_string.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

class cFrameLog : public cObject {
    OV_CLASS(cFrameLog, cObject)

    enum class Target { Disk, Window };
    // The logging categories of the harness's menu, in its order.
    enum Category : uint16_t {
        Commands = 0, Drawing, Edit, KeyboardEvents, KeyboardNavigation, Print, Rewrap, Scrolling,
        Selection, Storage, Styling, TextMove, Translation, CategoryCount
    };
    static constexpr const char* kApplicationLogName = "ov1.log";
    static constexpr size_t kMaxWindowText = 32765;

    // A relative name lives in the program home; an absolute path is taken as it is.
    explicit cFrameLog(std::string_view theFileName);
    ~cFrameLog() override;

    void LogWord(uint16_t theValue);
    void LogLong(uint32_t theValue);
    void LogText(std::string_view theText);
    void LogDateTime(std::time_t theTime);   // local time, "Wed Dec  9 00:20:00 1992"
    void EndEntry();
    // A whole entry of one text.
    void LogLine(std::string_view theText);

    bool IsEnabled() const { return myIsEnabled; }
    void SetEnabled(bool theOn) { myIsEnabled = theOn; }
    Target GetTarget() const { return myTarget; }
    void SetTarget(Target theTarget) { myTarget = theTarget; }
    bool IsCategoryOn(uint16_t theCategory) const;
    void SetCategory(uint16_t theCategory, bool theOn);
    void SetAllCategories(bool theOn);
    // Whether an entry of theCategory would be written now.
    bool IsLogging(uint16_t theCategory) const { return myIsEnabled && IsCategoryOn(theCategory); }

    const std::filesystem::path& GetPath() const { return myPath; }
    bool IsOpen() const { return myFile.is_open(); }
    // The newest lines logged to the window, at most kMaxWindowText bytes.
    const cDynString& GetWindowText() const { return myWindowText; }

private:
    void Append(std::string_view theText);

    std::filesystem::path myPath;
    std::ofstream myFile;
    std::string myLine;
    cDynString myWindowText;
    Target myTarget = Target::Disk;
    uint32_t myCategories = 0;
    bool myIsEnabled = true;
};

// The log installed in the framing library (the application's diagnostic log); null when none.
cFrameLog* GetFrameLog();
// Installs theLog, deleting the one before; null removes it.
void SetFrameLog(std::unique_ptr<cFrameLog> theLog);
