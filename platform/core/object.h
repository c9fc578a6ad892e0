#pragma once
// The root of the class hierarchy: every class of the system answers its class record (its name
// and base) and an is-kind-of test, and can be compared, hashed and tested for equality.

#include <cstdint>

// A class's identity: its name and the record of its base. One static record per class.
class cClassRecord {
public:
    constexpr cClassRecord(const char* theName, const cClassRecord* theBase)
        : myName(theName), myBase(theBase) {}

    const char* GetName() const { return myName; }
    const cClassRecord* GetBase() const { return myBase; }
    // True for this record and every record derived from theOther.
    bool IsDerivedFrom(const cClassRecord* theOther) const;

private:
    const char* myName;
    const cClassRecord* myBase;
};

// Gives a class its record, ClassName and GetClass in one line. Leaves the access at public.
//     class zItem : public cObject { OV_CLASS(zItem, cObject) ... };
#define OV_CLASS(Class, Base)                                                      \
public:                                                                            \
    static const cClassRecord* ClassRecord()                                       \
    {                                                                              \
        static const cClassRecord theRecord(#Class, Base::ClassRecord());          \
        return &theRecord;                                                         \
    }                                                                              \
    static const char* ClassName() { return #Class; }                              \
    const cClassRecord* GetClass() const override { return Class::ClassRecord(); }

class cObject {
public:
    virtual ~cObject() = default;

    // The root's equality is identity; its order and hash follow the address.
    virtual bool IsEqual(const cObject& theOther) const;
    virtual int Compare(const cObject& theOther) const;
    virtual uint32_t Hash() const;

    virtual bool IsKindOf(const cClassRecord* theClass) const;
    bool IsKindOf(const char* theClassName) const;   // by name, for name tests in dumps and checks
    virtual const cClassRecord* GetClass() const { return ClassRecord(); }
    const char* GetClassName() const { return GetClass()->GetName(); }

    static const cClassRecord* ClassRecord();
    static const char* ClassName() { return "cObject"; }
};

// The library's kind test on any pointer: ISKINDOF(cFont, theFont).
#define ISKINDOF(Class, thePointer) (dynamic_cast<const Class*>(thePointer) != nullptr)
