/*
 * Reads, writes, sizes and deletes one file through a POSIX descriptor, with positions and lengths
 * held to 32 bits. Open checks the mode, opens the path, takes the sharing locks and only then
 * empties the file if asked to. Read and Write work at myPosition and advance it themselves, as
 * pread and pwrite leave the descriptor's own offset alone. A negative myFd means closed. Misuse
 * throws an error class of its own, while failed system calls go through RaiseFileError with their
 * errno.
 */
#include "platform/core/file.h"

#include "platform/core/file_errors.h"
#include "platform/core/file_faults.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint16_t kAccessMask = 0x0003;
// Open refuses a mode with bits outside these, so a new mode flag must be added here too.
constexpr uint16_t kKnownBits = kAccessMask | cFile::DenyWrite | cFile::Create;
constexpr uint32_t kMaxPosition = 0xFFFFFFFFu;

// Sharing is kept with open-file-description locks on two bytes far past any 32-bit file: every
// writer holds a read lock on the writer byte, every DenyWrite opener one on the deny byte. A
// writer is refused while another holds the deny byte, a DenyWrite opener while another holds
// the writer byte. Each lock is taken before the other byte is tested, so of two openers racing
// at least one sees the other.
constexpr off_t kWriterByte = off_t(1) << 40;
constexpr off_t kDenyByte = kWriterByte + 1;

struct flock ByteLock(short theType, off_t theByte)
{
    // The zero initialisation matters: open-file-description locks require l_pid to be 0.
    struct flock lock {};
    lock.l_type = theType;
    lock.l_whence = SEEK_SET;
    lock.l_start = theByte;
    lock.l_len = 1;
    return lock;
}

// Read locks can share a byte, so one holder does not keep out another of the same kind. The lock
// belongs to the open file description and ends when that is closed, so nothing here unlocks it.
void HoldByte(int theFd, off_t theByte)
{
    auto lock = ByteLock(F_RDLCK, theByte);
    ::fcntl(theFd, F_OFD_SETLK, &lock);   // a file system without these locks: nothing to hold
}

// Asks whether a write lock would fit, without placing one. It conflicts with a read lock of
// another opener but not with locks taken through this same descriptor, so an opener that both
// writes and denies writing does not trip over itself.
bool IsByteHeldByOthers(int theFd, off_t theByte)
{
    auto lock = ByteLock(F_WRLCK, theByte);
    if (::fcntl(theFd, F_OFD_GETLK, &lock) != 0)
        return false;   // a file system without these locks: nothing to honour
    return lock.l_type != F_UNLCK;
}

uint32_t Clamped(off_t theSize)
{
    // Without the clamp a file of 4 GiB plus 1 byte would seem 1 byte long.
    return theSize > off_t(kMaxPosition) ? kMaxPosition : static_cast<uint32_t>(theSize);
}

bool IsEmptyFile(int theFd)
{
    struct stat info {};
    // A failed fstat answers false, so Open then still tries to empty the file.
    return ::fstat(theFd, &info) == 0 && info.st_size == 0;
}

std::string PathText(const cFileSpec& theSpec)
{
    return theSpec.ToPath().string();
}

} // namespace

cFile::~cFile()
{
    if (myFd >= 0)
        ::close(myFd);
}

void cFile::SetSpec(const cFileSpec& theSpec)
{
    // An open file's spec is what error messages name and what Delete unlinks, so it has to stay
    // with the descriptor.
    if (IsOpen())
        throw xFileAlreadyOpenForWriting("cannot change the file spec of open file " + PathText(mySpec),
                                         PathText(mySpec));
    mySpec = theSpec;
}

uint32_t cFile::GetLength()
{
    struct stat info {};
    // The descriptor still reaches the opened file if its path has since been renamed or replaced;
    // a closed file can only be asked by path.
    if (IsOpen()) {
        if (::fstat(myFd, &info) != 0)
            RaiseFileError(errno, PathText(mySpec), "ask the length of");
        return Clamped(info.st_size);
    }
    auto path = PathText(mySpec);
    if (::stat(path.c_str(), &info) != 0)
        RaiseFileError(errno, path, "ask the length of");
    return Clamped(info.st_size);
}

bool cFile::SetLength(uint32_t theLength)
{
    if (!IsOpen())
        throw xCantResizeClosedFile("cannot set the length of closed file " + PathText(mySpec), PathText(mySpec));
    if (!myWritable)
        throw xFileNotOpenForWriting("cannot set the length of " + PathText(mySpec) + ": open for reading only",
                                     PathText(mySpec));
    // Growing fills the new part with zero bytes. myPosition stays put, so after shrinking it may
    // lie past the end, where Read gets nothing and Write leaves a gap of zeros.
    if (::ftruncate(myFd, off_t(theLength)) != 0)
        RaiseFileError(errno, PathText(mySpec), "set the length of");
    return true;
}

bool cFile::CreateNew(const cFileSpec& theSpec)
{
    if (theSpec.IsEmpty())
        throw xBadFileSpecification("cannot make a file without a name");
    // The name resolves to an entry of another case when there is one, which the exclusive open finds.
    const std::string path = PathText(theSpec);
    // O_EXCL makes the test for an existing file and the creation one step, so two callers cannot
    // both be told they made it.
    const int fd = ::open(path.c_str(), O_CLOEXEC | O_CREAT | O_EXCL | O_WRONLY, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        RaiseFileError(errno, path, "make");
    }
    ::close(fd);
    return true;
}

void cFile::Reserve(uint32_t theStart, uint32_t theCount)
{
    // Only sets disk space aside: KEEP_SIZE leaves the length as it is, and the result is ignored
    // because writing works without the reservation.
    if (IsOpen() && myWritable && theCount > 0)
        (void)::fallocate(myFd, FALLOC_FL_KEEP_SIZE, off_t(theStart), off_t(theCount));
}

uint32_t cFile::Seek(uint32_t thePosition)
{
    if (!IsOpen())
        throw xBadPosition("cannot position closed file " + PathText(mySpec), PathText(mySpec));
    // A reader may stand exactly at the end but not beyond it. A writer may go further, and the
    // next Write there extends the file.
    if (!myWritable && thePosition > GetLength())
        throw xAttemptToPositionAfterEndOfFile("cannot position " + PathText(mySpec) + " at " +
                                                   std::to_string(thePosition) + ": it has " +
                                                   std::to_string(GetLength()) + " bytes",
                                               PathText(mySpec));
    myPosition = thePosition;
    return myPosition;
}

bool cFile::Open(uint16_t theMode)
{
    // A file open for reading is closed and opened afresh. This comes before the mode check, so a
    // refused mode leaves it closed.
    if (IsOpen()) {
        if (myWritable)
            throw xFileAlreadyOpenForWriting("cannot open " + PathText(mySpec) + ": already open for writing",
                                             PathText(mySpec));
        ::close(myFd);
        myFd = -1;
    }
    uint16_t access = theMode & kAccessMask;
    // Both access bits together name no access mode.
    if ((theMode & ~kKnownBits) != 0 || access == kAccessMask)
        throw xBadAccessMode("cannot open " + PathText(mySpec) + " in mode " + std::to_string(theMode),
                             PathText(mySpec));
    if (mySpec.IsEmpty())
        throw xBadFileSpecification("cannot open a file without a name");

    bool create = (theMode & Create) != 0;
    int flags = O_CLOEXEC | (create ? O_CREAT : 0);
    if (access == WriteOnly)
        flags |= O_WRONLY;
    else if (access == ReadWrite || create)   // emptying the file needs write access
        flags |= O_RDWR;
    else
        flags |= O_RDONLY;

    auto path = PathText(mySpec);
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0)
        RaiseFileError(errno, path, "open");
    struct stat info {};
    // Opening a directory for reading succeeds in POSIX, so it has to be refused here.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw xBadFileSpecification("cannot open " + path + ": it is a directory", path);
    }
    myFd = fd;
    // With ReadOnly and Create the descriptor itself can write, for the emptying below, yet the
    // file counts as not writable.
    myWritable = access != ReadOnly;
    myAccess = access;
    // The descriptor is already in myFd because TakeLocks works on it. If a lock is refused or
    // emptying fails, closing it also drops the locks taken so far.
    try {
        TakeLocks(theMode, path);
        // Only now that no other opener denies writing may an existing file be emptied. An empty
        // one is left alone: emptying it anyway makes the file system write it out at its close.
        if (create && !IsEmptyFile(myFd) && ::ftruncate(myFd, 0) != 0)
            RaiseFileError(errno, path, "empty");
    } catch (...) {
        ::close(myFd);
        myFd = -1;
        throw;
    }
    myPosition = 0;
    return true;
}

void cFile::TakeLocks(uint16_t theMode, const std::string& thePath)
{
    // Create counts as writing even with ReadOnly access, since it may empty the file under a
    // reader that denies writing.
    bool writes = (theMode & kAccessMask) != ReadOnly || (theMode & Create) != 0;
    if (writes) {
        HoldByte(myFd, kWriterByte);
        if (IsByteHeldByOthers(myFd, kDenyByte))
            throw xCantOpenLockedFileForWriting("cannot open " + thePath + " for writing: another holds it for reading only",
                                                thePath);
    }
    // Not an else branch: a mode may both write and deny writing, and then goes through both
    // tests.
    if (theMode & DenyWrite) {
        HoldByte(myFd, kDenyByte);
        if (IsByteHeldByOthers(myFd, kWriterByte))
            throw xCantDenyOthersAccessBecauseOfExistingAccess("cannot deny writing to " + thePath +
                                                                   ": another has it open for writing",
                                                               thePath);
    }
}

bool cFile::Close()
{
    if (!IsOpen())
        throw xCantCloseAlreadyClosedFile("cannot close " + PathText(mySpec) + ": it is not open", PathText(mySpec));
    int result = ::close(myFd);
    // Cleared before the result is looked at: Linux releases the descriptor even when close
    // reports an error, and a second close could hit a number already in use again. EINTR counts
    // as closed for the same reason.
    myFd = -1;
    myWritable = false;
    if (result != 0 && errno != EINTR)
        RaiseFileError(errno, PathText(mySpec), "close");
    return true;
}

// theCount carries the bytes asked for in and the bytes read out. A short read near the end is
// still true; false means that bytes were asked for and none were left.
bool cFile::Read(void* theBuffer, uint32_t& theCount)
{
    if (!IsOpen())
        throw xCantReadClosedFile("cannot read " + PathText(mySpec) + ": it is not open", PathText(mySpec));
    if (myAccess == WriteOnly)
        throw xBadAccessMode("cannot read " + PathText(mySpec) + ": open for writing only", PathText(mySpec));
    uint32_t asked = theCount;
    // Keeps myPosition from wrapping: at 0xFFFFFFF0 at most 15 bytes are read, whatever was asked.
    uint32_t wanted = std::min(asked, kMaxPosition - myPosition);
    uint32_t done = 0;
    auto bytes = static_cast<char*>(theBuffer);
    while (done < wanted) {
        ssize_t got = ::pread(myFd, bytes + done, wanted - done, off_t(myPosition) + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // A failed read reports 0 bytes and leaves myPosition alone, even if earlier rounds of
            // the loop got some.
            theCount = 0;
            RaiseFileError(errno, PathText(mySpec), "read");
        }
        if (got == 0)
            break;
        done += static_cast<uint32_t>(got);
    }
    theCount = done;
    myPosition += done;
    return done > 0 || asked == 0;
}

bool cFile::Write(const void* theBuffer, uint32_t& theCount)
{
    if (!IsWritable())
        throw xFileNotOpenForWriting("cannot write " + PathText(mySpec) + ": it is not open for writing",
                                     PathText(mySpec));
    // Unlike Read, which shortens the request, Write refuses it whole before any byte goes out.
    // The subtraction avoids the overflow that adding position and count could cause.
    if (theCount > kMaxPosition - myPosition)
        throw xBadPosition("cannot write " + std::to_string(theCount) + " bytes at " + std::to_string(myPosition) +
                               " of " + PathText(mySpec) + ": past the largest file",
                           PathText(mySpec));
    uint32_t done = 0;
    auto bytes = static_cast<const char*>(theBuffer);
    const uint32_t allowed = cFileFaults::Allow(theCount);
    while (done < theCount) {
        // Reached when cFileFaults allows less than the full count. With 40 of 100 bytes allowed,
        // 40 are really written, then Strike's error is raised with theCount at 40.
        if (done == allowed) {
            const int error = cFileFaults::Strike();
            theCount = done;
            myPosition += done;
            RaiseFileError(error, PathText(mySpec), "write");
        }
        ssize_t put = ::pwrite(myFd, bytes + done, allowed - done, off_t(myPosition) + done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // No progress without an error is reported as a full disk; looping on would never end.
            int error = put == 0 ? ENOSPC : errno;
            // Bytes already written stay in the file, so count and position include them when the
            // error is raised.
            theCount = done;
            myPosition += done;
            RaiseFileError(error, PathText(mySpec), "write");
        }
        done += static_cast<uint32_t>(put);
    }
    myPosition += done;
    return true;
}

bool cFile::Delete()
{
    // An open file is closed first, and stays closed even if the unlink fails.
    if (IsOpen()) {
        ::close(myFd);
        myFd = -1;
        myWritable = false;
    }
    auto path = PathText(mySpec);
    if (::unlink(path.c_str()) == 0)
        return true;
    // A file that is already gone is an answer, not an error. Other failures rely on
    // RaiseFileError not returning, as no return follows it.
    if (errno == ENOENT)
        return false;
    RaiseFileError(errno, path, "delete");
}
