#pragma once
// zBDItem: a compiled book design in the object store (class id 120): its named styles and its
// layouts, each made of elements with key-values. A viewer turns its item's design number into
// the design's zOID, locks the design item, picks the layout of its device and reads properties
// from its elements and styles.
//
// Stored form after the item part (little-endian):
//   block length (16): the bytes that follow, to the end of the layouts
//   reserved 1, reserved 2 (8, 8)
//   value-block size (32): the value block's length + 4
//   value block: entries back to back, each a tag (16) and its value:
//     10 string: length n (16), n bytes, a 0 byte      11 string list: count (16), strings as for 10
//     12 zOID: 8 bytes                                 6 rectangle: four 32-bit values
//   style count (16); per style: number (16, bit 15 clear), key-value count (16), key-values
//   layout count (16); per layout: element count (16), device type (16), layout number (16);
//     per element: level (8), viewer type - 258 (8), key-value count (16), key-values
//   a key-value: key (16, flag in bit 15), value word (32): the number, the binding, or for a key
//     of C type 6, 10, 11 or 12 the offset of its entry in the value block.
// The reader checks every count, offset, length and tag against the bytes there are: a damaged
// design is refused whole (xBDBookDesignNotFound with message code 13184), never built in part.

#include "bookdesign/bd_layout.h"
#include "bookdesign/bd_style.h"
#include "bookdesign/book_design_id.h"
#include "items/item.h"
#include "items/item_locker.h"

#include <cstdint>
#include <memory>
#include <vector>

class zBDItem : public zItem {
    OV_CLASS(zBDItem, zItem)

    static constexpr uint16_t kClassID = 120;
    // The style that holds the design's source file name (VALUE) and version (VALUELIMITPROP).
    static constexpr uint16_t kInformationStyle = 32766;
    static constexpr uint16_t aidSourceFileName = 258;
    static constexpr uint16_t aidBDVersion = 259;
    // Notices of the stored form: damage found, and a failure while writing or reading.
    static constexpr uint16_t kDamagedNotice = 13184;
    static constexpr uint16_t kFailedNotice = 13150;
    // The metafile viewer, whose ZOIDPROP values name items the design needs.
    static constexpr uint16_t kMetafileViewer = 389;
    // What a referenced item is fetched with: its record, secondary record and first content.
    static constexpr uint16_t kReferencedExtent = 0x2C0;

    // A new local design (a temporary id, no secondary record).
    zBDItem();
    explicit zBDItem(const zOID& theID);
    explicit zBDItem(zDecompressor& theSource);
    ~zBDItem() override;

    // Registers the factory of class id 120 and the attributes 258 and 259.
    static void RegisterClass();
    static void RegisterAttributes();
    // A new design item in the store, its creation finished; its id (the null id on failure).
    static zOID Create();
    static zOID Create(const zOID& theID);

    // The design item of theDesign, locked. A design that is not in the store, or whose stored
    // form is damaged (reported first), goes to FetchMissingDesign.
    static zItemLocker LockDesign(const zBookDesignID& theDesign);
    // A design the store lacks here counts as not found (xBDBookDesignNotFound, 13124): the
    // viewers fetch a missing design before they lock it.
    [[noreturn]] static void FetchMissingDesign(const zBookDesignID& theDesign);

    uint32_t GetSize() const override { return sizeof(zBDItem); }
    void Linearize(zLinearizer& theLinearizer) override;
    bool HasSecondary() const override { return false; }
    bool IsContentHeld() const override { return true; }
    // A stored design is refreshed whenever a replication walks to it.
    bool KeepsChildList() const override { return true; }
    // The plain step, then the items the design shows itself are fetched (record, secondary and
    // first content) into the local folder of items that designs need.
    void ContinueReplication(zReplicateWaiter& theWaiter, uint16_t theArrived, int16_t theLevel, uint16_t theWord) override;

    // Copies theElement into a new style of theNumber at the end (a duplicate key raises
    // xBDDuplicateKV).
    void AddStyle(const zBDElem& theElement, uint16_t theNumber);
    void AddLayout(const zBDLayout& theLayout, uint16_t theDevice, uint16_t theNumber);
    // Appends a style or layout the caller made.
    void AppendStyle(std::unique_ptr<zBDStyle> theStyle) { myStyles.Append(std::move(theStyle)); }
    void AppendLayout(std::unique_ptr<zBDLayout> theLayout) { myLayouts.Append(std::move(theLayout)); }
    // Both reserved bytes 0; every style and layout deleted.
    void Clear();

    // The element of the first style of that number, or null.
    const zBDElem* FindStyle(uint32_t theNumber) const;
    // The layout of theDevice and theNumber; else the last layout numbered 1; else the first;
    // null only without layouts.
    const zBDLayout* FindLayout(uint16_t theDevice, uint16_t theNumber) const;

    ListOfzBDStyle& GetStyles() { return myStyles; }
    const ListOfzBDStyle& GetStyles() const { return myStyles; }
    ListOfzBDLayout& GetLayouts() { return myLayouts; }
    const ListOfzBDLayout& GetLayouts() const { return myLayouts; }
    const zBDLayout* GetFirstLayout() const { return myLayouts.GetCount() ? myLayouts.Get(0) : nullptr; }
    const zBDElem* GetFirstStyleElement() const { return myStyles.GetCount() ? &myStyles.Get(0)->GetElement() : nullptr; }
    uint8_t GetReserved1() const { return myReserved1; }
    uint8_t GetReserved2() const { return myReserved2; }
    void SetReserved(uint8_t theFirst, uint8_t theSecond) { myReserved1 = theFirst; myReserved2 = theSecond; }

    // The items the design shows itself: the ZOIDPROP values of its metafile viewers and of its
    // styles, once each, in the order met (bound key-values name attributes and are skipped).
    std::vector<zOID> CollectReferencedItems() const;
    // Makes each referenced item a child of the local folder of items that designs need, so that
    // fetching it has a home.
    void LinkReferencedItems() const;

    // The information style's source file name, or "(Unknown)"; its version, or 0.
    const cDynString& GetSourceFileName() const;
    uint32_t GetBDVersion() const;

private:
    void ReadDesign(zDecompressor& theSource);

    uint8_t myReserved1 = 0;
    uint8_t myReserved2 = 0;
    ListOfzBDStyle myStyles{3};
    ListOfzBDLayout myLayouts{3};
};
