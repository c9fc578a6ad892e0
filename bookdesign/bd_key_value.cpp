/*
 * Copies, frees, converts and prints the value words of key-values, choosing each time by the
 * key's flag and property type. A plain word is handed out as a number or as a copied object. A
 * flagged one leads through AttributeToProperty, which checks the attribute id, reads the
 * attribute from the item and lets Convert pass it to the value kind of the key. Ownership follows
 * the C type: zBDValue and zBDKeyValue each free their own object, so an object is never shared
 * between them. The set of warnings given is shared by all key-values until ForgetWarnings empties
 * it.
 */
#include "bookdesign/bd_key_value.h"

#include "bookdesign/bd_exceptions.h"
#include "bookdesign/bd_prop_type.h"
#include "bookdesign/bd_value_kind.h"
#include "bookdesign/consistency.h"
#include "platform/core/dyn_string.h"
#include "platform/core/dyn_string_list.h"
#include "platform/core/rect.h"
#include "platform/frame/time_stamp.h"
#include "platform/ui/show_message.h"
#include "documents/link_attribute.h"
#include "items/attribute_list.h"
#include "items/item.h"
#include "items/item_locker.h"

#include <set>
#include <utility>

namespace {

// The bindings warned about already, by key id and attribute id: a damaged design names a bad
// attribute at every layout and paint, and one box each is enough.
std::set<std::pair<uint16_t, int16_t>>& Warned()
{
    static std::set<std::pair<uint16_t, int16_t>> theWarned;
    return theWarned;
}

void WarnOnce(zBDKey theKey, int16_t theAttribute)
{
    // insert reports false in second when the pair was already there, so the lookup and the
    // recording are one step.
    if (!Warned().insert({theKey.GetID(), theAttribute}).second)
        return;
    cDynString text;
    if (theAttribute == zBDKeyValue::kObsoleteAttribute)
        text = "Attribute is obsolete!";
    else if (theAttribute < zBDKeyValue::kFirstAttribute)
        text = "Attribute is a bad (zero) value!";
    else
        text.Format("Attribute #%d is unknown to this system...", int32_t(theAttribute));
    ShowMessage(text, "Warning!", 1);
}

// The names of the attribute value types that no value kind converts.
const char* UnconvertibleTypeName(uint16_t theType)
{
    switch (theType) {
    case 12: return "atUSERID";
    case 13: return "atPODDESC";
    case 15: return "atFILEPOD";
    case 17: return "atLINKELEM";
    case 19: return "atELEMDESC";
    case 25: return "atCOUNTEDBYTES";
    case 26: return "atPROPERTY";
    case 28: return "atVARIABLE";
    default: return "Unknown";
    }
}

// The value types whose getters hand the caller a new iterator.
bool AnswersIterator(uint16_t theType)
{
    return theType == 11 || theType == 16 || theType == 22 || theType == 33 || theType == 37;
}

// Reads theRaw with the getter that fits theType, the attribute's value type, and lets theKind
// turn it into the property's form. It also settles who disposes of an iterator the attribute
// handed over.
zAttributeValue Convert(const zBDCType& theKind, zBDKey theKey, uint16_t theType, zAttributeValue theRaw, uint16_t theFormat)
{
    switch (theType) {
    case 1: case 6: return theKind.FromShort(theRaw.GetShort(), theFormat);
    case 2: return theKind.FromString(theRaw.GetPointer<cString>(), theFormat);
    case 3: return theKind.FromDate(theRaw.GetPointer<cTimeStamp>(), theFormat);
    case 4: return theKind.FromChar(int8_t(theRaw.GetByte()), theFormat);
    case 5: return theKind.FromByte(theRaw.GetByte(), theFormat);
    case 7: return theKind.FromUShort(theRaw.GetUShort(), theFormat);
    case 8: return theKind.FromLong(theRaw.GetLong(), theFormat);
    case 9: return theKind.FromULong(theRaw.GetULong(), theFormat);
    case 10: return theKind.FromzOID(theRaw.GetPointer<zOID>(), theFormat);
    // An address's text: only an address that is a string yields one until addresses say theirs.
    case 21: return theKind.FromTextObject(dynamic_cast<const cString*>(theRaw.GetPointer<cObject>()), theFormat);
    case 23: {
        const zLinkAttribute* link = theRaw.GetPointer<zLinkAttribute>();
        // Lives on the stack, so the kind may use it only during the call.
        const zBDCType::Link value{link ? link->GetzOID() : nullptr, link ? link->GetTitle() : nullptr};
        return theKind.FromLink(link ? &value : nullptr, theFormat);
    }
    case 11: case 14: case 16: case 18: case 20: case 22: case 24: case 27: case 33: case 35: case 37: {
        // Only the string collection kind takes the raw value, and only for types 33, 35 and 37.
        // Otherwise the kind gets 0 and an iterator must be deleted here, or it would leak: type
        // 33 with another kind is deleted, while type 35 is no iterator and is left alone.
        const bool consumed = dynamic_cast<const zBDCTypeCollectionDynString*>(&theKind) &&
                              (theType == 33 || theType == 35 || theType == 37);
        if (!consumed && AnswersIterator(theType))
            delete theRaw.GetPointer<cObject>();
        return consumed ? theKind.FromOther(theType, theRaw) : theKind.FromOther(theType, 0);
    }
    default:
        if (AnswersIterator(theType))
            delete theRaw.GetPointer<cObject>();
        // Value type 0, which AttributeToProperty passes when there is no attribute list, also
        // ends here, under the name "Unknown".
        throw xBDCanNotConvertFromPropToAttr(theKey.GetID(), UnconvertibleTypeName(theType), "integer");
    }
}

} // namespace

zBDValue& zBDValue::operator=(zBDValue&& theOther) noexcept
{
    // Without this test, assigning a value to itself would free the object it is about to keep.
    if (this != &theOther) {
        Free();
        // Taken before Release, which resets the other's type to CTYPEID_NULLTYPE.
        myCType = theOther.myCType;
        myValue = theOther.Release();
    }
    return *this;
}

void zBDValue::Free()
{
    zBDPropType::FreeObject(myCType, myValue);
    myValue = 0;
    myCType = CTYPEID_NULLTYPE;
}

zAttributeValue zBDKeyValue::CopyWord(zBDKey theKey, zAttributeValue theWord)
{
    // A binding's word holds ids and not a pointer, so it must never reach CopyValue, even when
    // the key's property type is an object type.
    const zBDPropType* type = theKey.IsFlagged() ? nullptr : theKey.GetPropType();
    return type ? type->CopyValue(theWord) : theWord;
}

// The copy starts unlinked: the source's followers are not copied.
zBDKeyValue::zBDKeyValue(const zBDKeyValue& theSource)
    : myKey(theSource.myKey), myValue(CopyWord(theSource.myKey, theSource.myValue))
{
}

zBDKeyValue::~zBDKeyValue()
{
    // The list behind is freed one by one, not by recursion.
    std::unique_ptr<zBDKeyValue> next = std::move(myNext);
    // The move assignment detaches the rest of the list before it deletes the old node, so each
    // node dies with an empty link and the stack stays flat however long the list is.
    while (next)
        next = std::move(next->myNext);
    if (!myKey.IsFlagged())
        if (const zBDPropType* type = myKey.GetPropType())
            type->FreeValue(myValue);
}

zBDValue zBDKeyValue::GetValue(const zBDKeyValue& theKeyValue, const zItemLocker* theItem)
{
    const zBDKey key = theKeyValue.myKey;
    const zAttributeValue word = theKeyValue.myValue;
    if (key.IsFlagged()) {
        // The word 0x00030102 splits into attribute 258 and format 3.
        if (theItem)
            return AttributeToProperty(key, *theItem, uint16_t(word.GetULong()), uint16_t(word.GetULong() >> 16));
        return zBDValue(word.GetULong(), CTYPEID_NULLTYPE);
    }
    const zBDPropType* type = key.GetPropType();
    // Marked as a plain number, so the zBDValue returned frees nothing.
    if (!type || !IsObjectCType(type->GetCType()))
        return zBDValue(word, CTYPEID_NULLTYPE);
    return zBDValue(type->CopyValue(word), type->GetCType());
}

zBDValue zBDKeyValue::AttributeToProperty(zBDKey theKey, const zItemLocker& theItem, uint16_t theAttribute, uint16_t theFormat)
{
    const zBDPropType* type = theKey.GetPropType();
    // Signed, so that a word such as 0xFFFF becomes -1 and fails the lower bound.
    const int16_t id = int16_t(theAttribute);
    if (id < kFirstAttribute || id > kLastAttribute || id == kObsoleteAttribute) {
        WarnOnce(theKey, id);
        return type ? zBDValue(type->GetValueKind().FromUShort(0, theFormat), type->GetCType()) : zBDValue();
    }
    zItemLocker second(theItem);
    auto* item = second.GetPtrAs<zItem>();
    if (!type || !item)
        return zBDValue();
    // The raw value does not tell its own type; the attribute list supplies it, and Convert picks
    // the getter by it.
    const uint16_t valueType = theAttributeList ? theAttributeList->GetValueType(theAttribute) : 0;
    const zAttributeValue raw = item->GetAttribute(theAttribute);
    // Tagged with the property's C type, not the attribute's, because that decides whether the
    // result is an object to free.
    return zBDValue(Convert(type->GetValueKind(), theKey, valueType, raw, theFormat), type->GetCType());
}

void zBDKeyValue::ForgetWarnings() { Warned().clear(); }

cString& zBDKeyValue::AppendText(cString& theText) const
{
    myKey.AppendName(theText) += "=";
    const zBDPropType* type = myKey.GetPropType();
    // Tested before the flag, so a binding of an unknown key prints this text too.
    if (!type)
        return theText.AppendFormat("(Can't locate type)%ld", myValue.GetLong());
    if (myKey.IsFlagged())
        return theText.AppendFormat("AttributeID#%lu", myValue.GetULong());
    return type->AppendValueText(theText, myValue);
}
