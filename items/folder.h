#pragma once
// zFolder: an item that holds an ordered list of child items (their ids). The store's system
// folders (The Desktop and those on it) are folders.
//
// Stored form after the item part: session number (16), unread count (16), unread-children count
// (16), then the child list (a zOID list); the transfer form has the child list alone.

#include "items/item.h"
#include "items/simple_oid_list.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class zFolder : public zItem {
    OV_CLASS(zFolder, zItem)

    static constexpr uint16_t kFolderType = 67;

    zFolder(const zOID& theID, uint16_t theItemType = kFolderType) : zItem(theID, theItemType) {}
    explicit zFolder(zDecompressor& theSource);

    // Registers the factory of class id 67.
    static void RegisterClass();
    // A new folder under theID in the store (with its secondary record when asked), its creation
    // finished; answers its id.
    static zOID CreateWithzOID(Secondary theSecondary, const zOID& theID, uint16_t theItemType = kFolderType);

    uint32_t GetSize() const override { return sizeof(zFolder); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetChildCount() override { return myChildren.GetCount(); }

    // Adds the child unless it is there, before thePosition (at the end for the null id); marks
    // the folder changed.
    void AddChild(const zOID& theChild, const zOID& thePosition);
    bool HasChild(const zOID& theChild) const { return myChildren.Contains(theChild); }
    const zSimplezOIDList& GetChildList() const { return myChildren; }
    // Takes theChild out of the list; false when it was not there. Marks the folder changed.
    bool RemoveChild(const zOID& theChild);
    // AddChild, then the child (when present) learns of its new parent.
    void AdoptChild(const zOID& theChild, const zOID& thePosition);
    std::vector<zOID> GetChildIDs() override;

    // Unread counts: how many children are unread and how many have unread children. A child
    // whose answers changed reports the deltas; a change of the folder's own answers goes on to
    // its parents.
    void AdjustUnreadCounts(int16_t theUnreadDelta, int16_t theUnreadChildrenDelta, const zOID& theChild);
    uint16_t GetUnreadCount() const { return myUnreadCount; }
    uint16_t GetUnreadChildrenCount() const { return myUnreadChildrenCount; }
    // The repair of stored counts: sets them and marks the folder changed.
    void SetUnreadCounts(uint16_t theUnread, uint16_t theUnreadChildren);
    bool IsUnread() override;
    bool HasUnreadChildren() override { return myUnreadChildrenCount != 0; }
    // Marks every child read (children that are folders recurse) and clears both counts; the
    // folder's own read bit and its parents are left alone.
    bool MarkRead() override;
    // The session in which the child list was last requested or refreshed.
    uint16_t GetFolderSession() const { return myFolderSession; }
    void SetFolderSession(uint16_t theSession);
    void CopyStateTo(zStorable& theOther) const override;
    // A copy starts with no children and nothing unread: its children are the originals'.
    void ReleaseAsNew() override;

    // Lets theChange edit the child list in place (a list answer from the service), then marks the
    // folder changed.
    void ChangeChildList(const std::function<void(zSimplezOIDList&)>& theChange);

private:
    zSimplezOIDList myChildren;
    uint16_t myFolderSession = 0;
    uint16_t myUnreadCount = 0;
    uint16_t myUnreadChildrenCount = 0;
};
