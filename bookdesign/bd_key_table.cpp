/*
 * Answers questions about a book-design key from a hash dictionary filled once out of the
 * vocabulary rows. Each row becomes an entry that owns its property type, and the zBDKey methods
 * look that entry up by id and pass the question on to it. A key without an entry still gets an
 * answer: false, null, 0 or a made-up name.
 */
#include "bookdesign/bd_key_table.h"

#include "bookdesign/bd_prop_type.h"
#include "bookdesign/consistency.h"
#include "platform/core/integer.h"
#include "platform/core/string.h"

zBDKeyInfo::zBDKeyInfo(zBDKey theKey, std::unique_ptr<zBDPropType> thePropType, const char* theName)
    : myKey(theKey.GetID()), myPropType(std::move(thePropType)), myName(theName)
{
}

zBDKeyInfo::~zBDKeyInfo() = default;

cString& zBDKeyInfo::AppendName(cString& theText) const { return theText += myName; }

zBDKeyTable::zBDKeyTable() : cHashDictionary(kBuckets)
{
    for (const BDLKeyInfo& row : BDLKeys())
        Add(std::make_unique<zBDKeyInfo>(zBDKey(row.myId), zBDPropType::Make(row.myType), row.myName));
}

zBDKeyTable::~zBDKeyTable() { DeleteAll(); }

void zBDKeyTable::Add(std::unique_ptr<zBDKeyInfo> theInfo)
{
    if (!BD_CHECK_POINTER(theInfo.get(), "bdkeyinf"))
        return;
    // Read before the Insert call: release() empties theInfo, and the order in which arguments are
    // evaluated is not fixed.
    const uint16_t id = theInfo->GetKey().GetID();
    Insert(new cInteger(id), theInfo.release());
}

const zBDKeyInfo* zBDKeyTable::Lookup(zBDKey theKey) const
{
    const cInteger key(theKey.GetID());
    // The cast relies on Add entering nothing but zBDKeyInfo objects.
    return static_cast<const zBDKeyInfo*>(Find(key));
}

const zBDKeyTable& theBDKeyTable()
{
    static const zBDKeyTable theTable;
    return theTable;
}

bool IsViewerKey(uint16_t theID) { return BDLIsViewerType(theID); }

const char* GetViewerTypeName(uint16_t theType) { return BDLViewerTypeName(theType); }

// The key operations, which all go through the table.

bool zBDKey::confirmKey() const { return theBDKeyTable().Lookup(*this) != nullptr; }

uint16_t zBDKey::GetCType() const
{
    const zBDKeyInfo* info = theBDKeyTable().Lookup(*this);
    const uint16_t ct = info ? info->GetPropType()->GetCType() : uint16_t(CTYPEID_NULLTYPE);
    BD_CHECK((ct >= CTYPEID_NULLTYPE) && ct < (CTYPEID_MAXTYPES), "bdkeyval");
    return ct;
}

bool zBDKey::HasCType(uint16_t theCType) const
{
    const zBDKeyInfo* info = theBDKeyTable().Lookup(*this);
    // An unknown key answers false even for CTYPEID_NULLTYPE, although GetCType gives that type
    // for it.
    return info && info->GetPropType()->IsCType(theCType);
}

const zBDPropType* zBDKey::GetPropType() const
{
    const zBDKeyInfo* info = theBDKeyTable().Lookup(*this);
    return info ? info->GetPropType() : nullptr;
}

const zBDCType* zBDKey::GetValueKind() const
{
    const zBDPropType* type = GetPropType();
    return type ? &type->GetValueKind() : nullptr;
}

cString& zBDKey::AppendName(cString& theText) const
{
    if (const zBDKeyInfo* info = theBDKeyTable().Lookup(*this))
        return info->AppendName(theText);
    // GetID drops the flag, so the word 0x8005 gives "ID #5" if the table lacks 5.
    return theText.AppendFormat("ID #%u", uint32_t(GetID()));
}
