#pragma once
// zExtendedAttributeList: keeps the extended attributes of the attribute table (those held as
// secondary-record properties) in the local store, so that the table knows them again at the
// next start before any item carrying such a value is read. One per store, under the well-known
// id "EXTENDEDATTRIBUTELIST"; store-only.
//
// Linear form after the storable part: for every extended id from 1 to 260 in ascending order,
// the id (16) and its descriptor (name, value type 16, flags 16); then a 16-bit 0.

#include "items/storable.h"

#include <cstdint>

class zExtendedAttributeList : public zStorable {
    OV_CLASS(zExtendedAttributeList, zStorable)

    static constexpr uint16_t kClassID = 2173;

    zExtendedAttributeList();
    // Reads the list and registers its entries with the property accessors (kRegistered,
    // kSecondary and kExtended added to the stored flags); an id a class registered itself keeps
    // the class's entry. Raises the program's error, registering nothing, for an id outside
    // 1..260 or a damaged entry.
    explicit zExtendedAttributeList(zDecompressor& theSource);
    ~zExtendedAttributeList() override;

    // Registers the factory of class id 2173.
    static void RegisterClass();
    // A new list in the store, its creation lock released; answers its id.
    static zOID Create();

    uint32_t GetSize() const override { return sizeof(zExtendedAttributeList); }
    uint16_t GetClassID() const override { return kClassID; }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetPartNumber() const override { return kPrimaryIndex; }
    bool MayHoldTemporaryzOIDs() const override { return false; }
};
