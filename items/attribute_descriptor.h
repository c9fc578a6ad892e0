#pragma once
// zAttributeDescriptor: one entry of the attribute table: the display name, value type, accessors
// and flag word of one attribute id. Its linear form (the extended attribute list keeps it) is
// the name as a 16-bit length and its bytes, the value type (16) and the flags (16); the
// accessors never go to a stored form.

#include "platform/core/fixed_string.h"
#include "items/attribute_value.h"
#include "items/forward.h"
#include "store/forward.h"

#include <cstdint>
#include <string_view>

// Accessors are plain functions that call the virtual operations of the object they are given:
// the item, or its secondary record for the attributes that live there.
using zAttributeGetter = zAttributeValue (*)(zStorable& theObject, uint16_t theID);
using zAttributeSetter = void (*)(zStorable& theObject, uint16_t theID, zAttributeValue theValue);
// Whether an object is of the class that an attribute's accessors were written for. The table is
// process-wide and an attribute id is asked of items of every class (a grid column asks each of
// its rows), so the accessors run only on objects that pass their class's test.
using zAttributeClassTest = bool (*)(const zStorable& theObject);

class zAttributeDescriptor {
public:
    // Value type codes; every code from 0 to 37 has a meaning (most have no property form).
    enum ValueType : uint16_t {
        kNoType = 0,
        kBoolean = 1,
        kText = 2,
        kDateTime = 3,
        kByte = 4,
        kByteOther = 5,
        kCode = 6,           // an item type, a colour choice
        kInteger = 7,        // 16-bit counts, icon ids, design ids
        kContext = 8,        // 32-bit
        kNumber = 9,         // 32-bit sizes, index numbers, the creator
        kzOID = 10,
        kzOIDList = 11,
        kLong = 12,
        kULongList = 16,
        kAddress = 21,
        kAddressList = 22,
        kLink = 23,
        kSortCriteria = 31,
        kFileSpecList = 33,
        kLegalValues = 35,
        kAttachment = 36,
        kAttachmentList = 37,
        kLastType = 37,
    };
    enum Flags : uint16_t {
        kRegistered = 0x01,
        kPrimary = 0x02,     // the accessors take the item
        kSecondary = 0x04,   // the accessors take the item's secondary record
        kEditorial = 0x08,   // defined by an attribute description item
        kExtended = 0x10,    // held as a property of the secondary record
        kIndexed = 0x20,     // list-valued
        kUnused = 0x40,
    };
    // Names are kept in 47 bytes; longer ones are cut.
    using Name = cFixedString<47>;

    zAttributeDescriptor() = default;

    const Name& GetName() const { return myName; }
    void SetName(std::string_view theName) { myName = theName; }
    uint16_t GetValueType() const { return myValueType; }
    // Stores the code; a list-valued code also sets kIndexed (other codes leave the flags).
    void SetValueType(uint16_t theType);
    zAttributeGetter GetGetter() const { return myGetter; }
    zAttributeSetter GetSetter() const { return mySetter; }
    // A null class test takes any object (the property accessors check the record themselves).
    void SetAccessors(zAttributeGetter theGetter, zAttributeSetter theSetter, zAttributeClassTest theClass = nullptr);
    // Whether the accessors apply to the object; kept in memory only, like the accessors.
    bool Accepts(const zStorable& theObject) const { return !myClassTest || myClassTest(theObject); }
    uint16_t GetFlags() const { return myFlags; }
    bool HasFlags(uint16_t theBits) const { return (myFlags & theBits) != 0; }
    void SetFlags(uint16_t theFlags) { myFlags = theFlags; }
    void AddFlags(uint16_t theBits) { myFlags = uint16_t(myFlags | theBits); }
    bool IsRegistered() const { return HasFlags(kRegistered); }

    // Registered by a class at start-up (with its own accessors or the property ones): such an
    // entry is never replaced by a descriptor that comes from the store or the service. Kept in
    // memory only.
    bool IsBuiltIn() const { return myIsBuiltIn; }
    void SetBuiltIn(bool theOn) { myIsBuiltIn = theOn; }

    // Name, value type and flags from the stream, as stored (the accessors stay). Raises the
    // program's error for a value type code above kLastType.
    void Read(zDecompressor& theSource);
    void Write(zLinearizer& theTarget) const;

    // Equal accessors, value type and flags, and names equal as text.
    friend bool operator==(const zAttributeDescriptor& a, const zAttributeDescriptor& b);

    static bool IsListValued(uint16_t theType);
    // Codes whose values are numbers (held in the value itself).
    static bool IsNumeric(uint16_t theType);

private:
    Name myName;
    uint16_t myValueType = kNoType;
    zAttributeGetter myGetter = nullptr;
    zAttributeSetter mySetter = nullptr;
    zAttributeClassTest myClassTest = nullptr;
    uint16_t myFlags = 0;
    bool myIsBuiltIn = false;
};
