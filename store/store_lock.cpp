/*
 * Opens or creates the lock file in the store's directory and takes an exclusive flock on it
 * without waiting. The open descriptor is the lock: closing it, in Release or the destructor,
 * gives the lock up, while the file itself stays on disk.
 */
#include "store/store_lock.h"

#include "platform/frame/error_message.h"
#include "platform/frame/kes_general.h"
#include "store/data_directory.h"
#include "store/store_errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr uint16_t kStoreInUse = 13169;

} // namespace

zStoreLock::~zStoreLock() { Release(); }

void zStoreLock::Take(const cDynString& theDirectory)
{
    const std::string path = std::string((theDirectory + GetLockFileName()).View());
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        RaiseStoreFileError("cannot make the lock file " + path + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The close below can overwrite errno, so the reason for the failure is kept first.
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK)
            RaiseStoreFileError("cannot lock " + path + ": " + std::strerror(error));
        {
            cErrorMessage notice(kStoreInUse);
        }
        throw xKesGeneral(kStoreInUse, xKesGeneral::RequestClose,
                          "the local store " + std::string(theDirectory.View()) + " is in use by another process");
    }
    // The earlier lock is given up only once the new one is taken, so a Take that throws leaves it
    // held.
    Release();
    myFd = fd;
}

void zStoreLock::Release()
{
    if (myFd >= 0)
        ::close(myFd);
    myFd = -1;
}
