/*
 * Turns a system error number into a thrown exception whose class tells callers what kind of
 * failure it was. RaiseFileError builds the message, picks the class in one switch and throws
 * through the Raise template, handing the path and the number along in the exception. The number
 * alone decides, except for ENOENT, where the disk is asked once more.
 */
#include "platform/core/file_errors.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

xFileError::xFileError(std::string theDetail, std::string thePath, int theErrno)
    : xClassLibraryError(std::move(theDetail)), myPath(std::move(thePath)), myErrno(theErrno)
{
}

namespace {

// ENOENT says nothing about which part is missing: DOS told a missing file (2) from a missing
// directory (3), and callers make the directories only in the second case.
bool IsDirectoryMissing(const std::string& thePath)
{
    std::error_code ec;
    auto parent = std::filesystem::path(thePath).parent_path();
    // A bare name such as "a.txt" has no parent part and counts as a missing file, not a missing
    // directory. With ec the test reports no exception of its own: a parent that cannot be
    // examined counts as missing.
    return !parent.empty() && !std::filesystem::is_directory(parent, ec);
}

template <class Error>
[[noreturn]] void Raise(const std::string& theMessage, const std::string& thePath, int theErrno)
{
    throw Error(theMessage, thePath, theErrno);
}

} // namespace

void RaiseFileError(int theErrno, const std::string& thePath, const char* theWhat)
{
    std::string message = std::string("cannot ") + theWhat + " " + thePath + ": " + std::strerror(theErrno);
    // No case needs a break: Raise is [[noreturn]], so control leaves at the throw and cannot run
    // into the next group.
    switch (theErrno) {
    case ENOENT:
        if (IsDirectoryMissing(thePath))
            Raise<xDirectoryNotFound>(message, thePath, theErrno);
        Raise<xFileNotFound>(message, thePath, theErrno);
    case ENOTDIR:
        Raise<xDirectoryNotFound>(message, thePath, theErrno);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        Raise<xVolumeNotFound>(message, thePath, theErrno);
    case EACCES:
    case EPERM:
        Raise<xUserDoesNotHaveAccessPrivilege>(message, thePath, theErrno);
    case EROFS:
        Raise<xVolumeLocked>(message, thePath, theErrno);
    case EBUSY:
        Raise<xHardwareLocked>(message, thePath, theErrno);
    case EAGAIN:
    case EDEADLK:
    case ETXTBSY:
        Raise<xFileLocked>(message, thePath, theErrno);
    case ENOSPC:
    case EDQUOT:
        Raise<xDiskFull>(message, thePath, theErrno);
    case EMFILE:
    case ENFILE:
        Raise<xTooManyFilesOpen>(message, thePath, theErrno);
    case ENAMETOOLONG:
    case EILSEQ:
        Raise<xBadFileName>(message, thePath, theErrno);
    case EISDIR:
    case ELOOP:
    case EINVAL:
        Raise<xBadFileSpecification>(message, thePath, theErrno);
    case EFBIG:
    case EOVERFLOW:
        Raise<xBadPosition>(message, thePath, theErrno);
    case EBADF:
        Raise<xFileNotOpenForWriting>(message, thePath, theErrno);
    case EIO:
        Raise<xIOFailed>(message, thePath, theErrno);
    default:
        Raise<xUnknownFile>(message, thePath, theErrno);
    }
}
