#pragma once
// zItemSecondary: the part of an item that listing it does not need, stored as part 1 under the
// item's own zOID and fetched from the service as extent 0x80: the creator, and the attribute
// values of the item's class as properties. The base of the secondary records of folders,
// documents and messages, which add their own fields (and use the child list, which this class
// neither stores nor transfers).
//
// Linear form after the storable part, the same in both forms: creator (32), properties
// (16-bit count, then each property). Read in transfer form, the record tells its item (when
// present) that it holds extent 0x80.

#include "items/attribute_value.h"
#include "items/property.h"
#include "items/simple_oid_list.h"
#include "items/storable.h"

#include <cstdint>
#include <string_view>

class cDynString;

class zItemSecondary : public zStorable {
    OV_CLASS(zItemSecondary, zStorable)

    // The record of theOwner's item; creator 0, no properties.
    explicit zItemSecondary(const zOID& theOwner);
    explicit zItemSecondary(zDecompressor& theSource);
    ~zItemSecondary() override;

    // Registers the reading constructor under the transferable's class id (133), which the record
    // answers: every item made with a secondary record stores one, and the store must read it back
    // after a restart. Records of that id also arrive from the service as extent 0x80.
    static void RegisterClass();

    uint32_t GetSize() const override { return sizeof(zItemSecondary); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetPartNumber() const override { return kSecondaryIndex; }
    // Resident and unwritten while its item is busy; not when the item is absent.
    bool DefersWriteBack() const override;

    uint32_t GetCreatorValue() const { return myCreator; }
    void SetCreatorValue(uint32_t theCreator) { myCreator = theCreator; }

    // The value of the property with the id, answered by the attribute's value type (numbers,
    // the inline zOID's address, the owned object, or a new iterator over a list that the caller
    // owns); 0 when there is no such property.
    virtual zAttributeValue GetProperty(uint16_t theID);
    // Stores the value in the property with the id, adding it at the front of the list first
    // when it is missing. Objects are copied; list types take a capacity.
    virtual void SetProperty(zAttributeValue theValue, uint16_t theID);
    // The keywords (attribute 11), null when none were set.
    const cDynString* GetKeywords();
    // Marks the record changed (0x0C), then sets attribute 11.
    void SetKeywords(std::string_view theKeywords);
    zProperty* FindProperty(uint16_t theID) { return myProperties.Find(theID); }
    const ListOfzProperty& GetProperties() const { return myProperties; }

    zSimplezOIDList& GetChildList() { return myChildren; }

    // The generic accessors of the attributes held as properties (the extended attributes).
    static zAttributeValue PropertyGetter(zStorable& theObject, uint16_t theID);
    static void PropertySetter(zStorable& theObject, uint16_t theID, zAttributeValue theValue);
    // The accessor of the item's "Creator" attribute.
    static zAttributeValue CreatorGetter(zStorable& theObject, uint16_t theID);

private:
    uint32_t myCreator = 0;
    zSimplezOIDList myChildren{1};
    ListOfzProperty myProperties;
};
