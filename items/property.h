#pragma once
// zProperty: one attribute value kept in a secondary record's property list: the attribute id and
// its value, held by value type: numbers in 32 bits, a zOID inline, everything else as an owned
// object (text, time stamp, lists, addresses, links, file specs). The property owns its
// object: setting a new value or destroying the property deletes the old one, so an object a
// getter handed out is gone after the next set.
//
// Linear form: attribute id (16), value type (16), then the value by its type:
//   1 nothing; 2 string; 3 time (32); 4, 5 one byte; 6, 7 16 bits; 8, 9, 12 32 bits; 10 zOID;
//   11 zOID list form; 16 count + 32-bit values; 21 the address's form; 22 count + addresses;
//   23 the link's form (zOID, icon 16, title); 33 count + file specs; 36 a file
//   spec (name, 32-bit flags); 37 count + attachment file specs; every other
//   code up to 37 nothing.
// A property remembers the type it was set or read under and is written and read back under that
// type, so a stream stays in step even when an id is registered again with another type.
//
// The address (21, 22) and link (23) classes belong to other subsystems; they register their
// value class here (RegisterValueClass) before any such property is made or read.

#include "platform/core/object.h"
#include "items/attribute_value.h"
#include "items/oid.h"
#include "store/forward.h"

#include <cstdint>
#include <memory>
#include <vector>

class zProperty {
public:
    // How the properties of one object value type are made, copied, read, written and answered.
    struct ValueClass {
        // A new object for SetValue: a copy of the object theValue points at (an empty one for
        // the zero value), or for list types an empty list with the capacity in theValue.
        std::unique_ptr<cObject> (*myMake)(zAttributeValue theValue);
        // A new object read from the stream in its linear form.
        std::unique_ptr<cObject> (*myRead)(zDecompressor& theSource);
        void (*myWrite)(zLinearizer& theTarget, const cObject& theObject);
        // What the secondary record's property getter answers for it: the object's address, or a
        // new iterator over a list (the caller's) that locks theOwner's part 1 while it lives.
        zAttributeValue (*myAnswer)(cObject& theObject, const zOID& theOwner);
    };

    zProperty() = default;
    explicit zProperty(uint16_t theID) : myID(theID) {}
    zProperty(zProperty&&) noexcept = default;
    zProperty& operator=(zProperty&&) noexcept = default;
    ~zProperty() = default;

    uint16_t GetID() const { return myID; }
    // The type the value is held under; 0 while nothing was set.
    uint16_t GetValueType() const { return myType; }

    // The number (types 1, 4-9, 12), the address of the inline zOID (10) or of the owned object;
    // 0 when the property holds none.
    zAttributeValue GetValue() const;
    cObject* GetObject() const { return myObject.get(); }

    // Stores theValue under the value type that the attribute table gives the id now.
    void SetValue(zAttributeValue theValue);
    // Stores theValue under theType: numbers as they are (32 bits), a zOID copied from where the
    // value points, objects through the type's value class. A type without a property form
    // stores nothing. Raises the program's error for an address or link type whose class is not
    // registered.
    void SetValue(zAttributeValue theValue, uint16_t theType);
    // Deletes the owned object; the value becomes 0.
    void FreeValue();

    void Write(zLinearizer& theTarget) const;
    // Reads id, type and value. Raises the program's error for an id outside 1..260, a type code
    // above 37, or an address or link type whose class is not registered; the property is left
    // as it was.
    void Read(zDecompressor& theSource);

    // What a getter of the attribute answers when the attribute's type is theType: as GetValue,
    // except lists (a new iterator) and type 36 (0); 0 when the held type cannot answer as
    // theType (a number for an object, another class of object).
    zAttributeValue Answer(uint16_t theType, const zOID& theOwner) const;

    // Registers the value class of types 21, 22 and 23 (an empty class takes the registration
    // back); false for any other type or a class with some operations missing.
    static bool RegisterValueClass(uint16_t theType, const ValueClass& theClass);
    // The value class of an object type, or null (for numbers, 10, types without a property
    // form, and address or link types not registered yet).
    static const ValueClass* FindValueClass(uint16_t theType);
    // Whether the type is held as an owned object.
    static bool IsObjectType(uint16_t theType);

private:
    uint16_t myID = 0;
    uint16_t myType = 0;
    uint32_t myNumber = 0;
    zOID myzOID;
    std::unique_ptr<cObject> myObject;
};

// The properties of one secondary record, newest first where SetProperty adds them. Linearized
// as a 16-bit count and the properties.
class ListOfzProperty {
public:
    static constexpr uint32_t kMaxCount = 65535;

    explicit ListOfzProperty(uint16_t theCapacity = 0) { myProperties.reserve(theCapacity); }

    uint16_t GetCount() const { return static_cast<uint16_t>(myProperties.size()); }
    zProperty& GetAt(uint16_t theIndex) { return myProperties[theIndex]; }
    const zProperty& GetAt(uint16_t theIndex) const { return myProperties[theIndex]; }
    // The first property with the id, or null.
    zProperty* Find(uint16_t theID);
    const zProperty* Find(uint16_t theID) const;
    // A new property for the id at the front of the list. Raises the program's error when the
    // list is at kMaxCount.
    zProperty& InsertFirst(uint16_t theID);
    void Clear() { myProperties.clear(); }

    void Write(zLinearizer& theTarget) const;
    // Replaces the list with the one in the stream; on an error the list keeps what it held.
    void Read(zDecompressor& theSource);

private:
    std::vector<zProperty> myProperties;
};
