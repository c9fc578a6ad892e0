/*
 * Finds the entries that paths mean without regard to case, and runs file and directory operations
 * on them. The operations that change the disk turn their specs into paths with ToPath, which
 * leads back into Resolve here, then make the system call and map its error number to a Status;
 * ReadTextFile goes through cFile and raises instead. Resolve tries the path as spelled, then
 * another spelling of its last part, then walks part by part from the root. Relative paths start
 * from a current directory kept here for the whole process.
 */
#include "platform/core/file_system.h"

#include "platform/core/codepage.h"
#include "platform/core/dos_date_time.h"
#include "platform/core/file.h"
#include "platform/core/file_errors.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Empty until the directory is first asked for or set. As a static inside a function it is
// constructed on first use, so the start-up order of other files does not matter.
std::optional<fs::path>& CurrentDirectory()
{
    static std::optional<fs::path> theDirectory;
    return theDirectory;
}

bool Exists(const fs::path& thePath)
{
    // Links are followed, so a link whose target is gone counts as missing, as does a path that
    // cannot be examined.
    std::error_code ec;
    return fs::exists(thePath, ec);
}

bool IsDirectory(const fs::path& thePath)
{
    std::error_code ec;
    return fs::is_directory(thePath, ec);
}

bool IsParentMissing(const fs::path& thePath)
{
    auto parent = thePath.parent_path();
    return !parent.empty() && !IsDirectory(parent);
}

} // namespace

// ENOENT becomes FileNotFound here; MakeDirectory, RemoveDirectory, Rename and DeleteFile pick out
// their PathNotFound cases before they call this.
cFileSystem::Status cFileSystem::StatusFromErrno(int theErrno)
{
    switch (theErrno) {
    case 0:
        return Success;
    case ENOENT:
        return FileNotFound;
    case ENOTDIR:
        return PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
        return AccessDenied;
    case EEXIST:
        return FileExists;
    case EMFILE:
    case ENFILE:
        return TooManyOpenFiles;
    case EXDEV:
        return NotSameDevice;
    case ENOSPC:
    case EDQUOT:
        return DiskFull;
    default:
        return Failed;
    }
}

cFileSystem::Status cFileSystem::MakeDirectory(const cFileSpec& theDirectory)
{
    auto path = theDirectory.ToPath();
    if (::mkdir(path.c_str(), 0777) == 0)
        return Success;
    // Saved at once, since the IsDirectory test below makes system calls that may change errno.
    int error = errno;
    if (error == EEXIST)
        return IsDirectory(path) ? Success : FileExists;
    // For mkdir this means that a directory above the new one is missing, not the new one itself.
    if (error == ENOENT)
        return PathNotFound;
    return StatusFromErrno(error);
}

cFileSystem::Status cFileSystem::MakeDirectories(const cFileSpec& theDirectory)
{
    auto path = theDirectory.ToPath();
    std::error_code ec;
    fs::create_directories(path, ec);
    // What counts is that the directory is there at the end, even when the call reported an error.
    if (!ec || IsDirectory(path))
        return Success;
    return StatusFromErrno(ec.value());
}

cFileSystem::Status cFileSystem::RemoveDirectory(const cFileSpec& theDirectory)
{
    auto path = theDirectory.ToPath();
    if (::rmdir(path.c_str()) == 0)
        return Success;
    int error = errno;
    if (error == ENOENT)
        return PathNotFound;
    if (error == EEXIST)   // some file systems say this for a directory that is not empty
        return AccessDenied;
    return StatusFromErrno(error);
}

cFileSystem::Status cFileSystem::Rename(const cFileSpec& theFrom, const cFileSpec& theTo)
{
    auto from = theFrom.ToPath();
    auto to = theTo.ToPath();
    // DOS never replaced an existing target; a plain rename would, silently.
    int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // EINVAL also comes from moving a directory into itself; the plain rename then fails with it
    // again and the answer is Failed.
    if (result != 0 && errno == EINVAL) {   // a file system without the flag
        if (Exists(to))
            return FileExists;
        result = ::rename(from.c_str(), to.c_str());
    }
    if (result == 0)
        return Success;
    int error = errno;
    // ENOENT does not say which side is at fault. When the source exists, the target's directory
    // must be missing; when the source's own directory is missing it is a path error too.
    // Otherwise the source file is what is missing.
    if (error == ENOENT)
        return Exists(from) || IsParentMissing(from) ? PathNotFound : FileNotFound;
    return StatusFromErrno(error);
}

cFileSystem::Status cFileSystem::DeleteFile(const cFileSpec& theFile)
{
    auto path = theFile.ToPath();
    if (::unlink(path.c_str()) == 0)
        return Success;
    int error = errno;
    if (error == ENOENT && IsParentMissing(path))
        return PathNotFound;
    return StatusFromErrno(error);
}

cFileSystem::Status cFileSystem::SetFileDateTime(const cFileSpec& theFile, uint16_t theDate, uint16_t theTime)
{
    auto path = theFile.ToPath();
    struct timespec times[2];
    // UTIME_OMIT leaves the access time as it is and makes tv_sec meaningless; only the write time
    // in times[1] is set.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = cDosDateTime(theDate, theTime).ToTime();
    times[1].tv_nsec = 0;
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0)
        return Success;
    return StatusFromErrno(errno);
}

uint32_t cFileSystem::GetFreeSpace(const cFileSpec& theDirectory)
{
    struct statvfs info {};
    // A failed query answers the largest value, so an unknown amount does not look like a full
    // disk.
    if (::statvfs(theDirectory.ToPath().c_str(), &info) != 0)
        return 0xFFFFFFFFu;
    // Widened before multiplying, as the product often passes 32 bits: 2,000,000 blocks of 4096
    // bytes are 8,192,000,000 and are answered as 0xFFFFFFFF.
    unsigned long long bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

fs::path cFileSystem::GetCurrentDirectory()
{
    auto& current = CurrentDirectory();
    if (!current) {
        std::error_code ec;
        auto path = fs::current_path(ec);
        // Remembered from the first call on, so a later change of the process's working directory
        // has no effect here. The root stands in when the system gives no answer.
        current = ec ? fs::path("/") : path;
    }
    return *current;
}

cFileSystem::Status cFileSystem::SetCurrentDirectory(const cFileSpec& theDirectory)
{
    auto path = theDirectory.ToPath();
    if (!IsDirectory(path))
        return PathNotFound;
    // ToPath has already made the path absolute against the old current directory. The process's
    // own working directory is not changed.
    CurrentDirectory() = path;
    return Success;
}

cDynString cFileSystem::ReadTextFile(const cFileSpec& theFile, uint32_t theLimit)
{
    cFile file(theFile);
    file.Open(cFile::ReadOnly);
    uint32_t length = file.GetLength();
    // A file of exactly theLimit bytes passes. On the throw, the destructor of file closes it.
    if (length > theLimit)
        throw xIOFailed("cannot read " + theFile.ToPath().string() + ": " + std::to_string(length) +
                            " bytes where a text file may have " + std::to_string(theLimit),
                        theFile.ToPath().string());
    cDynString text;
    text.SetLength(length);
    uint32_t count = length;
    file.Read(text.GetBuffer(), count);
    text.Truncate(count);   // the file may have shrunk meanwhile
    file.Close();
    return text;
}

std::string cFileSystem::ToLowerName(std::string_view theName)
{
    std::string bytes = Utf8ToCp1252(theName);
    // The name survives the round trip only when all its characters are in the code page; then
    // accented letters fold as well, "Ä.POD" to "ä.pod".
    if (Cp1252ToUtf8(bytes) == theName) {
        for (auto& c : bytes)
            c = static_cast<char>(Cp1252ToLower(static_cast<uint8_t>(c)));
        return Cp1252ToUtf8(bytes);
    }
    // Not all in the code page: fold what is ASCII and keep the rest.
    std::string name(theName);
    for (auto& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

bool cFileSystem::IsSameNameIgnoringCase(std::string_view theLeft, std::string_view theRight)
{
    return theLeft == theRight || ToLowerName(theLeft) == ToLowerName(theRight);
}

namespace {

// An entry of theDirectory spelled otherwise than theName, which is known to be missing as given:
// the name in lower case (as missing parts are created) with one stat, else the first of the
// names that fold to it.
std::optional<fs::path> FindOtherSpelling(const fs::path& theDirectory, std::string_view theName)
{
    std::string wanted = cFileSystem::ToLowerName(theName);
    // When theName is already in lower case, the caller has found it missing and a second stat
    // would tell nothing new.
    if (wanted != theName && Exists(theDirectory / wanted))
        return theDirectory / wanted;
    DIR* directory = ::opendir(theDirectory.c_str());
    if (!directory)
        return std::nullopt;
    // Folding keeps a name's length in bytes, so only names of the wanted length are folded.
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(directory)) {
        std::string_view name(entry->d_name);
        // Taking the smallest match keeps the result independent of the order readdir gives: of
        // "A.pod" and "A.Pod", the second is chosen.
        if (name.size() == wanted.size() && cFileSystem::ToLowerName(name) == wanted && (!best || name < *best))
            best = std::string(name);
    }
    ::closedir(directory);
    if (!best)
        return std::nullopt;
    return theDirectory / *best;
}

} // namespace

std::optional<fs::path> cFileSystem::FindIgnoringCase(const fs::path& theDirectory, std::string_view theName)
{
    if (theName.empty())
        return std::nullopt;
    // The spelling as given first, with one stat.
    if (Exists(theDirectory / fs::path(theName)))
        return theDirectory / fs::path(theName);
    return FindOtherSpelling(theDirectory, theName);
}

namespace {

enum class Lookup { OtherSpellings, LowerCaseOnly };

fs::path Resolve(const fs::path& thePath, Lookup theLookup)
{
    // Removes "." and ".." by text alone before anything is looked up, so "x/../a" works even when
    // x does not exist.
    fs::path absolute = (thePath.is_absolute() ? thePath : cFileSystem::GetCurrentDirectory() / thePath).lexically_normal();
    if (Exists(absolute))
        return absolute;
    // Most often only the last part is spelled otherwise: its directory exists as spelled.
    fs::path parent = absolute.parent_path();
    // False for the root and for a path ending in a separator, which has no last name; those go to
    // the walk below.
    const bool hasName = absolute.has_filename() && parent != absolute;
    if (hasName && IsDirectory(parent)) {
        std::string name = absolute.filename().string();
        // Missing as spelled: that was the stat above.
        if (theLookup == Lookup::OtherSpellings)
            if (auto found = FindOtherSpelling(parent, name))
                return *found;
        // A new file in an existing directory ends here: the directory keeps its spelling and only
        // the name is lowered.
        return parent / cFileSystem::ToLowerName(name);
    }
    // An own file's directories are found as any path's, its name only as spelled or in lower case.
    if (hasName && theLookup == Lookup::LowerCaseOnly) {
        // Recurses one level at most, since a lookup with OtherSpellings cannot enter this branch.
        const fs::path directory = Resolve(parent, Lookup::OtherSpellings);
        const fs::path name = absolute.filename();
        return Exists(directory / name) ? directory / name : directory / cFileSystem::ToLowerName(name.string());
    }
    // Each part is looked up in the directory resolved so far. With only "/home/u" on disk,
    // "/home/U/New/A.pod" becomes "/home/u/new/a.pod".
    fs::path resolved = absolute.root_path();
    bool missing = false;
    for (const auto& part : absolute.relative_path()) {
        std::string name = part.string();
        if (name.empty()) {   // the trailing separator of a directory text
            // Appending the empty part keeps the trailing separator.
            resolved /= part;
            continue;
        }
        if (!missing) {
            if (auto found = cFileSystem::FindIgnoringCase(resolved, name)) {
                resolved = *found;
                continue;
            }
            // Nothing below a missing part can exist, so the remaining parts are lowered without a
            // search.
            missing = true;
        }
        resolved /= cFileSystem::ToLowerName(name);
    }
    return resolved;
}

} // namespace

fs::path cFileSystem::ResolvePath(const fs::path& thePath) { return Resolve(thePath, Lookup::OtherSpellings); }

fs::path cFileSystem::ResolveOwnPath(const fs::path& thePath) { return Resolve(thePath, Lookup::LowerCaseOnly); }
