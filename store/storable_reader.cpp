/*
 * Walks records by their headers and packs the live ones together. myCurrent marks the current
 * record, myScanOffset where reading goes on, and myLength the valid bytes, which may be fewer
 * than the vector holds. CompactAndWrite runs CompactBuffer, finds the next unread record from
 * myScanOffset, writes, and leaves the packed records as the rewound buffer at their new address.
 */
#include "store/storable_reader.h"

#include "store/store_errors.h"

#include <algorithm>
#include <string>

zStorableReader::zStorableReader(zRecordAddress theAddress) : myAddress(theAddress)
{
    zStorableFile::Get(theAddress.GetFileNumber()).Read(*this);
}

zRecordAddress zStorableReader::GetAddress() const
{
    return zRecordAddress(myAddress.GetFileNumber(), myAddress.GetOffset() + myCurrent);
}

zRecordHeader zStorableReader::GetHeader() const { return zRecordHeader::Decode(myBuffer.data() + myCurrent); }

void zStorableReader::ReserveBuffer(uint32_t theCount)
{
    myBuffer.resize(theCount);
    myLength = theCount;
}

void zStorableReader::SetFilled(uint32_t theLength, bool theAtEnd)
{
    myLength = theLength;
    myAtEnd = theAtEnd;
    Rewind();
}

void zStorableReader::Rewind()
{
    myCurrent = 0;
    myScanOffset = 0;
}

bool zStorableReader::RecordFits() const
{
    // Summed in 64 bits, so a large span cannot wrap around and pass the bounds check. Only the
    // next record's data must fit, not its whole slot, so that slot may reach past myLength.
    const uint64_t next = uint64_t(myCurrent) + GetHeader().GetSpan();
    if (next + zRecordHeader::kSize > myLength)
        return false;
    const zRecordHeader header = zRecordHeader::Decode(myBuffer.data() + next);
    return next + zRecordHeader::kSize + header.GetCheckedLength() <= myLength;
}

zRecordAddress zStorableReader::NextRecord()
{
    if (!HasRecord())
        return {};
    const bool fits = RecordFits();
    // Moves on even when the next record does not fit: the scan offset then tells where the next
    // read must start, while myCurrent stays on the last whole record.
    myScanOffset = myCurrent + GetHeader().GetSpan();
    if (!fits)
        return {};
    myCurrent = myScanOffset;
    return GetAddress();
}

uint32_t zStorableReader::CompactBuffer()
{
    // The extra 6 bytes leave space for the up to 5 bytes of room added to the last record below.
    myOutput.assign(myLength + zRecordHeader::kSize, 0);
    uint32_t output = 0;
    uint32_t last = UINT32_MAX;
    Rewind();
    if (HasRecord()) {
        do {
            zRecordHeader header = GetHeader();
            // In a do-while, continue goes to the condition, so NextRecord still runs and steps
            // over the dead record.
            if (!header.IsLive())
                continue;
            // The slot keeps the data and its check.
            const uint32_t kept = header.GetCheckedLength();
            header.mySlot = uint16_t(kept);
            header.Encode(myOutput.data() + output);
            std::copy_n(GetData(), kept, myOutput.data() + output + zRecordHeader::kSize);
            last = output;
            output += zRecordHeader::kSize + kept;
        } while (!NextRecord().IsNull());
    }
    uint32_t reclaimed = myScanOffset - output;
    // Fewer than 6 bytes cannot hold a free block: the last record keeps them as room.
    if (reclaimed > 0 && reclaimed < zRecordHeader::kSize && last != UINT32_MAX) {
        // A single record of span 20 with 10 checked bytes packs to 16 and leaves 4: its slot
        // grows from 10 to 14, and output to 20.
        zRecordHeader header = zRecordHeader::Decode(myOutput.data() + last);
        header.mySlot = uint16_t(header.mySlot + reclaimed);
        header.Encode(myOutput.data() + last);
        output += reclaimed;
        reclaimed = 0;
    }
    myOutput.resize(output);
    return reclaimed;
}

zRecordAddress zStorableReader::CompactAndWrite(zRecordAddress& theWrite)
{
    zStorableFile& file = zStorableFile::Get(theWrite.GetFileNumber());
    CompactBuffer();
    // Taken before myAddress changes below, since the scan offset counts from where the buffer was
    // read.
    const zRecordAddress next(myAddress.GetFileNumber(), myAddress.GetOffset() + myScanOffset);
    // A record whose length points past the end of the file is damage: stop before anything moves,
    // since cutting the file there would lose every record behind it.
    const uint32_t length = file.GetLength();
    if (next.GetOffset() > length || theWrite.GetOffset() > next.GetOffset())
        RaiseStoreFileError("damaged record in store file " + std::to_string(theWrite.GetFileNumber()) + " before offset " +
                            std::to_string(next.GetOffset()) + " (file length " + std::to_string(length) + ")");
    const uint32_t output = uint32_t(myOutput.size());
    myAddress = output ? theWrite : zRecordAddress();
    if (output) {
        file.WriteAt(theWrite.GetOffset(), myOutput.data(), output);
        theWrite = zRecordAddress(theWrite.GetFileNumber(), theWrite.GetOffset() + output);
    }
    if (next.GetOffset() != theWrite.GetOffset()) {
        uint8_t bytes[zRecordHeader::kSize];
        // With theWrite at 130 and next at 150, the block covers 20 bytes: a 6-byte header and 14
        // free. The gap must be 0 or at least 6, or the subtraction wraps.
        zRecordHeader::FreeBlock(next.GetOffset() - theWrite.GetOffset() - zRecordHeader::kSize).Encode(bytes);
        file.WriteAt(theWrite.GetOffset(), bytes, sizeof bytes);
    }
    if (myAtEnd)
        file.Truncate(theWrite.GetOffset());
    myBuffer = std::move(myOutput);
    myOutput.clear();
    myLength = output;
    Rewind();
    return next;
}
