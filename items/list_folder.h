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

private:
    zSimplezOIDList mySubscriptions{15};
};
