#pragma once
// zBDKey: the 16-bit key of a book-design key-value: the key id in bits 0-14 and, in bit 15, the
// flag that binds the property to an item attribute (the value word then names the attribute
// in its low word and a display format in its high word). The key table knows each id's name
// and property type; a key that is not there has C type 0 and no value kind.

#include "bookdesign/forward.h"
#include "platform/bdlc/bdl_vocabulary.h"

#include <cstdint>

class cString;

// How a value word is read (the vocabulary's C type ids under the names the model uses).
enum zBDCTypeID : uint16_t {
    CTYPEID_NULLTYPE = BDLCType::Null,
    CTYPEID_SHORT = BDLCType::Code,          // a 16-bit code or flag in the low word
    CTYPEID_SHORT2 = BDLCType::Word,         // 16 bits (element accessors only)
    CTYPEID_ULONG = BDLCType::Unsigned,      // unsigned 32-bit
    CTYPEID_LONG = BDLCType::Signed,         // signed 32-bit
    CTYPEID_LONG2 = BDLCType::Long,          // 32 bits (element accessors only)
    CTYPEID_RECT = BDLCType::Rectangle,      // an owned cRect
    CTYPEID_COLOR = BDLCType::Color,         // a colour number in the low 8 bits
    CTYPEID_USHORT = BDLCType::UShort,       // unsigned 16-bit
    CTYPEID_DISTANCE = BDLCType::Distance,   // a 16-bit distance
    CTYPEID_STRING = BDLCType::String,       // an owned cDynString
    CTYPEID_STRINGLIST = BDLCType::StringList,   // an owned cDynStringList
    CTYPEID_ZOID = BDLCType::Oid,            // an owned zOID
    CTYPEID_MAXTYPES = BDLCType::Count,
};

// True for the C types whose value word points at an object the key-value owns.
constexpr bool IsObjectCType(uint16_t theCType)
{
    return theCType == CTYPEID_RECT || theCType == CTYPEID_STRING || theCType == CTYPEID_STRINGLIST ||
           theCType == CTYPEID_ZOID;
}

class zBDKey {
public:
    static constexpr uint16_t kFlagBit = BDLKey::FlagBit;

    constexpr zBDKey() = default;
    constexpr zBDKey(uint16_t theID, bool theFlag = false) : myWord(uint16_t((theID & ~kFlagBit) | (theFlag ? kFlagBit : 0))) {}
    // The word as stored, flag included.
    static constexpr zBDKey FromWord(uint16_t theWord)
    {
        zBDKey key;
        key.myWord = theWord;
        return key;
    }

    constexpr uint16_t GetWord() const { return myWord; }
    constexpr uint16_t GetID() const { return uint16_t(myWord & ~kFlagBit); }
    constexpr bool IsFlagged() const { return (myWord & kFlagBit) != 0; }
    constexpr void SetFlag(bool theFlag) { myWord = uint16_t(theFlag ? (myWord | kFlagBit) : (myWord & ~kFlagBit)); }

    // Whether the key table knows the id.
    bool confirmKey() const;
    // The C type of the key's property type; 0 for a key the table does not know.
    uint16_t GetCType() const;
    bool HasCType(uint16_t theCType) const;
    // Null for a key the table does not know.
    const zBDCType* GetValueKind() const;
    const zBDPropType* GetPropType() const;
    // The key's name, or "ID #" and the id for a key the table does not know.
    cString& AppendName(cString& theText) const;

    friend constexpr bool operator==(zBDKey a, zBDKey b) { return a.myWord == b.myWord; }

private:
    uint16_t myWord = 0;
};
