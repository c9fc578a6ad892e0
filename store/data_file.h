#pragma once
// zDataFile: a file that is open only during each access (pod files): every read, write, seek and
// length call opens it, does its work at the kept position and closes it again. Any failure of the
// file system, a seek that lands elsewhere and a write that writes less than asked raise 13164;
// the kept position then stays.

#include "platform/core/file.h"

#include <cstdint>

class zDataFile : public cFile {
    OV_CLASS(zDataFile, cFile)

    explicit zDataFile(const cFileSpec& theSpec) : cFile(theSpec) {}

    uint32_t GetLength() override;
    bool SetLength(uint32_t theLength) override;
    uint32_t GetPosition() override { return myPosition; }
    uint32_t GetPosition() const { return myPosition; }
    // Touches the file only when the position changes; answers the kept position.
    uint32_t Seek(uint32_t thePosition) override;
    // Keeps the mode without the create bit and opens the file once with the full mode (so the
    // create bit makes or empties it now), then closes it.
    bool Open(uint16_t theMode) override;
    bool Close() override;
    // Reads up to theCount bytes; theCount becomes the number read.
    bool Read(void* theBuffer, uint32_t& theCount) override;
    bool Write(const void* theBuffer, uint32_t& theCount) override;

private:
    // Runs theWork on the file opened in the kept mode; every failure becomes 13164.
    template <class Work>
    void WithOpenFile(const char* theWhat, Work theWork);

    uint16_t myMode = ReadOnly;
    uint32_t myPosition = 0;
};
