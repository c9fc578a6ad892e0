#pragma once
// Requests that change a folder's membership on the service: add an item (at the end, or after a
// given child) and remove it. Request code 3; they travel on the circuit of the item's catalog.
//
// Fields after the header:
//   add:              item zOID (8), folder zOID (8), option word (2)
//   add at position:  item zOID (8), folder zOID (8), option word (2), position zOID (8)
//   remove:           item zOID (8), folder zOID (8)
// Before an add is written its ids are translated in place (a temporary id the service has since
// replaced goes out as the permanent one), and option bit 0x0001 is set when the item is in the
// local store and was made here rather than received.
//
// The position of an add at position is the child after which the item goes, exactly as the local
// zFolder::AddChild places it, so the service's list and the local copy agree on one order: the
// null position puts it first, kEndPositionzOID last, and a position that is not among the
// folder's children second.

#include "items/oid.h"
#include "protocol/service_message.h"

#include <cstdint>
#include <memory>

class zAddItemToFolderSR : public zServiceRequest {
    OV_CLASS(zAddItemToFolderSR, zServiceRequest)

    static constexpr uint16_t kClassID = kAddItemToFolderID;
    static constexpr uint16_t kRequestCode = 3;
    enum Option : uint16_t { kMadeLocally = 0x0001, kAppend = 0x0002 };

    zAddItemToFolderSR(const zOID& theItem, const zOID& theFolder, uint16_t theOptions);
    explicit zAddItemToFolderSR(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zAddItemToFolderSR); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetCatalogID() const override { return myItemzOID.GetType(); }

    const zOID& GetItem() const { return myItemzOID; }
    const zOID& GetFolder() const { return myFolderzOID; }
    uint16_t GetOptions() const { return myOptions; }
    // Takes the permanent ids the service has given so far: an add held back for its turn must
    // not depend on the pairs staying learned until it goes.
    virtual void TranslateIds();

protected:
    struct IdsOnly {};
    // The request part and the two ids, for the remove request.
    zAddItemToFolderSR(zDecompressor& theSource, IdsOnly);
    zAddItemToFolderSR(const zOID& theItem, const zOID& theFolder, uint16_t theOptions, uint16_t theRequestCode)
        : zServiceRequest(theRequestCode), myItemzOID(theItem), myFolderzOID(theFolder), myOptions(theOptions) {}
    void LinearizeIds(zLinearizer& theLinearizer);

private:
    zOID myItemzOID;
    zOID myFolderzOID;
    uint16_t myOptions;
};

class zAddItemToFolderAtPositionSR : public zAddItemToFolderSR {
    OV_CLASS(zAddItemToFolderAtPositionSR, zAddItemToFolderSR)

    static constexpr uint16_t kClassID = kAddItemToFolderAtPositionID;

    zAddItemToFolderAtPositionSR(const zOID& theItem, const zOID& theFolder, const zOID& thePosition, uint16_t theOptions);
    explicit zAddItemToFolderAtPositionSR(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zAddItemToFolderAtPositionSR); }
    void Linearize(zLinearizer& theLinearizer) override;
    void TranslateIds() override;

    // The child after which the item goes.
    const zOID& GetPosition() const { return myPositionzOID; }

    // The add of theItem after thePosition; without a position, the plain add. An item the local
    // folder holds already goes to the place it has there.
    static std::unique_ptr<zAddItemToFolderSR> MakeAdd(const zOID& theItem, const zOID& theFolder, const zOID& thePosition);

private:
    zOID myPositionzOID;
};

class zRemoveItemFromFolderSR : public zAddItemToFolderSR {
    OV_CLASS(zRemoveItemFromFolderSR, zAddItemToFolderSR)

    static constexpr uint16_t kClassID = kRemoveItemFromFolderID;
    // Set at construction, never sent.
    static constexpr uint16_t kRemoveOptions = 3;

    zRemoveItemFromFolderSR(const zOID& theItem, const zOID& theFolder);
    explicit zRemoveItemFromFolderSR(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zRemoveItemFromFolderSR); }
    // The ids as they are: no translation, no option word.
    void Linearize(zLinearizer& theLinearizer) override;
};
