#pragma once
// A stream over one file, read-only or read-write, with its own position. Several streams may be
// open on one file at once: each has its own descriptor, and what one writes the others read.

#include "platform/core/file.h"

#include <memory>

class cFileStream : public cStream {
    OV_CLASS(cFileStream, cStream)

    enum class Access : uint8_t { ReadOnly, ReadWrite };

    // Closed until Open.
    cFileStream(const cFileSpec& theSpec, Access theAccess);
    // A stream opened at once; raises the file's errors and then leaves nothing behind.
    static std::unique_ptr<cFileStream> OpenOn(const cFileSpec& theSpec, Access theAccess);
    // A stream over a new empty file (made, or emptied when it exists), opened read-write.
    static std::unique_ptr<cFileStream> CreateOn(const cFileSpec& theSpec);

    const cFileSpec& GetSpec() const { return myFile.GetSpec(); }
    Access GetAccess() const { return myAccess; }
    bool IsOpen() const { return myFile.IsOpen(); }

    uint32_t GetLength() override { return myFile.GetLength(); }
    bool SetLength(uint32_t theLength) override { return myFile.SetLength(theLength); }
    void Reserve(uint32_t theStart, uint32_t theCount) { myFile.Reserve(theStart, theCount); }
    uint32_t GetPosition() override { return myFile.GetPosition(); }
    uint32_t Seek(uint32_t thePosition) override { return myFile.Seek(thePosition); }
    // Opens with the stream's access; of theMode only the create bit (cFile::Create) counts.
    bool Open(uint16_t theMode = 0) override;
    bool Close() override { return myFile.Close(); }
    bool Read(void* theBuffer, uint32_t& theCount) override { return myFile.Read(theBuffer, theCount); }
    bool Write(const void* theBuffer, uint32_t& theCount) override { return myFile.Write(theBuffer, theCount); }

private:
    cFile myFile;
    Access myAccess;
};
