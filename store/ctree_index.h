#pragma once
// zCtreeIndex: the one index of an index file, made on the stack for each use: exact find, add,
// remove and replace of a part's key, and a walk over all keys. zIndexTab is the 10-byte key: the
// zOID's 8 bytes, then the part number (16 bits, little-endian). zKeyIterator walks one file.

#include "items/oid.h"
#include "platform/index/index_file.h"
#include "store/record_address.h"

#include <cstdint>
#include <span>
#include <vector>

class zCtreeFile;

class zIndexTab {
public:
    zIndexTab() = default;
    zIndexTab(const zOID& theID, uint16_t thePart);
    explicit zIndexTab(const cIndexFile::Key& theKey) : myKey(theKey) {}

    const cIndexFile::Key& GetKey() const { return myKey; }
    zOID GetzOID() const;
    uint16_t GetPart() const { return uint16_t(myKey[8] | myKey[9] << 8); }

private:
    cIndexFile::Key myKey{};
};

class zCtreeIndex {
public:
    // The index of the store's index file theFileNumber (opened or created when needed).
    explicit zCtreeIndex(uint8_t theFileNumber);

    // The record address under the key; null when there is none.
    zRecordAddress Find(const zOID& theID, uint16_t thePart);
    // Adds the key; one that exists raises 13165 (callers remove a key before writing it anew).
    void Write(zRecordAddress theAddress, uint16_t thePart, const zOID& theID);
    // Deletes the key and answers the address it held; null when there was none.
    zRecordAddress Remove(const zOID& theID, uint16_t thePart);
    // Points the key at theAddress in one change (added when absent); answers the old address.
    zRecordAddress Replace(zRecordAddress theAddress, uint16_t thePart, const zOID& theID);
    // Points every key at its address (a null address removes the key) in one change; answers
    // the old addresses in the same order.
    struct Change {
        zSOID myPart;
        zRecordAddress myAddress;
    };
    std::vector<zRecordAddress> ReplaceAll(std::span<const Change> theChanges);
    // From the null id: the first key; otherwise the key after (theID, thePart), which must exist.
    // At the end theID becomes null and the answer is null.
    zRecordAddress ToNext(zOID& theID, uint16_t& thePart);

private:
    zCtreeFile& myFile;
};

class zKeyIterator {
public:
    explicit zKeyIterator(uint8_t theFileNumber) : myFileNumber(theFileNumber) {}

    bool Next();
    void Reset(uint8_t theFileNumber);
    uint8_t GetFileNumber() const { return myFileNumber; }
    const zOID& GetzOID() const { return myID; }
    uint16_t GetPart() const { return myPart; }
    zRecordAddress GetAddress() const { return myAddress; }

private:
    uint8_t myFileNumber;
    zOID myID;
    uint16_t myPart = 0;
    zRecordAddress myAddress;
};
