#pragma once
// The class library's file errors. Every one carries the path it was about and the system error
// number (0 when the library found the failure itself). The run loop maps them to message codes
// by class, subclasses before their group's base; xFileError has no code of its own and is there
// so that one catch takes every file failure.

#include "platform/core/library_errors.h"

#include <string>

class xFileError : public xClassLibraryError {
    OV_CLASS(xFileError, xClassLibraryError)
    explicit xFileError(std::string theDetail = {}, std::string thePath = {}, int theErrno = 0);

    const std::string& GetPath() const { return myPath; }   // as the file system has it (UTF-8)
    int GetErrno() const { return myErrno; }

private:
    std::string myPath;
    int myErrno;
};

// Access and sharing: the file is held by others, or the user may not have it.
class xFileAccessError : public xFileError {
    OV_CLASS(xFileAccessError, xFileError)
    using xFileError::xFileError;
};

class xCantDenyOthersAccessBecauseOfExistingAccess : public xFileAccessError {
    OV_CLASS(xCantDenyOthersAccessBecauseOfExistingAccess, xFileAccessError)
    using xFileAccessError::xFileAccessError;
};

class xCantOpenLockedFileForWriting : public xFileAccessError {
    OV_CLASS(xCantOpenLockedFileForWriting, xFileAccessError)
    using xFileAccessError::xFileAccessError;
};

class xFileAlreadyOpenForWriting : public xFileAccessError {
    OV_CLASS(xFileAlreadyOpenForWriting, xFileAccessError)
    using xFileAccessError::xFileAccessError;
};

class xUserDoesNotHaveAccessPrivilege : public xFileAccessError {
    OV_CLASS(xUserDoesNotHaveAccessPrivilege, xFileAccessError)
    using xFileAccessError::xFileAccessError;
};

// A bad argument: an access mode, a name, a spec or a position that cannot be.
class xFileArgumentError : public xFileError {
    OV_CLASS(xFileArgumentError, xFileError)
    using xFileError::xFileError;
};

class xBadAccessMode : public xFileArgumentError {
    OV_CLASS(xBadAccessMode, xFileArgumentError)
    using xFileArgumentError::xFileArgumentError;
};

class xBadFileName : public xFileArgumentError {
    OV_CLASS(xBadFileName, xFileArgumentError)
    using xFileArgumentError::xFileArgumentError;
};

class xBadFileSpecification : public xFileArgumentError {
    OV_CLASS(xBadFileSpecification, xFileArgumentError)
    using xFileArgumentError::xFileArgumentError;
};

class xBadPosition : public xFileArgumentError {
    OV_CLASS(xBadPosition, xFileArgumentError)
    using xFileArgumentError::xFileArgumentError;
};

class xDiskFull : public xFileError {
    OV_CLASS(xDiskFull, xFileError)
    using xFileError::xFileError;
};

// Positions and reads outside the file: one code for the three, so no base of their own.
class xAttemptToPositionAfterEndOfFile : public xFileError {
    OV_CLASS(xAttemptToPositionAfterEndOfFile, xFileError)
    using xFileError::xFileError;
};

class xAttemptToPositionBeforeStartOfFile : public xFileError {
    OV_CLASS(xAttemptToPositionBeforeStartOfFile, xFileError)
    using xFileError::xFileError;
};

class xAttemptToReadAfterEndOfFile : public xFileError {
    OV_CLASS(xAttemptToReadAfterEndOfFile, xFileError)
    using xFileError::xFileError;
};

// An operation on a file that is not open.
class xClosedFileError : public xFileError {
    OV_CLASS(xClosedFileError, xFileError)
    using xFileError::xFileError;
};

class xCantCloseAlreadyClosedFile : public xClosedFileError {
    OV_CLASS(xCantCloseAlreadyClosedFile, xClosedFileError)
    using xClosedFileError::xClosedFileError;
};

class xCantReadClosedFile : public xClosedFileError {
    OV_CLASS(xCantReadClosedFile, xClosedFileError)
    using xClosedFileError::xClosedFileError;
};

class xCantResizeClosedFile : public xClosedFileError {
    OV_CLASS(xCantResizeClosedFile, xClosedFileError)
    using xClosedFileError::xClosedFileError;
};

class xFileNotOpenForWriting : public xFileError {
    OV_CLASS(xFileNotOpenForWriting, xFileError)
    using xFileError::xFileError;
};

class xIOFailed : public xFileError {
    OV_CLASS(xIOFailed, xFileError)
    using xFileError::xFileError;
};

// The file, the device or the volume is locked.
class xFileLockError : public xFileError {
    OV_CLASS(xFileLockError, xFileError)
    using xFileError::xFileError;
};

class xFileLocked : public xFileLockError {
    OV_CLASS(xFileLocked, xFileLockError)
    using xFileLockError::xFileLockError;
};

class xHardwareLocked : public xFileLockError {
    OV_CLASS(xHardwareLocked, xFileLockError)
    using xFileLockError::xFileLockError;
};

class xVolumeLocked : public xFileLockError {
    OV_CLASS(xVolumeLocked, xFileLockError)
    using xFileLockError::xFileLockError;
};

class xNoDefaultVolume : public xFileError {
    OV_CLASS(xNoDefaultVolume, xFileError)
    using xFileError::xFileError;
};

// Something on the way to the file does not exist.
class xFileNotFoundError : public xFileError {
    OV_CLASS(xFileNotFoundError, xFileError)
    using xFileError::xFileError;
};

class xDirectoryNotFound : public xFileNotFoundError {
    OV_CLASS(xDirectoryNotFound, xFileNotFoundError)
    using xFileNotFoundError::xFileNotFoundError;
};

class xFileNotFound : public xFileNotFoundError {
    OV_CLASS(xFileNotFound, xFileNotFoundError)
    using xFileNotFoundError::xFileNotFoundError;
};

class xVolumeNotFound : public xFileNotFoundError {
    OV_CLASS(xVolumeNotFound, xFileNotFoundError)
    using xFileNotFoundError::xFileNotFoundError;
};

class xTooManyFilesOpen : public xFileError {
    OV_CLASS(xTooManyFilesOpen, xFileError)
    using xFileError::xFileError;
};

// A file failure of no known kind.
class xUnknownFile : public xFileError {
    OV_CLASS(xUnknownFile, xFileError)
    using xFileError::xFileError;
};

// Raises the file error that stands for a system error number of theWhat on thePath: ENOENT is
// xFileNotFound, or xDirectoryNotFound when the file's directory is missing; EACCES and EPERM
// xUserDoesNotHaveAccessPrivilege; ENOSPC and EDQUOT xDiskFull; EMFILE and ENFILE
// xTooManyFilesOpen; EIO xIOFailed; an unknown number xUnknownFile. The message reads
// "cannot open /x/y: No such file or directory" for theWhat "open".
[[noreturn]] void RaiseFileError(int theErrno, const std::string& thePath, const char* theWhat);
