#pragma once
// zAttributeDescriptionItem: the data dictionary's description of one attribute of a type: its
// table entry (name as title, value type, flags) and the entry widget the query tools show for it.
// A description of an extended attribute that arrives from the service defines that attribute in
// the attribute table.
//
// Linear form (stored and transfer) after the item part: attribute id, attribute type, widget type
// (16 each), legal values (16-bit count, then strings), book design token (16), flags (16: 0x01
// IsPrimary, 0x02 IsSecondary, 0x04 IsEditorial, 0x08 IsExtended, 0x10 IsIndexed).

#include "items/item.h"
#include "items/pointer_list.h"

class zAttributeDescriptionItem : public zItem {
    OV_CLASS(zAttributeDescriptionItem, zItem)

    static constexpr uint16_t kClassID = 127;
    static constexpr uint16_t kCatalog = 4108;
    enum DescriptionFlags : uint16_t {
        kIsPrimary = 0x01,
        kIsSecondary = 0x02,
        kIsEditorial = 0x04,
        kIsExtended = 0x08,
        kIsIndexed = 0x10,
    };

    zAttributeDescriptionItem();
    // A description under a known id, as the service has it.
    explicit zAttributeDescriptionItem(const zOID& theID) : zItem(theID, kClassID) {}
    explicit zAttributeDescriptionItem(zDecompressor& theSource);

    // Registers the factory of class id 127 and attributes 207-216.
    static void RegisterClass();
    // A new description in the store (catalog 4108, no secondary record, every field 0), its
    // creation finished; answers its id.
    static zOID CreateNew();

    uint32_t GetSize() const override { return sizeof(zAttributeDescriptionItem); }
    void Linearize(zLinearizer& theLinearizer) override;
    bool HasSecondary() const override { return false; }

    // Takes the id's entry of the attribute table: title, value type and flags (IsExtended files
    // the item into "Extended Attribute List"). An unregistered entry only titles the item.
    void InitFromTable(uint16_t theID);
    // Defines the described attribute as an extended one in the attribute table. Only an id of
    // 1-260 whose entry no class registered, and that is unregistered or extended already, is
    // taken: a description never rebinds a class's own attribute.
    void RegisterExtendedAttribute();
    bool IsAttributeRegistered() const;

    uint16_t GetAttributeID() const { return myAttributeID; }
    void SetAttributeID(uint16_t theID) { InitFromTable(theID); }
    uint16_t GetAttributeType() const { return myAttributeType; }
    void SetAttributeType(uint16_t theType);
    uint16_t GetWidgetType() const { return myWidgetType; }
    void SetWidgetType(uint16_t theType);
    ListOfcDynString& GetWidgetLegalValues() { return myLegalValues; }
    uint16_t GetBookDesignToken() const { return myBookDesignToken; }
    void SetBookDesignToken(uint16_t theToken);
    bool HasDescriptionFlag(uint16_t theBit) const { return (myFlags & theBit) != 0; }
    void SetDescriptionFlag(uint16_t theBit, bool theOn);
    // Sets IsExtended and files the item into or out of "Extended Attribute List" when it changes.
    void SetExtended(bool theOn);

private:
    uint16_t myAttributeID = 0;
    uint16_t myAttributeType = 0;
    uint16_t myWidgetType = 0;
    ListOfcDynString myLegalValues{5};
    uint16_t myBookDesignToken = 0;
    uint16_t myFlags = 0;
};
