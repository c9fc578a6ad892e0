/*
 * Passes a stream's calls on to one cFile, opened with the access fixed at construction; the two
 * factories hand a stream out only once it is open.
 */
#include "platform/core/file_stream.h"

cFileStream::cFileStream(const cFileSpec& theSpec, Access theAccess) : myFile(theSpec), myAccess(theAccess)
{
}

std::unique_ptr<cFileStream> cFileStream::OpenOn(const cFileSpec& theSpec, Access theAccess)
{
    auto stream = std::make_unique<cFileStream>(theSpec, theAccess);
    stream->Open();
    return stream;
}

std::unique_ptr<cFileStream> cFileStream::CreateOn(const cFileSpec& theSpec)
{
    auto stream = std::make_unique<cFileStream>(theSpec, Access::ReadWrite);
    stream->Open(cFile::Create);
    return stream;
}

bool cFileStream::Open(uint16_t theMode)
{
    // Other bits of theMode are dropped: ReadWrite with Create gives 0x1002.
    uint16_t mode = myAccess == Access::ReadWrite ? cFile::ReadWrite : cFile::ReadOnly;
    if (theMode & cFile::Create)
        mode |= cFile::Create;
    return myFile.Open(mode);
}
