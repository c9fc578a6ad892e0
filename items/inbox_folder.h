#pragma once
// zInboxFolder: the Inbox ("INBOXFOLDERZOID") and the folders the user makes inside it. An item
// that enters an inbox folder is added to "The List", which keeps it updated, and leaves it again
// with the item; adding can cost money, so an add with a value asks the surcharge question first.
// Every inbox folder counts as explicitly protected. The Inbox's fixed children, the mail top
// folder and Downloads, lead its list; new folders follow them, other items go last.
// Stored in the folder's form.

#include "items/folder.h"

class zInboxFolder : public zFolder {
    OV_CLASS(zInboxFolder, zFolder)

    static constexpr uint16_t kClassID = 76;
    static constexpr int32_t kMailBoxDesign = 24;

    // A new local inbox folder (catalog 4101, local only).
    zInboxFolder();
    explicit zInboxFolder(const zOID& theID);
    explicit zInboxFolder(zDecompressor& theSource) : zFolder(theSource) {}

    static void RegisterClass();
    // The folder in the store with its secondary record, its creation finished; its id, or the
    // null id when it could not be made.
    static zOID CreateNew();
    static zOID CreateWithzOID(const zOID& theID);
    // Whether one of theItem's parents in the store is an inbox folder; false for an absent item.
    static bool IsInInboxFolder(const zOID& theItem);

    uint32_t GetSize() const override { return sizeof(zInboxFolder); }
    void FilterCommands(cObjectList& theCommands) override;
    // Refuses a child already here, or one the user declines to pay for (asked when theValue is
    // not 0); then places it and puts it in "The List" (not a fixed child or an inbox folder).
    bool AddChild(const zOID& theChild, const zOID& thePosition, uint16_t theValue = 0) override;
    // Takes theChild out, and out of "The List" (not a fixed child or an inbox folder).
    bool RemoveChild(const zOID& theChild) override;

    // Each id through AddChild with the value 1, the first at thePosition and each further one
    // after the one before; true when every add succeeded (the rest are tried all the same).
    virtual bool AddChildren(const zSimplezOIDList& theIDs, const zOID& thePosition);
    virtual bool RemoveChildren(const zSimplezOIDList& theIDs);
    // Moves theChild from the inbox folder theSource holds into this one at thePosition, keeping
    // it in "The List"; when it cannot be added here it goes back after its old predecessor.
    virtual bool MoveChild(zItemLocker& theSource, const zOID& thePosition, const zOID& theChild);
    // The folder's own add and remove, without the question, the placement or "The List".
    virtual bool BaseAddChild(const zOID& theChild, const zOID& thePosition);
    virtual bool BaseRemoveChild(const zOID& theChild);
    virtual bool IsFixedChild(const zOID& theID) const;

    // Why the last MoveChild failed (0 when it did not): 1 no source, 2 no child list, 0x10 not a
    // child of the source, 8 not removed, 4 not added.
    uint16_t GetMoveError() const { return myMoveError; }

private:
    // Where theChild goes for thePosition (see AddChild).
    zOID PlaceOf(const zOID& theChild, const zOID& thePosition);
    // Whether "The List" follows theChild in and out of this folder.
    bool IsListed(const zOID& theChild);

    uint16_t myMoveError = 0;
};
