#pragma once
// The key table: for every key of the book-design language its id, its name and its property
// type (through which its C type, value kind and text form). Built once from the language's
// vocabulary before any design is read, read-only afterwards; each key has a property-type
// object of its own. The key-value operations reach it only through Lookup.

#include "bookdesign/bd_key.h"
#include "platform/core/hash_dictionary.h"

#include <cstdint>
#include <memory>

class cString;

class zBDKeyInfo : public cObject {
    OV_CLASS(zBDKeyInfo, cObject)

    zBDKeyInfo(zBDKey theKey, std::unique_ptr<zBDPropType> thePropType, const char* theName);
    ~zBDKeyInfo() override;

    zBDKey GetKey() const { return myKey; }
    const zBDPropType* GetPropType() const { return myPropType.get(); }
    const char* GetName() const { return myName; }
    cString& AppendName(cString& theText) const;

private:
    zBDKey myKey;
    std::unique_ptr<zBDPropType> myPropType;
    const char* myName;
};

class zBDKeyTable : public cHashDictionary {
    OV_CLASS(zBDKeyTable, cHashDictionary)

    static constexpr uint32_t kBuckets = 150;

    // Enters every key of the vocabulary.
    zBDKeyTable();
    ~zBDKeyTable() override;

    // Enters theInfo under its key id; no duplicate check.
    void Add(std::unique_ptr<zBDKeyInfo> theInfo);
    // The entry of the key's id (flag ignored), or null.
    const zBDKeyInfo* Lookup(zBDKey theKey) const;
};

// The one table, made on first use.
const zBDKeyTable& theBDKeyTable();

// Whether theID names a viewer type of the language (379-382, 384, 388-430, 432-439).
bool IsViewerKey(uint16_t theID);
// The viewer type's name as the element text writes it; "UnknowType" for any other id.
const char* GetViewerTypeName(uint16_t theType);
