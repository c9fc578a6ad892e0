#pragma once
// zKestrinFile: the common base of the store's open record and index files, which the open-file
// tables keep: the file's number and the stamp of its last use, from one store-wide counter, so
// that a full table closes the least recently used file.

#include "platform/core/object.h"

#include <cstdint>

class zKestrinFile : public cObject {
    OV_CLASS(zKestrinFile, cObject)

    explicit zKestrinFile(uint8_t theFileNumber) : myFileNumber(theFileNumber) {}
    ~zKestrinFile() override = default;

    uint8_t GetFileNumber() const { return myFileNumber; }
    uint32_t GetLastUse() const { return myLastUse; }
    // Takes the counter's value as this file's stamp, then advances the counter.
    void Touch();

    virtual bool Open() = 0;
    virtual bool Create() = 0;
    // Writes what must be written and closes the file; the object goes with its table slot.
    virtual bool Close() = 0;

private:
    uint32_t myLastUse = 0;
    uint8_t myFileNumber;
};
