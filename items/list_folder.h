#pragma once
// zListFolder: "The List", the folder of items the user keeps updated. Each child has an update
// subscription, whose id the folder keeps in a list of its own (newest first). Its children inherit
// protection from it (Explicit Protection is set when it is made) and it shows with the folder
// design.
//
// Stored form after the folder part: the subscription list (a zOID list).

#include "items/folder.h"
#include "items/simple_oid_list.h"

class zListFolder : public zFolder {
    OV_CLASS(zListFolder, zFolder)

    static constexpr uint16_t kClassID = 75;
    static constexpr int32_t kFolderDesign = 6;

    explicit zListFolder(const zOID& theID);
    explicit zListFolder(zDecompressor& theSource);

    static void RegisterClass();
    // A list folder under theID in the store, with its secondary record, its creation finished;
    // answers its id.
    static zOID Create(const zOID& theID);

    uint32_t GetSize() const override { return sizeof(zListFolder); }
    void Linearize(zLinearizer& theLinearizer) override;
    const zSimplezOIDList& GetSubscriptions() const { return mySubscriptions; }

    // An item the user keeps updated comes in at the front, marked Subscribed; one that is in the
    // folder already is only marked.
    void AddItem(const zOID& theItem);
    // The item leaves the folder and is no longer Subscribed; nothing for an item not in it.
    void RemoveItem(const zOID& theItem);

private:
    zSimplezOIDList mySubscriptions{15};
};
