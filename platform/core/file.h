#pragma once
// The class library's file object: one file of a spec, opened in a mode, read and
// written at its own position (pread and pwrite, so several objects on one file never disturb
// each other). Failures raise the file errors of file_errors.h by the system's error number.

#include "platform/core/file_spec.h"
#include "platform/core/stream.h"

#include <cstdint>
#include <string>

class cFile : public cStream {
    OV_CLASS(cFile, cStream)

    // Open-mode words. The access is one of ReadOnly, WriteOnly, ReadWrite; DenyWrite keeps others from
    // opening the file for writing while it is open (an advisory lock that every cFile honours);
    // Create makes the file, or empties it when it exists.
    enum Mode : uint16_t {
        ReadOnly = 0x0000,
        WriteOnly = 0x0001,
        ReadWrite = 0x0002,
        DenyWrite = 0x0020,
        Create = 0x1000,
        CreateReadWrite = 0x1002,
    };

    cFile() = default;
    explicit cFile(const cFileSpec& theSpec) : mySpec(theSpec) {}
    ~cFile() override;   // closes, quietly

    const cFileSpec& GetSpec() const { return mySpec; }
    void SetSpec(const cFileSpec& theSpec);   // raises xFileAlreadyOpenForWriting while open
    bool IsOpen() const { return myFd >= 0; }
    bool IsWritable() const { return myFd >= 0 && myWritable; }

    // The file's length; asks the file system when the file is closed.
    uint32_t GetLength() override;
    // Cuts or extends the file; the position stays. Raises xCantResizeClosedFile when closed and
    // xFileNotOpenForWriting when open for reading only.
    bool SetLength(uint32_t theLength) override;
    // Sets disk space aside for theCount bytes from theStart without changing the length, so that
    // writes there need not find it block by block. Only a hint: where the file system cannot (or
    // the disk is full), nothing changes and the writes report what fails.
    void Reserve(uint32_t theStart, uint32_t theCount);
    // Raises xBadPosition when closed. A writable file may be positioned past its end (it grows
    // when written there); a read-only one raises xAttemptToPositionAfterEndOfFile instead of
    // landing elsewhere.
    uint32_t Seek(uint32_t thePosition) override;
    // Opens in theMode at position 0. Raises xBadAccessMode for an unknown mode, the errors of the
    // system's answer, xCantOpenLockedFileForWriting when writing is asked while another holds the
    // file with DenyWrite, and xCantDenyOthersAccessBecauseOfExistingAccess when DenyWrite is
    // asked while another has it open for writing. Opening an open file again raises
    // xFileAlreadyOpenForWriting when it is open for writing, and otherwise reopens it.
    bool Open(uint16_t theMode) override;
    // Raises xCantCloseAlreadyClosedFile when closed.
    bool Close() override;
    // Reads up to theCount bytes; false when none were left. Raises xCantReadClosedFile.
    bool Read(void* theBuffer, uint32_t& theCount) override;
    // Writes all theCount bytes or raises: xFileNotOpenForWriting, xDiskFull, xIOFailed, ...
    bool Write(const void* theBuffer, uint32_t& theCount) override;

    // Closes the file when open and deletes it: true when deleted, false when there was no such
    // file; other failures raise.
    bool Delete();
    // Makes a new empty file unless an entry of the name exists in any case: false then. The test
    // and the making are one step, so nothing made meanwhile is emptied. Other failures raise.
    static bool CreateNew(const cFileSpec& theSpec);

private:
    void TakeLocks(uint16_t theMode, const std::string& thePath);

    cFileSpec mySpec;
    int myFd = -1;
    bool myWritable = false;
    uint16_t myAccess = ReadOnly;
};
