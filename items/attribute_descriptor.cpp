/*
 * Keeps one attribute's name, value type, flags and accessors, and moves the first three through a
 * stream. Read takes the fields in the order Write puts them (name, type, flags), so a change to
 * one must be made in both. Value type codes are sorted by fixed switches, and the list switch
 * also decides when SetValueType adds kIndexed.
 */
#include "items/attribute_descriptor.h"

#include "store/decompressor.h"
#include "store/linearizer.h"

#include <string>

void zAttributeDescriptor::SetValueType(uint16_t theType)
{
    myValueType = theType;
    if (IsListValued(theType))
        AddFlags(kIndexed);
}

void zAttributeDescriptor::SetAccessors(zAttributeGetter theGetter, zAttributeSetter theSetter,
                                        zAttributeClassTest theClass)
{
    myGetter = theGetter;
    mySetter = theSetter;
    myClassTest = theClass;
}

void zAttributeDescriptor::Read(zDecompressor& theSource)
{
    // The fields go into locals first, so a type code such as 38 raises the error before anything
    // in the descriptor has changed.
    Name name;
    theSource.ReadString(name);
    const uint16_t type = theSource.ReadUShort();
    const uint16_t flags = theSource.ReadUShort();
    if (type > kLastType)
        zDecompressor::RaiseMalformed("an attribute descriptor has the value type " + std::to_string(type));
    myName = name;
    // Assigned directly, not through SetValueType, so the flags stay exactly as the stream gave
    // them.
    myValueType = type;
    myFlags = flags;
}

void zAttributeDescriptor::Write(zLinearizer& theTarget) const
{
    theTarget.WriteString(myName.View());
    theTarget.WriteUShort(myValueType);
    theTarget.WriteUShort(myFlags);
}

// The class test and the built-in mark take no part in the comparison.
bool operator==(const zAttributeDescriptor& a, const zAttributeDescriptor& b)
{
    return a.myGetter == b.myGetter && a.mySetter == b.mySetter && a.myValueType == b.myValueType &&
           a.myFlags == b.myFlags && a.myName.View() == b.myName.View();
}

bool zAttributeDescriptor::IsListValued(uint16_t theType)
{
    switch (theType) {
    case 11: case 14: case 16: case 18: case 20: case 22: case 24: case 27: case 29: case 30:
    case 32: case 33: case 35:
        return true;
    default:
        return false;
    }
}

bool zAttributeDescriptor::IsNumeric(uint16_t theType)
{
    switch (theType) {
    case kBoolean: case kByte: case kByteOther: case kCode: case kInteger: case kContext: case kNumber: case kLong:
        return true;
    default:
        return false;
    }
}
