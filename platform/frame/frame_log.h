#pragma once
// The diagnostic log: entries appended to a text file, "ov1.log" in the program home for the
// application's log, any other name for a log of its own ("testtp.log"). An entry is a line of
// values (16-bit, 32-bit, text, the 24-character date-time form) separated by blanks; EndEntry
// ends the line. Deleting the log closes its file. The log never fails its caller: a file that
// cannot be opened or written loses its lines, nothing more.
//
// A file that reaches kMaxFileBytes is moved aside to its name with ".1" (replacing the one there)
// and begun anew, so a log takes at most twice that on disk. Lines that a peer can cause at its
// own pace go through LogFolded: one line a kind an interval, with the count of the others.
//
// Its switches are the ones the test harness drives: logging on and off, to disk or to the window
// (kept in memory for the log viewer), and the logging categories.

#include "platform/core/object.h"
#include "platform/core/dyn_string.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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
    static constexpr uint64_t kMaxFileBytes = 4u << 20;
    static constexpr uint32_t kFoldSeconds = 60;
    // Seconds for the folding intervals; tests give their own.
    using Clock = std::function<uint32_t()>;
    static void SetClock(Clock theClock);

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
    // theText as a line when it is the first of theKind in kFoldSeconds; otherwise only counted.
    // The count of a kind goes with its next line written, or with the log's end.
    void LogFolded(std::string_view theKind, std::string_view theText);
    // How many lines of theKind were counted and not written since its last line.
    uint32_t GetFoldedCount(std::string_view theKind) const;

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
    void WriteToFile(const std::string& theLine);
    void StartNewFile();

    struct Fold {
        uint32_t myStart = 0;
        uint32_t myCount = 0;
    };

    std::filesystem::path myPath;
    std::ofstream myFile;
    uint64_t myFileBytes = 0;
    std::map<std::string, Fold, std::less<>> myFolds;   // one a kind of the code's: few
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
