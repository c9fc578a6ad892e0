/*
 * Implements the book-design element: a chain of owned key-values plus two bytes that read either
 * as level and viewer type or as one style number. The typed setters and getters check a key's C
 * type, then go through AddKeyValue and FindKeyValue, so lookup, duplicates and ownership are
 * handled in one place. StoreAttributes runs the chain against an item, asking a callback for the
 * value of each attribute binding. The two cursors at the end walk the chain, one plainly and one
 * with styles expanded in place. Cursors and found key-values point into the element, so they hold
 * good while its chain is left unchanged.
 */
#include "bookdesign/bd_elem.h"

#include "bookdesign/bd_exceptions.h"
#include "bookdesign/bd_item.h"
#include "bookdesign/bd_key_table.h"
#include "bookdesign/bd_prop_type.h"
#include "bookdesign/consistency.h"
#include "platform/core/dyn_string.h"
#include "platform/core/dyn_string_list.h"
#include "platform/core/rect.h"
#include "platform/frame/date.h"
#include "platform/frame/time_stamp.h"
#include "platform/ui/show_message.h"
#include "items/attribute_list.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/pointer_list.h"

namespace {

constexpr const char* kSource = "bdelem";

bool IsLayoutType(uint16_t t) { return (t > zBDElem::FIRST_PROPERTY) && (t < zBDElem::LAST_VIEWER); }

} // namespace

zBDElem::zBDElem(uint16_t theViewerType, uint8_t theLevel) : myLevel(theLevel)
{
    // SetNumberWord is bypassed here, so the level given stays in the high byte. A level of 128 or
    // more would set bit 15 and make the element read as a style.
    if (theViewerType != 0)
        SetViewerType(theViewerType);
}

std::unique_ptr<zBDElem> zBDElem::MakeStyle(uint16_t theStyleNumber)
{
    auto element = std::make_unique<zBDElem>();
    // Style 5 becomes the word 0x8005: level byte 0x80, type byte 5. GetStyleNumber masks the bit
    // off again and gives 5.
    element->SetNumberWord(uint16_t(theStyleNumber | kStyleBit));
    return element;
}

zBDElem::~zBDElem()
{
    DeleteKeyValues();
    // The elements behind are freed one by one, not by recursion.
    std::unique_ptr<zBDElem> next = std::move(myNext);
    // The move takes the successor out of the element before that element is deleted, so its own
    // destructor finds an empty link. A long layout therefore does not use stack in proportion to
    // its length.
    while (next)
        next = std::move(next->myNext);
}

void zBDElem::SetViewerType(uint16_t theType)
{
    if (theType == 0)
        return;
    // The open range 258 to 488 leaves differences of 1 to 229, which fit the single type byte;
    // type 300 is stored as 42. A stored 0 therefore stays free to mean that no type was set.
    CheckConsistency(IsLayoutType(theType), "t > FIRST_PROPERTY && t < LAST_VIEWER", kSource, __LINE__);
    myTypeByte = uint8_t(theType - FIRST_PROPERTY);
}

void zBDElem::SetNumberWord(uint16_t theWord)
{
    myLevel = uint8_t(theWord >> 8);
    myTypeByte = uint8_t(theWord);
}

uint16_t zBDElem::CountKeyValues() const
{
    uint16_t count = 0;
    for (const zBDKeyValue* kv = myFirst.get(); kv; kv = kv->GetNext())
        ++count;
    return count;
}

const zBDKeyValue* zBDElem::FindKeyValue(zBDKey theKey) const
{
    // A linear search in chain order, so with duplicates the earliest added key-value is the one
    // found.
    for (const zBDKeyValue* kv = myFirst.get(); kv; kv = kv->GetNext())
        if (kv->GetKey().GetID() == theKey.GetID())
            return kv;
    return nullptr;
}

void zBDElem::AddKeyValue(zBDKey theKey, zAttributeValue theValue, bool theFlag, bool theAllowDuplicates)
{
    // The flag argument replaces whatever flag the passed key carried. A flagged key-value is one
    // bound to an attribute, its word holding the attribute id instead of a plain value.
    theKey.SetFlag(theFlag);
    // Made first, so that the value's object has its owner whatever happens next.
    auto kv = std::make_unique<zBDKeyValue>(theKey, theValue);
    if (!theAllowDuplicates)
        if (const zBDKeyValue* existing = FindKeyValue(theKey))
            throw xBDDuplicateKV(*existing);
    // The raw pointer is taken before the move empties kv. An empty myLast means an empty chain,
    // so the new key-value becomes its head.
    zBDKeyValue* added = kv.get();
    if (myLast)
        myLast->NextLink() = std::move(kv);
    else
        myFirst = std::move(kv);
    myLast = added;
}

void zBDElem::DeleteKeyValues()
{
    myFirst.reset();
    // Without this, the next AddKeyValue would append through a pointer to a freed key-value.
    myLast = nullptr;
}

bool zBDElem::RemoveKeyValue(zBDKey theKey)
{
    bool isRemoved = false;
    zBDKeyValue* kept = nullptr;
    // The loop walks the owning links, not the nodes, so the head needs no special case. After a
    // removal the link stays where it is, because it now holds the successor, which must be tested
    // too. Removing A from A, B, A leaves B.
    for (std::unique_ptr<zBDKeyValue>* link = &myFirst; *link;) {
        if ((*link)->GetKey().GetID() == theKey.GetID()) {
            *link = std::move((*link)->NextLink());
            isRemoved = true;
        } else {
            kept = link->get();
            link = &kept->NextLink();
        }
    }
    // The last survivor becomes the tail, or null when nothing is left, as AddKeyValue relies on.
    myLast = kept;
    return isRemoved;
}

zBDElem& zBDElem::CopyElement(const zBDElem& theSource, zBDElem& theTarget)
{
    // CopyWord duplicates the value by its key's type, so both elements own their objects. An id
    // that theTarget already has raises xBDDuplicateKV, and the copies appended before it remain
    // there. The link to the following element is not copied.
    for (const zBDKeyValue* kv = theSource.GetFirstKeyValue(); kv; kv = kv->GetNext())
        theTarget.AddKeyValue(kv->GetKey(), zBDKeyValue::CopyWord(kv->GetKey(), kv->GetWord()), kv->GetKey().IsFlagged());
    if (theSource.IsStyleElement()) {
        theTarget.SetNumberWord(theSource.GetNumberWord());
    } else {
        theTarget.myTypeByte = theSource.myTypeByte;
        theTarget.myLevel = theSource.myLevel;
    }
    return theTarget;
}

void zBDElem::RequireCType(zBDKey theKey, uint16_t theCType) const
{
    if (!theKey.HasCType(theCType))
        throw xBDWrongTypePassed(theKey);
}

void zBDElem::AddTyped(zBDKey theKey, uint16_t theCType, zAttributeValue theValue, bool theFlag)
{
    // The setters have allocated their object by now and nothing else owns it, so it is freed
    // before the throw. It is freed by theCType, the type the setter made, since the key's own
    // type does not describe it.
    if (!theKey.HasCType(theCType)) {
        zBDPropType::FreeObject(theCType, theValue);
        throw xBDWrongTypePassed(theKey);
    }
    AddKeyValue(theKey, theValue, theFlag);
}

zAttributeValue zBDElem::RequireValue(zBDKey theKey, uint16_t theCType) const
{
    // The type is checked before the search, so a wrong getter raises even when the key is absent.
    RequireCType(theKey, theCType);
    const zBDKeyValue* kv = FindKeyValue(theKey);
    // Release gives up the value's object to the calling getter, which must take it over. A
    // missing key yields an empty value, read as 0 or null.
    return kv ? kv->GetValue().Release() : zAttributeValue();
}

// The detour through uint16_t stops sign extension: -1 is stored as 0x0000FFFF, not 0xFFFFFFFF,
// and the getter turns the low 16 bits back into -1.
void zBDElem::SetShort(zBDKey k, int16_t v, bool f) { AddTyped(k, CTYPEID_SHORT, uint32_t(uint16_t(v)), f); }
void zBDElem::SetInt(zBDKey k, int16_t v, bool f) { AddTyped(k, CTYPEID_SHORT2, uint32_t(uint16_t(v)), f); }
void zBDElem::SetULong(zBDKey k, uint32_t v, bool f) { AddTyped(k, CTYPEID_ULONG, v, f); }
void zBDElem::SetLong(zBDKey k, int32_t v, bool f) { AddTyped(k, CTYPEID_LONG, uint32_t(v), f); }
void zBDElem::SetDWord(zBDKey k, uint32_t v, bool f) { AddTyped(k, CTYPEID_LONG2, v, f); }
// Object values are stored as heap copies that the key-value comes to own, so the caller keeps its
// argument.
void zBDElem::SetRect(zBDKey k, const cRect& v, bool f) { AddTyped(k, CTYPEID_RECT, new cRect(v), f); }
void zBDElem::SetColor(zBDKey k, uint8_t v, bool f) { AddTyped(k, CTYPEID_COLOR, uint32_t(v), f); }
void zBDElem::SetUShort(zBDKey k, uint16_t v, bool f) { AddTyped(k, CTYPEID_USHORT, uint32_t(v), f); }
void zBDElem::SetDistance(zBDKey k, int16_t v, bool f) { AddTyped(k, CTYPEID_DISTANCE, uint32_t(uint16_t(v)), f); }
void zBDElem::SetString(zBDKey k, std::string_view v, bool f) { AddTyped(k, CTYPEID_STRING, new cDynString(v), f); }
void zBDElem::SetStringList(zBDKey k, const cDynStringList& v, bool f) { AddTyped(k, CTYPEID_STRINGLIST, v.Copy().release(), f); }
void zBDElem::SetzOID(zBDKey k, const zOID& v, bool f) { AddTyped(k, CTYPEID_ZOID, new zOID(v), f); }

int16_t zBDElem::GetShort(zBDKey k) const { return RequireValue(k, CTYPEID_SHORT).GetShort(); }
int16_t zBDElem::GetInt(zBDKey k) const { return RequireValue(k, CTYPEID_SHORT2).GetShort(); }
uint32_t zBDElem::GetULong(zBDKey k) const { return RequireValue(k, CTYPEID_ULONG).GetULong(); }
int32_t zBDElem::GetLong(zBDKey k) const { return RequireValue(k, CTYPEID_LONG).GetLong(); }
uint32_t zBDElem::GetDWord(zBDKey k) const { return RequireValue(k, CTYPEID_LONG2).GetULong(); }
// TakeObject wraps the released pointer at once, so the copy has an owner as soon as it leaves
// RequireValue.
std::unique_ptr<cRect> zBDElem::GetRect(zBDKey k) const { return RequireValue(k, CTYPEID_RECT).TakeObject<cRect>(); }
uint8_t zBDElem::GetColor(zBDKey k) const { return RequireValue(k, CTYPEID_COLOR).GetByte(); }
uint16_t zBDElem::GetUShort(zBDKey k) const { return RequireValue(k, CTYPEID_USHORT).GetUShort(); }
int16_t zBDElem::GetDistance(zBDKey k) const { return RequireValue(k, CTYPEID_DISTANCE).GetShort(); }
std::unique_ptr<cDynString> zBDElem::GetString(zBDKey k) const { return RequireValue(k, CTYPEID_STRING).TakeObject<cDynString>(); }
std::unique_ptr<cDynStringList> zBDElem::GetStringList(zBDKey k) const
{
    return RequireValue(k, CTYPEID_STRINGLIST).TakeObject<cDynStringList>();
}
std::unique_ptr<zOID> zBDElem::GetzOID(zBDKey k) const { return RequireValue(k, CTYPEID_ZOID).TakeObject<zOID>(); }

namespace {

bool IsNumericCType(uint16_t theCType)
{
    // These C types are passed to the item as one 32-bit number. CTYPEID_LONG2 is not among them,
    // so StoreAttributes passes over a binding of that type.
    switch (theCType) {
    case CTYPEID_SHORT: case CTYPEID_SHORT2: case CTYPEID_ULONG: case CTYPEID_LONG:
    case CTYPEID_COLOR: case CTYPEID_USHORT: case CTYPEID_DISTANCE:
        return true;
    default:
        return false;
    }
}

// The same value types that SetFromText converts from text to a number; 2, 3 and 34 take text or a
// date.
bool IsNumericValueType(uint16_t theType) { return theType == 1 || (theType >= 4 && theType <= 9); }

// A text given for a date attribute: the date of its parts, or the zero stamp for an empty text
// and (after a warning) for one that is no date.
cTimeStamp DateFromText(const cString& theText)
{
    // An empty text clears the date silently, while an unreadable one also shows the warning.
    if (theText.IsEmpty())
        return cTimeStamp();
    const std::optional<cDate> date = cDate::Parse(theText.View());
    if (!date) {
        ShowMessage("Can't translate string to date: " + std::string(theText.View()), "Warning!", 0);
        return cTimeStamp();
    }
    const cDate::Parts parts = date->GetParts();
    return cTimeStamp(parts.myMonth, parts.myDay, parts.myYear, 0, 0);
}

// Sets a text to an attribute by the attribute's value type; answers whether it did.
void SetFromText(zItem& theItem, uint16_t theAttribute, uint16_t theType, const cString& theText)
{
    switch (theType) {
    case 1: theItem.SetAttribute(int32_t(theText.ToInt()), theAttribute); break;
    case 2: case 34: theItem.SetAttribute(&theText, theAttribute); break;
    case 3: {
        cTimeStamp stamp = DateFromText(theText);
        theItem.SetAttribute(&stamp, theAttribute);
        break;
    }
    // The text's number in 8 bits: signed for type 4, unsigned for type 5.
    case 4: theItem.SetAttribute(int32_t(int8_t(theText.ToLong())), theAttribute); break;
    // The text "200" stays 200 here, whereas the signed case above stores it as -56.
    case 5: theItem.SetAttribute(uint32_t(uint8_t(theText.ToLong())), theAttribute); break;
    case 6: case 7: theItem.SetAttribute(uint32_t(uint16_t(theText.ToInt())), theAttribute); break;
    case 8: case 9: theItem.SetAttribute(theText.ToLong(), theAttribute); break;
    default: break;
    }
}

// The list attribute's strings replaced by theList's.
void ReplaceList(zItem& theItem, uint16_t theAttribute, const cDynStringList& theList)
{
    // current keeps ownership of the object fetched, and cursor merely borrows it, so the cursor
    // is valid until this function returns.
    std::unique_ptr<cObject> current = theItem.GetAttribute(theAttribute).TakeObject<cObject>();
    auto* cursor = dynamic_cast<zPointerListIterator*>(current.get());
    if (!cursor)
        return;
    cursor->DeleteAll();
    cursor->ToEnd();
    for (int32_t i = 0; i < theList.GetCount(); ++i) {
        // Strings are copied, so theList is left intact. The cursor moves on after each insertion
        // to keep the order of theList.
        cursor->Insert(std::make_unique<cDynString>(*theList.GetAt(i)));
        cursor->Next();
    }
}

} // namespace

bool zBDElem::StoreAttributes(zItem* theItem, const ValueSource& theSource) const
{
    if (!BD_CHECK_POINTER(theItem, kSource))
        return false;
    bool served = false;
    bool secondaryToo = false;
    bool examining = true;
    for (const zBDKeyValue* kv = myFirst.get(); kv; kv = kv->GetNext()) {
        const zBDKey key = kv->GetKey();
        // Unflagged key-values hold plain design values, not attribute ids, and do not concern the
        // item.
        if (!key.IsFlagged())
            continue;
        const uint16_t id = kv->GetWord().GetUShort();
        // The range is checked before the descriptor is fetched, because the id comes from the
        // design's data. Without an attribute list no binding is served.
        if (id < 1 || id > zAttributeList::kLastID || !theAttributeList)
            continue;
        const zAttributeDescriptor* descriptor = theAttributeList->GetDescriptor(id);
        const uint16_t type = descriptor->GetValueType();
        // One attribute that is not primary is enough to involve the secondary record, so the test
        // stops after the first.
        if (examining && !descriptor->HasFlags(zAttributeDescriptor::kPrimary)) {
            secondaryToo = true;
            examining = false;
        }
        const uint16_t ctype = key.GetCType();
        zAttributeValue value;
        if (IsNumericCType(ctype)) {
            if (!IsNumericValueType(type))
                continue;
            // Numeric and string bindings count as served before the source is asked, so the item
            // is marked changed even if the source gives no value. List and zOID bindings count
            // once a value has arrived.
            served = true;
            if (theSource(key, id, value))
                theItem->SetAttribute(value.GetULong(), id);
        } else if (ctype == CTYPEID_STRING) {
            served = true;
            if (theSource(key, id, value) && value)
                SetFromText(*theItem, id, type, *value.GetPointer<cString>());
        } else if (ctype == CTYPEID_STRINGLIST) {
            if (type == zAttributeDescriptor::kLegalValues && theSource(key, id, value) && value) {
                ReplaceList(*theItem, id, *value.GetPointer<cDynStringList>());
                served = true;
            }
        } else if (ctype == CTYPEID_ZOID) {
            if (type == zAttributeDescriptor::kzOID && theSource(key, id, value) && value) {
                // The item is given the address of a local copy, not of the zOID that belongs to
                // the source.
                zOID copy = *value.GetPointer<zOID>();
                theItem->SetAttribute(&copy, id);
                served = true;
            }
        }
    }
    if (served) {
        theItem->SetStateFlags(zStorable::kMarkChanged, true);
        if (secondaryToo) {
            // The secondary record is a separate object, so it is locked for the marking and
            // skipped if the locker comes back empty.
            zItemLocker record(theItem->GetzOID(), kSecondaryIndex);
            if (record)
                record.GetPtr()->SetStateFlags(zStorable::kMarkChanged, true);
        }
    }
    return served;
}

cString& zBDElem::AsText(int theIndent, cString& theText) const
{
    int tabs = theIndent;
    if (IsStyleElement()) {
        theText.AppendFormat("STYLE #%u", uint32_t(GetStyleNumber()));
    } else {
        // With theIndent 1 and level 2, the type name and the closing bracket stand behind 3 tabs
        // and the key-values behind 4. A style ignores its level byte, which holds part of its
        // number, and its heading gets no tabs.
        tabs += myLevel;
        theText.Append(std::string(size_t(tabs), '\t'));
        theText += GetViewerTypeName(GetViewerType());
    }
    theText += "(";
    for (const zBDKeyValue* kv = myFirst.get(); kv; kv = kv->GetNext()) {
        theText += "\n";
        theText.Append(std::string(size_t(tabs + 1), '\t'));
        kv->AppendText(theText);
        if (kv->GetNext())
            theText += ", ";
    }
    theText += "\n";
    theText.Append(std::string(size_t(tabs), '\t'));
    return theText += ")";
}

const zBDKeyValue* zBDKeyValueCursor::Next()
{
    // The current key-value is answered after the cursor has moved on; at the end, further calls
    // keep answering null.
    const zBDKeyValue* current = myCurrent;
    if (current)
        myCurrent = current->GetNext();
    return current;
}

zBDStyledKeyValueCursor::zBDStyledKeyValueCursor(const zBDElem& theElement, const zBDItem* theItem)
    : myCurrent(theElement.GetFirstKeyValue()), myItem(theItem)
{
}

// Used for nested cursors. theOuter owns the new cursor through myNested and so outlives it, which
// keeps the plain pointer valid.
zBDStyledKeyValueCursor::zBDStyledKeyValueCursor(const zBDElem& theElement, const zBDItem* theItem,
                                                 const zBDStyledKeyValueCursor* theOuter, uint16_t theStyle)
    : myCurrent(theElement.GetFirstKeyValue()), myItem(theItem), myOuter(theOuter), myStyle(theStyle)
{
}

zBDStyledKeyValueCursor::~zBDStyledKeyValueCursor() = default;

bool zBDStyledKeyValueCursor::IsExpanding(uint16_t theStyle) const
{
    // The outermost cursor walks the element itself, not a style, so its myStyle of 0 must not
    // count as a match.
    for (const zBDStyledKeyValueCursor* c = this; c; c = c->myOuter)
        if (c->myOuter && c->myStyle == theStyle)
            return true;
    return false;
}

const zBDKeyValue* zBDStyledKeyValueCursor::Next()
{
    while (myCurrent) {
        // Take an element A, STYLE 5, B where style 5 holds C, STYLE 5. The calls answer A, then C
        // from the nested cursor, then the inner STYLE 5 unexpanded because 5 is already open,
        // then B. Without an item, STYLE key-values are answered as they are.
        if (!myNested && myCurrent->GetKey().GetID() == BDLKey::STYLE && myItem) {
            const uint16_t style = myCurrent->GetWord().GetUShort();
            // This blocks nesting alone: the same style named twice side by side is expanded both
            // times.
            if (!IsExpanding(style))
                if (const zBDElem* element = myItem->FindStyle(style))
                    myNested.reset(new zBDStyledKeyValueCursor(*element, myItem, this, style));
        }
        // No nested cursor means an ordinary key-value or a STYLE that cannot be expanded.
        if (!myNested) {
            const zBDKeyValue* current = myCurrent;
            myCurrent = current->GetNext();
            return current;
        }
        if (const zBDKeyValue* inner = myNested->Next())
            return inner;
        // The style is used up, or was empty. Stepping past its STYLE key-value is essential, as
        // the loop would otherwise expand the same one again without end.
        myNested.reset();
        myCurrent = myCurrent->GetNext();
    }
    return nullptr;
}
