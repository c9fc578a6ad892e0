#pragma once
// Value kinds: how an item attribute's value becomes the value a key's property type expects when
// the key is bound to the attribute. Each property type holds one kind; the attribute conversion
// of the key-values picks one of the twelve conversions by the attribute's value type. Every
// conversion answers one value word: a number, or a new object that the caller owns (a
// cDynString, zOID, cRect or cDynStringList; 0 for none). The format code is the high word of
// the attribute binding.

#include "platform/core/object.h"
#include "items/attribute_value.h"

#include <cstdint>
#include <memory>

class cString;
class cTimeStamp;
class zOID;

class zBDCType : public cObject {
    OV_CLASS(zBDCType, cObject)

    // What a link attribute gives a conversion: its target and its title (either may be absent).
    struct Link {
        const zOID* myTarget = nullptr;
        const cString* myTitle = nullptr;
    };

    explicit zBDCType(uint16_t theKindID) : myKindID(theKindID) {}
    uint16_t GetKindID() const { return myKindID; }

    // Each kind converts only some value types; the rest give no value (0).
    virtual zAttributeValue FromChar(int8_t, uint16_t) const { return 0; }
    virtual zAttributeValue FromByte(uint8_t, uint16_t) const { return 0; }
    virtual zAttributeValue FromShort(int16_t, uint16_t) const { return 0; }
    virtual zAttributeValue FromUShort(uint16_t, uint16_t) const { return 0; }
    virtual zAttributeValue FromLong(int32_t, uint16_t) const { return 0; }
    virtual zAttributeValue FromULong(uint32_t, uint16_t) const { return 0; }
    // theText: the string an address object yields; null without an object.
    virtual zAttributeValue FromTextObject(const cString* /*theText*/, uint16_t) const { return 0; }
    // Null, or a zero stamp, is the date value 0.
    virtual zAttributeValue FromDate(const cTimeStamp* /*theDate*/, uint16_t) const { return 0; }
    virtual zAttributeValue FromzOID(const zOID*, uint16_t) const { return 0; }
    // theLink null: no link.
    virtual zAttributeValue FromLink(const Link* /*theLink*/, uint16_t) const { return 0; }
    virtual zAttributeValue FromString(const cString*, uint16_t) const { return 0; }
    // theRaw as the item answered it for the attribute of value type theType; a list type's
    // iterator is the conversion's to destroy.
    virtual zAttributeValue FromOther(uint16_t /*theType*/, zAttributeValue /*theRaw*/) const { return 0; }

private:
    uint16_t myKindID;
};

class zBDCTypeInteger : public zBDCType {
    OV_CLASS(zBDCTypeInteger, zBDCType)
    zBDCTypeInteger() : zBDCType(4) {}
    zAttributeValue FromChar(int8_t v, uint16_t) const override { return int32_t(v); }
    zAttributeValue FromByte(uint8_t v, uint16_t) const override { return uint32_t(v); }
    zAttributeValue FromShort(int16_t v, uint16_t) const override { return int32_t(v); }
    zAttributeValue FromUShort(uint16_t v, uint16_t) const override { return uint32_t(v); }
    zAttributeValue FromLong(int32_t v, uint16_t) const override { return v; }
    zAttributeValue FromULong(uint32_t v, uint16_t) const override { return v; }
    zAttributeValue FromTextObject(const cString* theText, uint16_t) const override;
    zAttributeValue FromDate(const cTimeStamp* theDate, uint16_t) const override;
    zAttributeValue FromzOID(const zOID* theID, uint16_t) const override;
    zAttributeValue FromLink(const Link* theLink, uint16_t) const override;
    zAttributeValue FromString(const cString* theText, uint16_t) const override;
};

// 0 or 1; format 821 negates the answer.
class zBDCTypeBool : public zBDCType {
    OV_CLASS(zBDCTypeBool, zBDCType)
    zBDCTypeBool() : zBDCType(9) {}
    zAttributeValue FromChar(int8_t v, uint16_t f) const override { return Answer(v != 0, f); }
    zAttributeValue FromByte(uint8_t v, uint16_t f) const override { return Answer(v != 0, f); }
    zAttributeValue FromShort(int16_t v, uint16_t f) const override { return Answer(v != 0, f); }
    zAttributeValue FromUShort(uint16_t v, uint16_t f) const override { return Answer(v != 0, f); }
    zAttributeValue FromLong(int32_t v, uint16_t f) const override { return Answer(v != 0, f); }
    zAttributeValue FromULong(uint32_t v, uint16_t f) const override { return Answer(v != 0, f); }
    zAttributeValue FromTextObject(const cString* theText, uint16_t f) const override;
    zAttributeValue FromDate(const cTimeStamp* theDate, uint16_t f) const override;
    zAttributeValue FromzOID(const zOID* theID, uint16_t f) const override;
    zAttributeValue FromLink(const Link* theLink, uint16_t f) const override;
    zAttributeValue FromString(const cString* theText, uint16_t f) const override;

private:
    static zAttributeValue Answer(bool theValue, uint16_t theFormat);
};

// A new cDynString.
class zBDCTypeDynString : public zBDCType {
    OV_CLASS(zBDCTypeDynString, zBDCType)
    zBDCTypeDynString() : zBDCType(10) {}
    zAttributeValue FromChar(int8_t v, uint16_t) const override { return Number(v); }
    zAttributeValue FromByte(uint8_t v, uint16_t) const override { return Number(v); }
    zAttributeValue FromShort(int16_t v, uint16_t) const override { return Number(v); }
    zAttributeValue FromUShort(uint16_t v, uint16_t) const override { return Number(v); }
    zAttributeValue FromLong(int32_t v, uint16_t) const override { return Number(v); }
    zAttributeValue FromULong(uint32_t v, uint16_t) const override { return Number(int64_t(v)); }
    zAttributeValue FromTextObject(const cString* theText, uint16_t) const override;
    zAttributeValue FromDate(const cTimeStamp* theDate, uint16_t theFormat) const override;
    zAttributeValue FromzOID(const zOID* theID, uint16_t) const override;
    zAttributeValue FromLink(const Link* theLink, uint16_t) const override;
    zAttributeValue FromString(const cString* theText, uint16_t) const override;
    // No string at all, not an empty one.

private:
    static zAttributeValue Number(int64_t theValue);
};

// Numbers and dates give 0; the rest a new zOID (the null id when there is none to copy).
class zBDCTypezOID : public zBDCType {
    OV_CLASS(zBDCTypezOID, zBDCType)
    zBDCTypezOID() : zBDCType(12) {}
    zAttributeValue FromzOID(const zOID* theID, uint16_t) const override;
    zAttributeValue FromLink(const Link* theLink, uint16_t) const override;
    // The text in the id's hexadecimal form, bytes 7 down to 0.
    zAttributeValue FromString(const cString* theText, uint16_t) const override;

    // The id whose "%02X " groups (byte 7 first) theText holds; groups that do not read stay 0.
    static zOID ParseHex(const cString& theText);
};

// Only a text gives a rectangle: up to four decimal numbers, left, top, right, bottom.
class zBDCTypeRect : public zBDCType {
    OV_CLASS(zBDCTypeRect, zBDCType)
    zBDCTypeRect() : zBDCType(6) {}
    zAttributeValue FromString(const cString* theText, uint16_t) const override;
};

// Only the list-valued attribute types 33, 35 and 37 give a list, of new strings.
class zBDCTypeCollectionDynString : public zBDCType {
    OV_CLASS(zBDCTypeCollectionDynString, zBDCType)
    zBDCTypeCollectionDynString() : zBDCType(10) {}
    zAttributeValue FromOther(uint16_t theType, zAttributeValue theRaw) const override;
};
