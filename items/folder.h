#pragma once
// zFolder: an item that holds an ordered list of child items (their ids). The store's system
// folders (The Desktop and those on it) are folders.
//
// Stored form after the item part: the child list (a zOID list).

#include "items/item.h"
#include "items/simple_oid_list.h"

#include <cstdint>
#include <functional>
#include <string_view>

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
    // Lets theChange edit the child list in place (a list answer from the service), then marks the
    // folder changed.
    void ChangeChildList(const std::function<void(zSimplezOIDList&)>& theChange);

private:
    zSimplezOIDList myChildren;
};
