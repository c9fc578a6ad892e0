/*
 * Gives a file the usual read, write and seek calls without holding it open between them.
 * WithOpenFile opens the file, runs one piece of work and closes it again. Position and mode are
 * kept in this object, so Read and Write first seek to the kept position, and they advance it only
 * after the close has succeeded too.
 */
#include "store/data_file.h"

#include "platform/core/error.h"
#include "store/store_errors.h"

#include <string>

template <class Work>
void zDataFile::WithOpenFile(const char* theWhat, Work theWork)
{
    const std::string path(GetSpec().GetFullPath().View());
    try {
        cFile::Open(myMode);
        theWork();
        cFile::Close();
    } catch (const std::exception& error) {
        // The file is closed even when the work failed. An error of this second close is dropped,
        // so that the message raised below tells the first one.
        if (IsOpen()) {
            try {
                cFile::Close();
            } catch (...) {
            }
        }
        RaiseStoreFileError(std::string("cannot ") + theWhat + " " + path + ": " + error.what());
    }
}

uint32_t zDataFile::GetLength()
{
    uint32_t length = 0;
    WithOpenFile("measure", [&] { length = cFile::GetLength(); });
    return length;
}

bool zDataFile::SetLength(uint32_t theLength)
{
    WithOpenFile("resize", [&] { cFile::SetLength(theLength); });
    return true;
}

uint32_t zDataFile::Seek(uint32_t thePosition)
{
    if (thePosition == myPosition)
        return myPosition;
    WithOpenFile("position in", [&] {
        if (cFile::Seek(thePosition) != thePosition)
            throw cError("the seek landed elsewhere");
    });
    myPosition = thePosition;
    return myPosition;
}

bool zDataFile::Open(uint16_t theMode)
{
    myMode = uint16_t(theMode & ~Create);
    myPosition = 0;
    const uint16_t kept = myMode;
    // WithOpenFile opens with myMode, so the full mode stands there for this one opening. Left in
    // place, the create bit would act again at every later access.
    myMode = theMode;
    try {
        WithOpenFile("open", [] {});
    } catch (...) {
        myMode = kept;
        throw;
    }
    myMode = kept;
    return true;
}

bool zDataFile::Close()
{
    myPosition = 0;
    return true;
}

bool zDataFile::Read(void* theBuffer, uint32_t& theCount)
{
    uint32_t count = theCount;
    WithOpenFile("read", [&] {
        if (cFile::Seek(myPosition) != myPosition)
            throw cError("the seek landed elsewhere");
        // A read that answers false counts as zero bytes: the position stays and Read answers
        // false without raising.
        if (!cFile::Read(theBuffer, count))
            count = 0;
    });
    theCount = count;
    myPosition += count;
    return count != 0;
}

bool zDataFile::Write(const void* theBuffer, uint32_t& theCount)
{
    WithOpenFile("write", [&] {
        if (cFile::Seek(myPosition) != myPosition)
            throw cError("the seek landed elsewhere");
        uint32_t count = theCount;
        cFile::Write(theBuffer, count);
        if (count != theCount)
            throw cError("short write: " + std::to_string(count) + " of " + std::to_string(theCount) + " bytes");
    });
    myPosition += theCount;
    return true;
}
