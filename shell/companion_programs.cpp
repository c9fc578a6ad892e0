/*
 * Finds, starts and notifies the daemon and the upgrade program. A daemon start checks the program
 * file, writes the login entry, launches the program and then posts the start notice; later
 * notices look for the daemon's window class first. The upgrade side formats a version for the
 * command line, launches the program with it, and can read such a version back out of a command
 * line. The directory chosen by SetDirectory is shared state: it decides which program files are
 * run and which daemon path goes into the login entry.
 */
#include "shell/companion_programs.h"

#include "platform/core/dyn_string.h"
#include "platform/core/process.h"
#include "platform/core/profile.h"
#include "platform/core/program_home.h"
#include "platform/frame/app_holders.h"
#include "platform/ui/application.h"
#include "platform/ui/program_link.h"
#include "platform/ui/win_constants.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zCompanionPrograms {

namespace {

fs::path& ChosenDirectory()
{
    // A local static is built at the first call, so the order in which other globals are built
    // does not matter.
    static fs::path theDirectory;
    return theDirectory;
}

bool IsRunnable(const fs::path& thePath)
{
    std::error_code theError;
    return fs::is_regular_file(thePath, theError) && access(thePath.c_str(), X_OK) == 0;
}

fs::path DaemonPath()
{
    return GetDirectory() / kDaemonProgram;
}

}   // namespace

fs::path GetDirectory()
{
    if (!ChosenDirectory().empty())
        return ChosenDirectory();
    std::error_code theError;
    fs::path theProgram = fs::read_symlink("/proc/self/exe", theError);
    return theError ? fs::path() : theProgram.parent_path();
}

void SetDirectory(fs::path theDirectory)
{
    ChosenDirectory() = std::move(theDirectory);
}

uint16_t FindDaemonWindow()
{
    return cProgramLink::Exists(kDaemonClass) ? kDaemonFound : kNoDaemon;
}

uint32_t PostDaemonMessage(uint16_t theCode, uint16_t theWindowHandle)
{
    // Non-zero does not mean success: 1 is a posted message, 0 a failed post, and 65535 says that
    // no daemon was found.
    if (uint16_t theFound = FindDaemonWindow(); theFound != kDaemonFound)
        return theFound;
    const uint16_t theMessage = cApplication::RegisterWindowMessage(kDaemonMessage);
    return cProgramLink::Post(kDaemonClass, theMessage, theCode, theWindowHandle) ? 1 : 0;
}

int EnsureDaemonRunning(uint16_t theWindowHandle)
{
    // A daemon that is already up is not sent the start notice here; only StartDaemon posts it.
    if (FindDaemonWindow() == kDaemonFound)
        return 1;
    return StartDaemon(theWindowHandle) ? 1 : 0;
}

int StartDaemon(uint16_t theWindowHandle)
{
    const fs::path theProgram = DaemonPath();
    if (!IsRunnable(theProgram))
        return 0;
    // The login entry is written before the launch and its result is ignored, so a failed write
    // does not stop the daemon from starting, and a failed launch leaves the entry in place.
    WriteAutostartEntry();
    // WinExec keeps the Windows convention that an answer below 32 is an error.
    if (cProcess::WinExec(theProgram, {"--home", cProgramHome::Get().string()}, cProcess::SW_SHOW) < 32)
        return 0;
    // A daemon still starting may miss this; it looks for a running client itself when it is up.
    PostDaemonMessage(kClientStarted, theWindowHandle);
    return 1;
}

fs::path GetAutostartPath()
{
    // A variable that is set but empty counts as unset. With neither variable usable the path is
    // empty, which the callers take as no entry.
    const char* theConfig = std::getenv("XDG_CONFIG_HOME");
    fs::path theBase;
    if (theConfig && *theConfig)
        theBase = theConfig;
    else if (const char* theHome = std::getenv("HOME"); theHome && *theHome)
        theBase = fs::path(theHome) / ".config";
    else
        return {};
    return theBase / "autostart" / "orvane-ovdaemon.desktop";
}

std::string QuoteExecArgument(std::string_view theText)
{
    // Inside the quotes the Exec rules escape " ` $ and \ with a backslash; the desktop entry's
    // string rules then double every backslash again, and % is the field-code mark.
    std::string theQuoted = "\"";
    // For example, a$b becomes "a\\$b" and 50% becomes "50%%", each with its surrounding quotes.
    for (char c : theText) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            theQuoted += "\\\\";
        if (c == '%')
            theQuoted += '%';
        theQuoted += c;
    }
    theQuoted += '"';
    return theQuoted;
}

bool WriteAutostartEntry()
{
    const fs::path thePath = GetAutostartPath();
    if (thePath.empty())
        return false;
    std::error_code theError;
    fs::create_directories(thePath.parent_path(), theError);
    const std::string theLine = QuoteExecArgument(DaemonPath().string()) + " --home " + QuoteExecArgument(cProgramHome::Get().string());
    // A line break would end the Exec key and turn the rest of the path into further lines of the
    // entry, so such a path is refused.
    for (char c : theLine)
        if (c == '\n' || c == '\r')
            return false;
    // The text goes to a side file that is renamed over the entry only after a good flush, so a
    // failed write leaves the former entry whole. A directory that could not be made shows up as a
    // failed flush too.
    const fs::path theNew = thePath.string() + ".new";
    {
        std::ofstream theFile(theNew, std::ios::binary | std::ios::trunc);
        theFile << "[Desktop Entry]\nType=Application\nName=Orvane scheduler\nExec=" << theLine
                << "\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n";
        if (!theFile.flush())
            return false;
    }
    fs::rename(theNew, thePath, theError);
    return !theError;
}

void RemoveAutostartEntry()
{
    const fs::path thePath = GetAutostartPath();
    std::error_code theError;
    if (!thePath.empty())
        fs::remove(thePath, theError);
}

std::string UpgradeFromVersion(const cProfile* theProfile)
{
    int32_t theMajor = 0;
    int32_t theMinor = GetProgramVersion();
    cDynString theText;
    if (theProfile && theProfile->ProfileReadString("KESDBG", "UPGRADEFROMVERSION", theText)) {
        // A value of "3.12" gives "03.12" and "2.150" gives "02.99". Without a point the defaults
        // stay, so program version 45 gives "00.45". The two-digit padding also makes the text
        // long enough for UpgradeVersionArgument, which wants at least five characters.
        const int32_t thePoint = theText.FindChar('.');
        if (thePoint >= 0) {
            theMajor = std::clamp<int32_t>(cString::ToInt(theText.Mid(0, thePoint)), 0, 99);
            theMinor = std::clamp<int32_t>(cString::ToInt(theText.Mid(thePoint + 1)), 0, 99);
        }
    }
    char theVersion[32];
    std::snprintf(theVersion, sizeof theVersion, "%2.2d.%2.2d", theMajor, theMinor);
    return theVersion;
}

bool IsUpgradeForced(const cProfile* theProfile)
{
    cDynString theText;
    return theProfile && theProfile->ProfileReadString("KESDBG", "FORCEUPGRADE", theText) && theText.View() == "PLOVER";
}

bool CloseUpgradeProgram()
{
    if (!cProgramLink::Exists(kUpgradeClass))
        return false;
    // True means that the close request was posted, not that the program has gone.
    return cProgramLink::Post(kUpgradeClass, WM_CLOSE, 0, 0);
}

bool StartUpgradeProgram(const std::string& theVersion)
{
    const fs::path theProgram = GetDirectory() / kUpgradeProgram;
    if (!IsRunnable(theProgram))
        return false;
    return cProcess::WinExec(theProgram, {theVersion}, cProcess::SW_SHOWMINIMIZED) >= 32;
}

}   // namespace zCompanionPrograms

std::string zCompanionPrograms::UpgradeVersionArgument(std::string_view theCommandLine)
{
    for (std::string_view theToken : cString::Tokens(theCommandLine, " \t\n")) {
        // In "ovupg 03.12" the first word fails for its letters and "03.12" is taken; "3.12" would
        // be too short.
        const bool isVersion = theToken.size() >= 5 && theToken.size() <= 12 && theToken.find('.') != std::string_view::npos
                               && theToken.find_first_not_of("0123456789.") == std::string_view::npos;
        if (isVersion)
            return std::string(theToken);
    }
    return "unknown";
}
