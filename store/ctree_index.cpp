/*
 * Translates the store's part keys into calls on one index file, and the values it answers into
 * record addresses. Each operation packs zOID and part into a zIndexTab and calls Touch on the
 * file before using its index. For Find and Remove an absent key is a normal answer, a null
 * address; other failures go through zCtreeFile::Check, which raises. zKeyIterator walks a file by
 * handing the last key it reached back to ToNext.
 */
#include "store/ctree_index.h"

#include "store/ctree_file.h"

zIndexTab::zIndexTab(const zOID& theID, uint16_t thePart)
{
    for (int i = 0; i < 8; ++i)
        myKey[i] = theID.GetByte(i);
    // Low byte first: part 0x0102 becomes 0x02 in byte 8 and 0x01 in byte 9, which GetPart joins
    // again.
    myKey[8] = uint8_t(thePart);
    myKey[9] = uint8_t(thePart >> 8);
}

zOID zIndexTab::GetzOID() const
{
    auto half = [&](int at) {
        return uint32_t(myKey[at]) | uint32_t(myKey[at + 1]) << 8 | uint32_t(myKey[at + 2]) << 16 |
               uint32_t(myKey[at + 3]) << 24;
    };
    return zOID::FromHalves(half(0), half(4));
}

zCtreeIndex::zCtreeIndex(uint8_t theFileNumber) : myFile(zCtreeFile::Get(theFileNumber)) {}

zRecordAddress zCtreeIndex::Find(const zOID& theID, uint16_t thePart)
{
    myFile.Touch();
    uint32_t value = 0;
    const cIndexFile::Status status = myFile.myIndex.Find(zIndexTab(theID, thePart).GetKey(), &value);
    if (status == cIndexFile::NoSuchKey)
        return {};
    myFile.Check(status, "find");
    return zRecordAddress(value);
}

void zCtreeIndex::Write(zRecordAddress theAddress, uint16_t thePart, const zOID& theID)
{
    myFile.Touch();
    myFile.Check(myFile.myIndex.Add(zIndexTab(theID, thePart).GetKey(), theAddress.GetValue()), "add");
}

zRecordAddress zCtreeIndex::Remove(const zOID& theID, uint16_t thePart)
{
    myFile.Touch();
    uint32_t value = 0;
    const cIndexFile::Status status = myFile.myIndex.Delete(zIndexTab(theID, thePart).GetKey(), &value);
    if (status == cIndexFile::NoSuchKey)
        return {};
    myFile.Check(status, "delete");
    return zRecordAddress(value);
}

zRecordAddress zCtreeIndex::Replace(zRecordAddress theAddress, uint16_t thePart, const zOID& theID)
{
    myFile.Touch();
    uint32_t old = 0;
    myFile.Check(myFile.myIndex.Replace(zIndexTab(theID, thePart).GetKey(), theAddress.GetValue(), &old), "replace");
    return zRecordAddress(old);
}

std::vector<zRecordAddress> zCtreeIndex::ReplaceAll(std::span<const Change> theChanges)
{
    myFile.Touch();
    std::vector<cIndexFile::Change> changes;
    for (const Change& change : theChanges)
        changes.push_back({zIndexTab(change.myPart.myzOID, change.myPart.myPart).GetKey(), change.myAddress.GetValue()});
    std::vector<uint32_t> old;
    myFile.Check(myFile.myIndex.ReplaceAll(changes, &old), "replace together");
    std::vector<zRecordAddress> addresses;
    for (uint32_t value : old)
        addresses.push_back(zRecordAddress(value));
    return addresses;
}

zRecordAddress zCtreeIndex::ToNext(zOID& theID, uint16_t& thePart)
{
    myFile.Touch();
    cIndexFile::Key key = zIndexTab(theID, thePart).GetKey();
    uint32_t value = 0;
    const cIndexFile::Status status =
        theID.IsNull() ? myFile.myIndex.First(&key, &value) : myFile.myIndex.Next(&key, &value);
    // Nothing found from the null id means an empty index. theID is null already, and that is how
    // the caller sees the end.
    if (status == cIndexFile::NoSuchKey && theID.IsNull()) {
        return {};
    }
    if (status == cIndexFile::NoSuchKey) {
        // The end of the index, or a key to step from that is not there: only the end is normal.
        uint32_t here = 0;
        // The same status stands for both cases, so the key stepped from is looked up: found, it
        // was the last one and the walk ends; not found, Check raises with the status of the step.
        if (myFile.myIndex.Find(zIndexTab(theID, thePart).GetKey(), &here) != cIndexFile::Success)
            myFile.Check(status, "step from an absent key");
        theID = zOID();
        thePart = 0;
        return {};
    }
    myFile.Check(status, "walk");
    const zIndexTab reached(key);
    theID = reached.GetzOID();
    thePart = reached.GetPart();
    return zRecordAddress(value);
}

bool zKeyIterator::Next()
{
    // Only the last key is kept between steps. It must still be in the index at the next step, so
    // nobody may delete it during the walk. After the end myID is null, and a further call would
    // begin again at the first key.
    myAddress = zCtreeIndex(myFileNumber).ToNext(myID, myPart);
    return !myID.IsNull();
}

void zKeyIterator::Reset(uint8_t theFileNumber)
{
    myFileNumber = theFileNumber;
    myID = zOID();
    myPart = 0;
    myAddress = {};
}
