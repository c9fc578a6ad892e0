#pragma once
// The file-system calls the system makes directly (the DOS ones): make and remove a directory,
// rename, delete, set a file's date and time, free space, the program's current directory, and
// reading a whole text file. Expected outcomes come back as a status with the DOS error numbers
// the callers test; nothing here changes the process's working directory.

#include "platform/core/dyn_string.h"
#include "platform/core/file_spec.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

class cFileSystem {
public:
    // DOS error numbers, so that callers test the values they always tested.
    enum Status : uint16_t {
        Success = 0,
        FileNotFound = 2,
        PathNotFound = 3,
        TooManyOpenFiles = 4,
        AccessDenied = 5,        // also: a directory that is not empty, a file where a directory is
        NotSameDevice = 17,
        DiskFull = 39,
        Failed = 31,             // any other failure
        FileExists = 80,
    };

    // Makes one directory; one that exists already is a success.
    static Status MakeDirectory(const cFileSpec& theDirectory);
    // Makes a directory and every missing directory above it.
    static Status MakeDirectories(const cFileSpec& theDirectory);
    // Removes an empty directory.
    static Status RemoveDirectory(const cFileSpec& theDirectory);
    // Renames or moves a file or directory; refuses (FileExists) to replace an existing target.
    static Status Rename(const cFileSpec& theFrom, const cFileSpec& theTo);
    // Deletes a file; FileNotFound when there is none, AccessDenied for a directory.
    static Status DeleteFile(const cFileSpec& theFile);
    // Sets a file's write date and time from the DOS packed values (local time).
    static Status SetFileDateTime(const cFileSpec& theFile, uint16_t theDate, uint16_t theTime);
    // Free bytes for the user on the file system that holds theDirectory, clamped to 32 bits;
    // 0xFFFFFFFF when the question cannot be answered.
    static uint32_t GetFreeSpace(const cFileSpec& theDirectory);

    // The program's own current directory (the process's working directory until one is set);
    // relative specs are taken from it.
    static std::filesystem::path GetCurrentDirectory();
    // PathNotFound when theDirectory is no directory.
    static Status SetCurrentDirectory(const cFileSpec& theDirectory);

    // The whole content of a text file, as bytes. Raises the file errors, and xIOFailed for a file
    // longer than theLimit bytes.
    static constexpr uint32_t kTextFileLimit = 16u << 20;
    static cDynString ReadTextFile(const cFileSpec& theFile, uint32_t theLimit = kTextFileLimit);

    // Names without regard to case: the existing entry of theDirectory whose name matches theName
    // (UTF-8) folded to one case; the exact name when it exists; the first in name order otherwise.
    static std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& theDirectory,
                                                                 std::string_view theName);
    // theName (UTF-8) in lower case: letters of Windows-1252 and ASCII; others stay.
    static std::string ToLowerName(std::string_view theName);
    // Whether two names (UTF-8) are the same without regard to case.
    static bool IsSameNameIgnoringCase(std::string_view theLeft, std::string_view theRight);
    // An absolute path with every existing part found without regard to case and the parts that
    // do not exist in lower case; relative paths are taken from the current directory.
    static std::filesystem::path ResolvePath(const std::filesystem::path& thePath);
    // The same for a file the program names itself and writes in lower case: a last part missing
    // as spelled is taken in lower case without a search of its directory for other spellings.
    static std::filesystem::path ResolveOwnPath(const std::filesystem::path& thePath);

    // The DOS status of a system error number.
    static Status StatusFromErrno(int theErrno);
};
