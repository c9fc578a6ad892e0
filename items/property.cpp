/*
 * Holds attribute values in one of three stores, a 32-bit number, an inline zOID or an owned
 * object, with the value type choosing which. Object types go through a table of four functions
 * per type (make, read, write, answer), so setting, streaming and answering share one dispatch.
 * Most entries are built in here, while the address and link types stay empty until another
 * subsystem registers them. Setting and reading both build the new value in locals and commit it
 * last, so an error on the way leaves the old value alone. The property list adds a counted stream
 * form and lookup by id.
 */
#include "items/property.h"

#include "platform/core/dyn_string.h"
#include "platform/core/file_spec.h"
#include "platform/frame/time_stamp.h"
#include "items/attachment_file_spec.h"
#include "items/attribute_descriptor.h"
#include "items/attribute_list.h"
#include "items/list_errors_p.h"
#include "items/simple_list.h"
#include "items/simple_oid_list.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <array>
#include <string>

namespace {

using Type = zAttributeDescriptor::ValueType;

// zSimplezOIDList is no cObject; the property keeps it in this shell.
class zPropertyzOIDList : public cObject {
    // Being a cObject lets the list sit in myObject like the other kinds; GetValue and
    // AnswerzOIDList unwrap it again, so callers see the inner list or an iterator and not the
    // shell.
    OV_CLASS(zPropertyzOIDList, cObject)
    explicit zPropertyzOIDList(uint16_t theCapacity) : myList(theCapacity) {}
    zSimplezOIDList myList;
};

// The maker functions that use this test the result for null and then build an empty object.
template <class T>
const T* Source(zAttributeValue theValue) { return theValue.GetPointer<const T>(); }

// Text.
std::unique_ptr<cObject> MakeText(zAttributeValue v)
{
    // The source need only be a cString; the property always holds its own cDynString copy.
    const cString* text = Source<cString>(v);
    return std::make_unique<cDynString>(text ? text->View() : std::string_view());
}
std::unique_ptr<cObject> ReadText(zDecompressor& s)
{
    auto text = std::make_unique<cDynString>();
    s.ReadString(*text);
    return text;
}
void WriteText(zLinearizer& t, const cObject& o) { t.WriteString(static_cast<const cDynString&>(o).View()); }

// Date and time.
std::unique_ptr<cObject> MakeTime(zAttributeValue v)
{
    const cTimeStamp* time = Source<cTimeStamp>(v);
    return std::make_unique<cTimeStamp>(time ? *time : cTimeStamp());
}
std::unique_ptr<cObject> ReadTime(zDecompressor& s)
{
    auto time = std::make_unique<cTimeStamp>();
    s.ReadTime(*time);
    return time;
}
void WriteTime(zLinearizer& t, const cObject& o) { t.WriteTime(static_cast<const cTimeStamp&>(o)); }

// Hands out the address while the property keeps ownership, so the caller must not delete it.
zAttributeValue AnswerObject(cObject& o, const zOID&) { return &o; }
// Serves single attachments: Answer gives 0 for them, although GetValue still returns the held
// object.
zAttributeValue AnswerNothing(cObject&, const zOID&) { return 0; }

// List of zOID.
std::unique_ptr<cObject> MakezOIDList(zAttributeValue v) { return std::make_unique<zPropertyzOIDList>(v.GetUShort()); }
std::unique_ptr<cObject> ReadzOIDList(zDecompressor& s)
{
    auto list = std::make_unique<zPropertyzOIDList>(0);
    s.ReadzOIDList(list->myList);
    return list;
}
void WritezOIDList(zLinearizer& t, const cObject& o) { t.WritezOIDList(static_cast<const zPropertyzOIDList&>(o).myList); }
zAttributeValue AnswerzOIDList(cObject& o, const zOID& theOwner)
{
    // The raw iterator belongs to whoever receives the answer. It refers to the list inside the
    // property, so it must not outlive that object.
    return new zSimplezOIDListIterator(static_cast<zPropertyzOIDList&>(o).myList, theOwner, kSecondaryIndex);
}

// Value lists and pointer lists share their shape.
template <class List>
std::unique_ptr<cObject> MakeList(zAttributeValue v) { return std::make_unique<List>(v.GetUShort()); }
template <class List>
std::unique_ptr<cObject> ReadValueList(zDecompressor& s)
{
    // Starts with capacity 0, leaving the reader to size the list from the stream.
    auto list = std::make_unique<List>(0);
    s.ReadValueList(*list);
    return list;
}
template <class List>
std::unique_ptr<cObject> ReadObjectList(zDecompressor& s)
{
    auto list = std::make_unique<List>(0);
    s.ReadObjectList(*list);
    return list;
}
void WriteValueList(zLinearizer& t, const cObject& o) { t.WriteValueList(static_cast<const zSimpleList&>(o)); }
void WriteObjectList(zLinearizer& t, const cObject& o) { t.WriteObjectList(static_cast<const zPointerList&>(o)); }
template <class List, class Iterator>
zAttributeValue AnswerIterator(cObject& o, const zOID& theOwner)
{
    return new Iterator(static_cast<List&>(o), theOwner, kSecondaryIndex);
}

// One attachment file spec, in the file spec form.
std::unique_ptr<cObject> MakeAttachment(zAttributeValue v)
{
    const cFileSpec* spec = Source<cFileSpec>(v);
    return spec ? std::make_unique<zAttachmentFileSpec>(*spec) : std::make_unique<zAttachmentFileSpec>();
}
std::unique_ptr<cObject> ReadAttachment(zDecompressor& s)
{
    auto spec = std::make_unique<zAttachmentFileSpec>();
    s.ReadFileSpec(*spec);
    return spec;
}
// Goes out as a plain cFileSpec, the same form that ReadAttachment takes in.
void WriteAttachment(zLinearizer& t, const cObject& o) { t.WriteFileSpec(static_cast<const cFileSpec&>(o)); }

// The table is a function-local static, built on first use, so a registration made during another
// file's static initialization still finds it ready. Its index is the value type itself, which is
// why there are kLastType + 1 slots.
std::array<zProperty::ValueClass, zAttributeDescriptor::kLastType + 1>& ValueClasses()
{
    static std::array<zProperty::ValueClass, zAttributeDescriptor::kLastType + 1> theClasses = [] {
        // The empty braces set every function pointer to null, and a null myMake is what marks a
        // type as having no class.
        std::array<zProperty::ValueClass, zAttributeDescriptor::kLastType + 1> classes{};
        classes[Type::kText] = {MakeText, ReadText, WriteText, AnswerObject};
        classes[Type::kDateTime] = {MakeTime, ReadTime, WriteTime, AnswerObject};
        classes[Type::kzOIDList] = {MakezOIDList, ReadzOIDList, WritezOIDList, AnswerzOIDList};
        classes[Type::kULongList] = {MakeList<ListOfULONG>, ReadValueList<ListOfULONG>, WriteValueList,
                                     AnswerIterator<ListOfULONG, IterOfULONG>};
        classes[Type::kFileSpecList] = {MakeList<ListOfcFileSpec>, ReadObjectList<ListOfcFileSpec>, WriteObjectList,
                                        AnswerIterator<ListOfcFileSpec, IterOfcFileSpec>};
        classes[Type::kAttachment] = {MakeAttachment, ReadAttachment, WriteAttachment, AnswerNothing};
        classes[Type::kAttachmentList] = {MakeList<ListOfzAttachmentFileSpec>, ReadObjectList<ListOfzAttachmentFileSpec>,
                                          WriteObjectList,
                                          AnswerIterator<ListOfzAttachmentFileSpec, IterOfzAttachmentFileSpec>};
        return classes;
    }();
    return theClasses;
}

bool IsRegisteredClassType(uint16_t theType)
{
    return theType == Type::kAddress || theType == Type::kAddressList || theType == Type::kLink;
}

const zProperty::ValueClass& RequireValueClass(uint16_t theType)
{
    // For callers that cannot go on without a class. Answer uses FindValueClass directly instead,
    // and gives 0 where this raises.
    const zProperty::ValueClass* valueClass = zProperty::FindValueClass(theType);
    if (!valueClass)
        zDecompressor::RaiseMalformed("no value class handles properties of value type " + std::to_string(theType));
    return *valueClass;
}

} // namespace

bool zProperty::IsObjectType(uint16_t theType)
{
    // Also guards the table: FindValueClass indexes it only after this says yes, so a code beyond
    // the last type is turned away here. A new object type needs both a case here and a table
    // entry.
    switch (theType) {
    case Type::kText: case Type::kDateTime: case Type::kzOIDList: case Type::kULongList: case Type::kAddress:
    case Type::kAddressList: case Type::kLink: case Type::kFileSpecList: case Type::kAttachment:
    case Type::kAttachmentList:
        return true;
    default:
        return false;
    }
}

bool zProperty::RegisterValueClass(uint16_t theType, const ValueClass& theClass)
{
    if (!IsRegisteredClassType(theType))
        return false;
    // All four functions null means unregister. One to three set is refused, since later calls use
    // them without testing each.
    const bool empty = !theClass.myMake && !theClass.myRead && !theClass.myWrite && !theClass.myAnswer;
    if (!empty && (!theClass.myMake || !theClass.myRead || !theClass.myWrite || !theClass.myAnswer))
        return false;
    // Overwrites the slot in place, so a pointer from FindValueClass sees the change. Properties
    // already holding an object of the type keep it, but once the class is taken back Answer gives
    // 0 for them and Write raises.
    ValueClasses()[theType] = theClass;
    return true;
}

const zProperty::ValueClass* zProperty::FindValueClass(uint16_t theType)
{
    if (!IsObjectType(theType))
        return nullptr;
    const ValueClass& valueClass = ValueClasses()[theType];
    // Testing myMake alone is enough, because the built-in entries are complete and registration
    // takes all four functions or none.
    return valueClass.myMake ? &valueClass : nullptr;
}

zAttributeValue zProperty::GetValue() const
{
    if (zAttributeDescriptor::IsNumeric(myType))
        return myNumber;
    if (myType == Type::kzOID)
        return &myzOID;
    // Must come before the list case below, which dereferences the object to reach the inner list.
    if (!myObject)
        return 0;
    if (myType == Type::kzOIDList)
        return &static_cast<zPropertyzOIDList&>(*myObject).myList;
    return myObject.get();
}

void zProperty::SetValue(zAttributeValue theValue)
{
    // With no attribute table the type is 0, which stores nothing and drops the old value.
    SetValue(theValue, theAttributeList ? theAttributeList->GetValueType(myID) : 0);
}

void zProperty::SetValue(zAttributeValue theValue, uint16_t theType)
{
    // The new value is made before the old one goes: theValue may point at the old one.
    std::unique_ptr<cObject> object;
    zOID id;
    uint32_t number = 0;
    if (zAttributeDescriptor::IsNumeric(theType)) {
        // Kept at full width even for the byte and 16-bit types; narrowing happens only in Write.
        number = theValue.GetULong();
    } else if (theType == Type::kzOID) {
        if (const zOID* source = theValue.GetPointer<const zOID>())
            id = *source;
    } else if (IsObjectType(theType)) {
        // May raise when the class is not registered. No member has changed yet, so the property
        // keeps its old type and value.
        object = RequireValueClass(theType).myMake(theValue);
    }
    // All four are assigned together, so a change of type leaves nothing behind in the stores that
    // the new type does not use.
    myType = theType;
    myNumber = number;
    myzOID = id;
    myObject = std::move(object);
}

void zProperty::FreeValue()
{
    // The id and type stay, so a freed text property is still written as text, with an empty
    // string.
    myObject.reset();
    myNumber = 0;
    myzOID.Clear();
}

void zProperty::Write(zLinearizer& theTarget) const
{
    theTarget.WriteUShort(myID);
    theTarget.WriteUShort(myType);
    switch (myType) {
    case Type::kByte: case Type::kByteOther:
        // Only the low byte goes out: 300 is written as 44, though GetValue answers 300 until the
        // property is read back.
        theTarget.WriteByte(uint8_t(myNumber));
        return;
    case Type::kCode: case Type::kInteger:
        theTarget.WriteUShort(uint16_t(myNumber));
        return;
    case Type::kContext: case Type::kNumber: case Type::kLong:
        theTarget.WriteULong(myNumber);
        return;
    case Type::kzOID:
        theTarget.WritezOID(myzOID);
        return;
    default:
        break;
    }
    // A type with no stored form ends after its id and type, four bytes in all. Read consumes just
    // as much for it, which keeps the two in step.
    if (!IsObjectType(myType))
        return;
    const ValueClass& valueClass = RequireValueClass(myType);
    if (myObject) {
        valueClass.myWrite(theTarget, *myObject);
        return;
    }
    // A property never set holds no object: it is written as the type's empty value.
    valueClass.myWrite(theTarget, *valueClass.myMake(0));
}

void zProperty::Read(zDecompressor& theSource)
{
    const uint16_t id = theSource.ReadUShort();
    zAttributeList::CheckID(id, "a property");
    const uint16_t type = theSource.ReadUShort();
    // The length of an unknown type's value cannot be known, so reading past it would put every
    // later property out of step.
    if (type > zAttributeDescriptor::kLastType)
        zDecompressor::RaiseMalformed("property " + std::to_string(id) + " has the value type " + std::to_string(type));
    // The stored type decides the form: the table may have registered the id again since.
    uint32_t number = 0;
    zOID zid;
    std::unique_ptr<cObject> object;
    switch (type) {
    case Type::kByte: case Type::kByteOther:
        number = theSource.ReadByte();
        break;
    case Type::kCode: case Type::kInteger:
        number = theSource.ReadUShort();
        break;
    case Type::kContext: case Type::kNumber: case Type::kLong:
        number = theSource.ReadULong();
        break;
    case Type::kzOID:
        theSource.ReadzOID(zid);
        break;
    default:
        // Known types without a stored form fall through and take nothing more from the stream.
        if (IsObjectType(type))
            object = RequireValueClass(type).myRead(theSource);
        break;
    }
    // Reached only when the whole value was read; an error above leaves the members untouched.
    myID = id;
    myType = type;
    myNumber = number;
    myzOID = zid;
    myObject = std::move(object);
}

zAttributeValue zProperty::Answer(uint16_t theType, const zOID& theOwner) const
{
    // Numeric types answer for one another, so a value held as kByte still answers a getter that
    // now expects kLong. Other types must match exactly.
    if (zAttributeDescriptor::IsNumeric(theType) && zAttributeDescriptor::IsNumeric(myType))
        return myNumber;
    if (theType != myType)
        return 0;
    if (theType == Type::kzOID)
        return &myzOID;
    const ValueClass* valueClass = FindValueClass(theType);
    // A property that was never set, or was freed, has no object to pass to myAnswer.
    if (!valueClass || !myObject)
        return 0;
    return valueClass->myAnswer(*myObject, theOwner);
}

zProperty* ListOfzProperty::Find(uint16_t theID)
{
    // The first match wins. Neither InsertFirst nor Read rejects a repeated id, so with duplicates
    // the one added last by InsertFirst is found.
    for (zProperty& property : myProperties)
        if (property.GetID() == theID)
            return &property;
    return nullptr;
}

const zProperty* ListOfzProperty::Find(uint16_t theID) const
{
    // Casting const away is sound because the other overload only searches.
    return const_cast<ListOfzProperty*>(this)->Find(theID);
}

zProperty& ListOfzProperty::InsertFirst(uint16_t theID)
{
    // Keeps the size within what GetCount and the stream's 16-bit count can express; 65536 entries
    // would be counted as 0.
    if (myProperties.size() >= kMaxCount)
        RaiseListTooLong(myProperties.size() + 1);
    // Inserting at the front shifts the other properties, so earlier references to them, and
    // addresses of their inline zOIDs, no longer hold. Owned objects stay where they are, as only
    // their pointers move.
    return *myProperties.emplace(myProperties.begin(), theID);
}

void ListOfzProperty::Write(zLinearizer& theTarget) const
{
    theTarget.WriteUShort(GetCount());
    for (const zProperty& property : myProperties)
        property.Write(theTarget);
}

void ListOfzProperty::Read(zDecompressor& theSource)
{
    const uint16_t count = theSource.ReadUShort();
    // Every property takes at least its id and type word.
    if (uint64_t(count) * 4 > theSource.GetRemaining())
        zDecompressor::RaiseMalformed("a property list of " + std::to_string(count) + " entries in " +
                                      std::to_string(theSource.GetRemaining()) + " bytes");
    // Allocated only after the size test: a count of 1000 needs at least 4000 bytes left in the
    // stream.
    std::vector<zProperty> properties(count);
    for (zProperty& property : properties)
        property.Read(theSource);
    // Swapped in once every entry has been read, in stream order, so newest-first survives a round
    // trip.
    myProperties = std::move(properties);
}
