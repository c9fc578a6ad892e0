#pragma once
// zStorableReader: a read buffer over consecutive records of one record file, starting at an
// address. Its first record is always complete; the records after it are reached with NextRecord
// while they lie whole in the buffer. The compaction slides the buffer's live records together
// (CompactBuffer) and writes them at a lower address (CompactAndWrite).

#include "platform/core/object.h"
#include "store/record_address.h"
#include "store/storable_file.h"

#include <cstdint>
#include <vector>

class zStorableReader : public cObject {
    OV_CLASS(zStorableReader, cObject)

    zStorableReader() = default;
    // Reads from theAddress through the record file of its number.
    explicit zStorableReader(zRecordAddress theAddress);

    bool HasRecord() const { return myLength >= zRecordHeader::kSize; }
    bool IsAtEnd() const { return myAtEnd; }
    // The address at which the buffer was read, and that of the current record.
    zRecordAddress GetBufferAddress() const { return myAddress; }
    zRecordAddress GetAddress() const;
    zRecordHeader GetHeader() const;
    const uint8_t* GetData() const { return myBuffer.data() + myCurrent + zRecordHeader::kSize; }
    // Offset in the buffer of the record after the current one (after NextRecord answered null:
    // of the first record not in the buffer).
    uint32_t GetScanOffset() const { return myScanOffset; }
    uint32_t GetLength() const { return myLength; }

    void ReserveBuffer(uint32_t theCount);
    uint8_t* GetBuffer() { return myBuffer.data(); }
    void SetAddress(zRecordAddress theAddress) { myAddress = theAddress; }
    void SetFilled(uint32_t theLength, bool theAtEnd);
    void Rewind();
    // Whether the record after the current one lies whole in the buffer.
    bool RecordFits() const;
    // Moves to the next record: its address, or null when it is not whole in the buffer.
    zRecordAddress NextRecord();

    // Copies the live records into the output (each slot cut to its data); answers the reclaimed
    // bytes (scan offset minus output length).
    uint32_t CompactBuffer();
    // Compacts and writes the output at theWrite, covers the gap up to the next unread record with
    // a free block (or cuts the file when the buffer reached its end); answers the address of the
    // next record to read. theWrite advances past the output. The output becomes the buffer.
    zRecordAddress CompactAndWrite(zRecordAddress& theWrite);

private:
    zRecordAddress myAddress;
    uint32_t myScanOffset = 0;
    uint32_t myCurrent = 0;
    std::vector<uint8_t> myBuffer;
    uint32_t myLength = 0;
    std::vector<uint8_t> myOutput;
    bool myAtEnd = true;
};
