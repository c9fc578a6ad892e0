// The property searches of zVWView and its typed accessors.
#include "viewers/view.h"

#include "bookdesign/bd_elem.h"
#include "items/holder.h"
#include "items/item_locker.h"
#include "platform/core/dyn_string.h"
#include "platform/core/dyn_string_list.h"
#include "platform/core/rect.h"
#include "viewers/collection.h"
#include "viewers/property_lookup.h"
#include "viewers/viewer_factory.h"

namespace {

// Finds a property of the design for a viewer and hands it out as a C++ value. An accessor made by
// the macros at the end calls Access for numbers or AccessObject for objects; both go through
// RunSearch, which picks the order in which named style, own element or style, and enclosures are
// searched. The key value found is resolved against the item of the viewer it was found at, then
// narrowed to the number type or handed over as an owned object. The answer is 1 when the design
// supplied the value and 0 when it did not, even if a default was stored.
constexpr uint16_t kISVISIBLE = 357;

// The value of theKeyValue with theContext's item: flagged keys read its attribute.
zBDValue ResolveWith(const zBDKeyValue& theKeyValue, const zItemHolder* theContext)
{
    // Without an item there is nothing to read an attribute from, so the key value is resolved
    // with a null item.
    if (!theContext || !theContext->GetEntry())
        return theKeyValue.GetValue(nullptr);
    // The locker is local, so the item stays locked until GetValue has returned its result.
    zItemLocker locker(theContext->GetEntry());
    // Locking can fail to yield an item; that case is treated like having no context.
    return theKeyValue.GetValue(locker.GetPtr() ? &locker : nullptr);
}

}   // namespace

// Needs only the element and its future enclosure, so it can be asked before a viewer exists for
// the element. An element without the key is visible; with the key, 0 hides it and any other value
// shows it.
bool IsElementVisible(const zVWCollection* theEnclosure, const zBDElem& theElement)
{
    const zBDKeyValue* visible = theElement.FindKeyValue(zBDKey(kISVISIBLE));
    if (!visible)
        return true;
    // The enclosure's item is used because the element has no viewer here to supply one; at the
    // top level there is no item at all.
    return ResolveWith(*visible, theEnclosure ? theEnclosure->GetPropertyContext() : nullptr).Get().GetUShort() != 0;
}

// Uses this viewer's item, so the searches must call it on the viewer where the key was found and
// not on the one that asked. An attribute-bound key inherited from an enclosure therefore reads
// the enclosure's item.
zBDValue zVWView::ResolveValue(const zBDKeyValue& theKeyValue) const
{
    return ResolveWith(theKeyValue, GetPropertyContext());
}

// Looks at this viewer alone. theValue is written only when the answer is 1, which lets the
// callers keep their old value or a default.
int zVWView::FindProperty(zBDKey theKey, zBDValue& theValue)
{
    const zBDKeyValue* found = FindKeyValueInElementOrStyle(*this, theKey);
    if (!found)
        return 0;
    theValue = ResolveValue(*found);
    return 1;
}

// Starts at this viewer and walks outwards, and the nearest one that has the key wins: if both the
// enclosure and the enclosure's enclosure set a colour, the first one's is taken.
int zVWView::FindInheritedProperty(zBDKey theKey, zBDValue& theValue)
{
    for (zVWView* viewer = this; viewer; viewer = viewer->GetEnclosure())
        if (viewer->FindProperty(theKey, theValue))
            return 1;
    return 0;
}

// With NamedStyleFirst and recursion, a search for style 5 tries style 5 at this viewer, then this
// viewer's element or style, then the element or style of each enclosure outwards. With
// ElementFirst it starts at the second of these steps. Without recursion only the first step is
// made, so NamedStyleFirst then looks in the named style and nowhere else.
int zVWView::LookupProperty(zBDKey theKey, zBDValue& theValue, bool theRecurse, bool theStoreDefault,
                            zAttributeValue theDefault, uint16_t theMode, uint32_t theStyleNumber)
{
    // The walk is a loop: each step is the recursion with mode 0 at the next viewer.
    zVWView* viewer = this;
    uint16_t mode = theMode;
    uint32_t style = theStyleNumber;
    while (viewer) {
        const zBDKeyValue* found = nullptr;
        zVWView* next = nullptr;
        if (mode == NamedStyleFirst) {
            // Style 0 means no named style: the step finds nothing, and a recursive search moves
            // on to the element.
            if (style != 0)
                found = FindKeyValueInNamedStyle(*viewer, theKey, style);
            // The next step stays at the same viewer, whose own element has not been looked at
            // yet.
            next = viewer;
        } else {
            found = FindKeyValueInElementOrStyle(*viewer, theKey);
            next = viewer->GetEnclosure();
        }
        if (found) {
            // Resolved by the viewer reached in the walk, so that its item supplies an attribute's
            // value.
            theValue = viewer->ResolveValue(*found);
            return 1;
        }
        if (!theRecurse)
            break;
        viewer = next;
        // Needed for the loop to end: the named-style step does not move to another viewer, so
        // keeping its mode would repeat it forever. It also means that the named style is not
        // tried at the enclosures.
        mode = ElementFirst;
        style = 0;
    }
    // Stored under the null type; the answer is still 0, so a caller can tell it from a value of
    // the design.
    if (theStoreDefault)
        theValue = zBDValue(theDefault, CTYPEID_NULLTYPE);
    return 0;
}

// Maps each kind of search to its walk. theStyle matters to the three Lookup kinds only; Inherited
// and Own ignore it. No default is stored here, since Access and AccessObject deal with defaults
// in the caller's own type.
int zVWView::RunSearch(Search theSearch, zBDKey theKey, zBDValue& theValue, uint32_t theStyle)
{
    switch (theSearch) {
    case Search::Inherited: return FindInheritedProperty(theKey, theValue);
    case Search::Own: return FindProperty(theKey, theValue);
    case Search::Lookup: return LookupProperty(theKey, theValue, true, false, 0, NamedStyleFirst, theStyle);
    case Search::LookupOwn:
        // Two single steps instead of one recursive walk: the named style, then the viewer's own
        // element or style. Recursion would go on into the enclosures.
        return LookupProperty(theKey, theValue, false, false, 0, NamedStyleFirst, theStyle) ||
               LookupProperty(theKey, theValue, false, false, 0, ElementFirst, 0);
    case Search::LookupStyle: return LookupProperty(theKey, theValue, false, false, 0, NamedStyleFirst, theStyle);
    }
    // A kind of search with no case above finds nothing.
    return 0;
}

namespace {

// Keeps the low bits that fit T and checks no range: a raw 0x105 read as uint8_t gives 5, and
// 65535 read as int16_t gives -1.
template <class T>
T Narrow(zAttributeValue theValue)
{
    return static_cast<T>(theValue.GetRaw());
}

// The C type that each object family answers.
template <class T> constexpr uint16_t kObjectCType = 0;
// Each class handed to OV_OBJECT_ACCESSORS needs a line here. Without one the general 0 applies,
// and AccessObject would refuse every key whose C type is not 0.
template <> constexpr uint16_t kObjectCType<zOID> = CTYPEID_ZOID;
template <> constexpr uint16_t kObjectCType<cDynString> = CTYPEID_STRING;
template <> constexpr uint16_t kObjectCType<cRect> = CTYPEID_RECT;
template <> constexpr uint16_t kObjectCType<cDynStringList> = CTYPEID_STRINGLIST;

}   // namespace

// A null theDefault leaves theValue as the caller had it, so a caller can preset a variable and
// ignore the answer, as GetFont does with its size and style. The key's C type is not checked: the
// accessor chosen decides how the raw value is read.
template <class T>
int zVWView::Access(Search theSearch, zBDKey theKey, T& theValue, uint32_t theStyle, const T* theDefault)
{
    zBDValue found;
    if (RunSearch(theSearch, theKey, found, theStyle)) {
        theValue = Narrow<T>(found.Get());
        return 1;
    }
    if (theDefault)
        theValue = *theDefault;
    return 0;
}

// On success theValue owns the object found, and whatever it held before is deleted. On failure it
// keeps its old object unless theStoreDefault is set, which empties it.
template <class T>
int zVWView::AccessObject(Search theSearch, zBDKey theKey, std::unique_ptr<T>& theValue, uint32_t theStyle,
                          bool theStoreDefault)
{
    zBDValue found;
    // The C type is compared before the search because GetPointer takes T on trust: a string key
    // asked for as a rectangle answers 0 here, and its value is never treated as a cRect.
    if (theKey.GetCType() == kObjectCType<T> && RunSearch(theSearch, theKey, found, theStyle)) {
        // An attribute-bound key without its item resolves to the bare attribute id, which is no
        // object: there is no value then.
        if (T* object = found.template GetPointer<T>()) {
            // Ownership leaves found before theValue takes it; otherwise both would delete the
            // same object. When there is no object, the search does not go on to an enclosure,
            // because the key itself was found.
            found.Release();
            theValue.reset(object);
            return 1;
        }
    }
    if (theStoreDefault)
        theValue.reset();
    return 0;
}

// Writes ten members for each Name: five kinds of search, each with and without a default. For
// Enum these include GetEnum, GetInheritedEnumOrDefault and LookupOwnEnum. The default is passed
// on as the address of the parameter d, which is enough since Access copies it before returning. A
// member added here must also be declared in zVWView for every Name below.
#define OV_NUMBER_ACCESSORS(Name, Type)                                                                            \
    int zVWView::GetInherited##Name(zBDKey k, Type& v) { return Access<Type>(Search::Inherited, k, v, 0, nullptr); } \
    int zVWView::GetInherited##Name##OrDefault(zBDKey k, Type& v, Type d)                                          \
    {                                                                                                              \
        return Access<Type>(Search::Inherited, k, v, 0, &d);                                                       \
    }                                                                                                              \
    int zVWView::Get##Name(zBDKey k, Type& v) { return Access<Type>(Search::Own, k, v, 0, nullptr); }              \
    int zVWView::Get##Name##OrDefault(zBDKey k, Type& v, Type d) { return Access<Type>(Search::Own, k, v, 0, &d); } \
    int zVWView::Lookup##Name(zBDKey k, Type& v, uint32_t s) { return Access<Type>(Search::Lookup, k, v, s, nullptr); } \
    int zVWView::Lookup##Name##OrDefault(zBDKey k, Type& v, uint32_t s, Type d)                                    \
    {                                                                                                              \
        return Access<Type>(Search::Lookup, k, v, s, &d);                                                          \
    }                                                                                                              \
    int zVWView::LookupOwn##Name(zBDKey k, Type& v, uint32_t s)                                                    \
    {                                                                                                              \
        return Access<Type>(Search::LookupOwn, k, v, s, nullptr);                                                  \
    }                                                                                                              \
    int zVWView::LookupOwn##Name##OrDefault(zBDKey k, Type& v, uint32_t s, Type d)                                 \
    {                                                                                                              \
        return Access<Type>(Search::LookupOwn, k, v, s, &d);                                                       \
    }                                                                                                              \
    int zVWView::LookupStyle##Name(zBDKey k, Type& v, uint32_t s)                                                  \
    {                                                                                                              \
        return Access<Type>(Search::LookupStyle, k, v, s, nullptr);                                                \
    }                                                                                                              \
    int zVWView::LookupStyle##Name##OrDefault(zBDKey k, Type& v, uint32_t s, Type d)                               \
    {                                                                                                              \
        return Access<Type>(Search::LookupStyle, k, v, s, &d);                                                     \
    }

// The value is returned through a reference, so the caller's variable must have exactly the type
// listed. That is why ReadAxis reads a distance into an int16_t before widening it, and why
// GetFont holds the style in a uint16_t. Enum and UShort read the value in the same way and differ
// in name only.
OV_NUMBER_ACCESSORS(Enum, uint16_t)
OV_NUMBER_ACCESSORS(Long, int32_t)
OV_NUMBER_ACCESSORS(ULong, uint32_t)
OV_NUMBER_ACCESSORS(Distance, int16_t)
OV_NUMBER_ACCESSORS(UShort, uint16_t)
OV_NUMBER_ACCESSORS(Color, uint8_t)
#undef OV_NUMBER_ACCESSORS

// The default of an object family, when stored, is null: an OrDefault member's default argument
// is moved in.
#define OV_OBJECT_ACCESSORS(Name, Class)                                                                           \
    int zVWView::GetInherited##Name(zBDKey k, std::unique_ptr<Class>& v)                                          \
    {                                                                                                              \
        return AccessObject<Class>(Search::Inherited, k, v, 0, false);                                             \
    }                                                                                                              \
    int zVWView::GetInherited##Name##OrDefault(zBDKey k, std::unique_ptr<Class>& v, std::unique_ptr<Class> d)     \
    {                                                                                                              \
        if (AccessObject<Class>(Search::Inherited, k, v, 0, false))                                                \
            return 1;                                                                                              \
        v = std::move(d);                                                                                          \
        return 0;                                                                                                  \
    }                                                                                                              \
    int zVWView::Get##Name(zBDKey k, std::unique_ptr<Class>& v) { return AccessObject<Class>(Search::Own, k, v, 0, false); } \
    int zVWView::Get##Name##OrDefault(zBDKey k, std::unique_ptr<Class>& v, std::unique_ptr<Class> d)              \
    {                                                                                                              \
        if (AccessObject<Class>(Search::Own, k, v, 0, false))                                                      \
            return 1;                                                                                              \
        v = std::move(d);                                                                                          \
        return 0;                                                                                                  \
    }                                                                                                              \
    int zVWView::Lookup##Name(zBDKey k, std::unique_ptr<Class>& v, uint32_t s)                                    \
    {                                                                                                              \
        return AccessObject<Class>(Search::Lookup, k, v, s, false);                                                \
    }                                                                                                              \
    int zVWView::Lookup##Name##OrDefault(zBDKey k, std::unique_ptr<Class>& v, uint32_t s, std::unique_ptr<Class> d) \
    {                                                                                                              \
        if (AccessObject<Class>(Search::Lookup, k, v, s, false))                                                   \
            return 1;                                                                                              \
        v = std::move(d);                                                                                          \
        return 0;                                                                                                  \
    }                                                                                                              \
    int zVWView::LookupOwn##Name(zBDKey k, std::unique_ptr<Class>& v, uint32_t s)                                 \
    {                                                                                                              \
        return AccessObject<Class>(Search::LookupOwn, k, v, s, false);                                             \
    }                                                                                                              \
    int zVWView::LookupOwn##Name##OrDefault(zBDKey k, std::unique_ptr<Class>& v, uint32_t s,                      \
                                            std::unique_ptr<Class> d)                                             \
    {                                                                                                              \
        if (AccessObject<Class>(Search::LookupOwn, k, v, s, false))                                                \
            return 1;                                                                                              \
        v = std::move(d);                                                                                          \
        return 0;                                                                                                  \
    }                                                                                                              \
    int zVWView::LookupStyle##Name(zBDKey k, std::unique_ptr<Class>& v, uint32_t s)                               \
    {                                                                                                              \
        return AccessObject<Class>(Search::LookupStyle, k, v, s, false);                                           \
    }                                                                                                              \
    int zVWView::LookupStyle##Name##OrDefault(zBDKey k, std::unique_ptr<Class>& v, uint32_t s,                    \
                                              std::unique_ptr<Class> d)                                           \
    {                                                                                                              \
        if (AccessObject<Class>(Search::LookupStyle, k, v, s, false))                                              \
            return 1;                                                                                              \
        v = std::move(d);                                                                                          \
        return 0;                                                                                                  \
    }

OV_OBJECT_ACCESSORS(zOID, zOID)
OV_OBJECT_ACCESSORS(String, cDynString)
OV_OBJECT_ACCESSORS(Rect, cRect)
OV_OBJECT_ACCESSORS(StringList, cDynStringList)
#undef OV_OBJECT_ACCESSORS
