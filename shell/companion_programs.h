#pragma once
// The two programs the client works with: the scheduler daemon (ovdaemon), which it tells when it
// starts (101), exits (103) and after the preferences were saved (106), and which it starts when
// automatic connection is switched on; and the upgrade program (ovupg), started when the service
// asks for an upgrade. Both are found beside the running program and started by absolute path with
// an argument vector; the notices travel over the window layer's per-user sockets.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class cProfile;

namespace zCompanionPrograms {

inline constexpr std::string_view kDaemonClass = "KestrinDaemonClass";
inline constexpr std::string_view kDaemonMessage = "KestrinDaemonMsg";
inline constexpr std::string_view kDaemonProgram = "ovdaemon";
inline constexpr std::string_view kUpgradeClass = "OVUPG";
inline constexpr std::string_view kUpgradeTitle = "Orvane Upgrade";
inline constexpr std::string_view kUpgradeProgram = "ovupg";
// The main window's name for messages from the other programs (9197 from the daemon).
inline constexpr std::string_view kClientClass = "zMDIAppDesktop";

enum Notice : uint16_t { kClientStarted = 101, kClientExiting = 103, kPreferencesSaved = 106 };

// FindDaemonWindow's answers: found, or no daemon listens.
inline constexpr uint16_t kDaemonFound = 0;
inline constexpr uint16_t kNoDaemon = 0xFFFF;

// Where the companion programs are: the running program's own directory unless one was set.
std::filesystem::path GetDirectory();
void SetDirectory(std::filesystem::path theDirectory);   // empty: the running program's again

uint16_t FindDaemonWindow();
// Posts theCode with theWindowHandle in lParam's low word; the poster's answer, or the finder's.
uint32_t PostDaemonMessage(uint16_t theCode, uint16_t theWindowHandle);
// 1 when the daemon runs or has been started (and told 101), else 0.
int EnsureDaemonRunning(uint16_t theWindowHandle);
int StartDaemon(uint16_t theWindowHandle);

// The desktop's autostart entry that starts the daemon at login, in $XDG_CONFIG_HOME/autostart
// (~/.config/autostart): written with a quoted command line, removed when automatic connection
// goes off.
std::filesystem::path GetAutostartPath();
bool WriteAutostartEntry();
void RemoveAutostartEntry();
// A word of a desktop entry's Exec line, quoted so that blanks and the special characters of the
// line stay part of it.
std::string QuoteExecArgument(std::string_view theText);

// The version the upgrade program is told to upgrade from, "MM.mm": [KESDBG] UPGRADEFROMVERSION
// when it holds a point (each number held to 0..99), else 00 and the program's version number.
std::string UpgradeFromVersion(const cProfile* theProfile);
// The version on the upgrade program's command line: the first word of digits and points, 5 to 12
// long with a point in it; "unknown" when there is none (anything else is not the client's).
std::string UpgradeVersionArgument(std::string_view theCommandLine);
// Whether [KESDBG] FORCEUPGRADE holds exactly "PLOVER".
bool IsUpgradeForced(const cProfile* theProfile);
// Asks a running upgrade program to close; false when none runs.
bool CloseUpgradeProgram();
// Starts the upgrade program with theVersion; false when its file is missing or it did not start.
bool StartUpgradeProgram(const std::string& theVersion);

}   // namespace zCompanionPrograms
