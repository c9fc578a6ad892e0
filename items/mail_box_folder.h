#pragma once
// zMailBoxFolder: a local mail box (drafts, sent mail, and the base of outgoing mail and of the
// mail top folder). Its children stand in ascending order of their last-modified date after its
// fixed children; notes never enter it. It is not modifiable and, replicated, always asks for
// full content. Stored in the folder's form under the class id its creator gives.

#include "items/local_only_system_folder.h"

class zMailBoxFolder : public zLocalOnlySystemFolder {
    OV_CLASS(zMailBoxFolder, zLocalOnlySystemFolder)

    static constexpr uint16_t kClassID = 2169;

    zMailBoxFolder(const zOID& theID, uint16_t theItemType);
    explicit zMailBoxFolder(zDecompressor& theSource) : zLocalOnlySystemFolder(theSource) {}

    static void RegisterClass();
    // A mail box under theID in the store, its creation finished; the null id when not made.
    static zOID CreateWithzOID(const zOID& theID, uint16_t theItemType = kClassID);

    uint32_t GetSize() const override { return sizeof(zMailBoxFolder); }

    // The sorted insert: a fixed child goes where thePosition says; any other after the last
    // child with an earlier or equal date, never before the fixed children. A resident note, or
    // a child already here, is refused.
    bool AddChild(const zOID& theChild, const zOID& thePosition, uint16_t theValue = 0) override;
    zWaiter* StartReplication(const zReplicateParameters& theParameters, uint16_t& theStatus,
                              uint16_t theValue) override;

    virtual bool IsFixedChild(const zOID&) const { return false; }
    // How many leading children the sorted insert passes over.
    virtual uint16_t GetFixedChildCount() const { return 0; }

private:
    // Where a child dated theKey goes: the child to insert after, or the null id for first.
    zOID FindSortedPosition(const cTimeStamp& theKey);
};
