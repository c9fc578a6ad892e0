#pragma once
// The program's writable home: where it keeps the files a Windows program keeps beside itself
// (orvane.ini, the data, backup and core directories, the logs). It is $ORVANE_HOME, else the
// --home option, else $XDG_DATA_HOME/orvane, else ~/.local/share/orvane; found once, made when
// missing, and asked again after Reset. It holds the password's digest and the store, so it is
// the user's alone (mode 700), whatever the umask or whoever made it.

#include "platform/core/file_spec.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class cProgramHome {
public:
    // The home directory, made when missing; raises a file error when it cannot be made.
    static const std::filesystem::path& Get();
    // The home as a directory spec whose text ends with the separator.
    static cFileSpec GetSpec();
    // The --home option of the command line; call before the first Get.
    static void SetHomeOption(std::string_view theDirectory);
    // The value of "--home DIR" or "--home=DIR" among the arguments, when there is one.
    static std::optional<std::string> FindHomeOption(int argc, const char* const* argv);
    // Forgets the home found and the option, so the next Get looks again (tests change the
    // environment between runs).
    static void Reset();
    // Takes every access of the group and of others from the file or directory at thePath.
    static void KeepPrivate(const std::filesystem::path& thePath);

    // The rule itself, over given values (null or empty = unset); relative directories are taken
    // from the process's working directory. Answers nothing when no value gives a home.
    static std::optional<std::filesystem::path> Locate(const char* theOrvaneHome, const char* theOption,
                                                       const char* theXdgDataHome, const char* theUserHome);
};

// The program file's spec as the system knows it: the home directory and the name of
// the running program ("orvane"), so that its directory is the program's directory.
cFileSpec GetModuleFileSpec();
