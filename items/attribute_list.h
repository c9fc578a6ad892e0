#pragma once
// zAttributeList: the process-wide attribute table. Every attribute id from 0 to 260 has one
// descriptor; each class registers the attributes it implements at start-up, and items read and
// write attributes by id through it (zItem::GetAttribute). The object store makes the table when
// it opens and deletes it when it goes; theAttributeList reaches it meanwhile.
//
// Ids that come from stored or received data are checked with CheckID: one outside 1..260 is
// the program's error, never an index past the table.

#include "platform/core/object.h"
#include "items/attribute_descriptor.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

class zAttributeList : public cObject {
    OV_CLASS(zAttributeList, cObject)

    static constexpr uint16_t kDescriptorCount = 261;
    static constexpr uint16_t kLastID = 260;

    // Accessor flags of RegisterAttribute.
    enum Accessor : uint16_t { OnItem = 0, OnSecondary = 1 };

    zAttributeList() = default;
    zAttributeList(const zAttributeList&) = delete;
    zAttributeList& operator=(const zAttributeList&) = delete;

    // Makes the table (every descriptor unregistered) unless there is one; answers whether it
    // made it, so that only its maker destroys it.
    static bool CreateGlobal();
    static void DestroyGlobal();

    // Registers a class's attribute. An id above 260 answers false and changes nothing. The
    // descriptor takes the name, type, accessors and kRegistered; flag OnItem adds kPrimary,
    // OnSecondary kSecondary, any other flag answers false there (the entry stays registered
    // without either accessor bit, so reads take the secondary record). A getter that is the
    // secondary record's property getter adds kExtended. Flags set earlier stay set.
    // theClass is the test of the object the accessors take (the item, or its secondary record
    // for OnSecondary): zItem::GetAttribute answers no value, and SetAttribute sets nothing, for
    // an object of another class.
    bool RegisterAttribute(uint16_t theID, std::string_view theName, uint16_t theValueType,
                           uint16_t theAccessorFlag, zAttributeGetter theGetter, zAttributeSetter theSetter,
                           zAttributeClassTest theClass = nullptr);
    // One row of a class's attribute table, for RegisterRows.
    struct Row {
        uint16_t myID;
        const char* myName;
        uint16_t myType;
        uint16_t myFlag;
        zAttributeGetter myGetter;
        zAttributeSetter mySetter;
    };
    // Registers a class's rows in the table, when there is one: OnItem rows with theItemClass,
    // OnSecondary rows with theSecondaryClass.
    static void RegisterRows(std::span<const Row> theRows, zAttributeClassTest theItemClass,
                             zAttributeClassTest theSecondaryClass);
    // Registers a descriptor that came from the store or the service (an extended attribute with
    // the property accessors): its name, type and flags, then kRegistered, kSecondary and
    // kExtended. Answers false, changing nothing, when a class has registered the id itself.
    // The caller has checked the id (CheckID).
    bool RegisterExtended(uint16_t theID, const zAttributeDescriptor& theDescriptor);

    // The descriptor of an id, or null above 260.
    zAttributeDescriptor* GetDescriptor(uint16_t theID);
    const zAttributeDescriptor* GetDescriptor(uint16_t theID) const;
    // 0 for an id above 260.
    uint16_t GetValueType(uint16_t theID) const;
    zAttributeGetter GetGetter(uint16_t theID) const;
    zAttributeSetter GetSetter(uint16_t theID) const;
    bool IsItemAccessor(uint16_t theID) const;
    bool IsSecondaryAccessor(uint16_t theID) const;
    bool IsRegistered(uint16_t theID) const;

    // Raises the program's error (zDecompressor::kMalformed) for an id outside 1..260 that came
    // from stored or received data; theWhere names the data.
    static void CheckID(uint32_t theID, std::string_view theWhere);

private:
    std::array<zAttributeDescriptor, kDescriptorCount> myDescriptors;
};

// The class test of accessors written for Class, for RegisterAttribute and RegisterRows.
template <class Class>
bool IsAccessorClass(const zStorable& theObject)
{
    return dynamic_cast<const Class*>(&theObject) != nullptr;
}

// The table while the object store exists, else null.
extern zAttributeList* theAttributeList;

// The text a text-valued attribute carries (the address of a cString); empty for the zero value.
std::string_view AttributeText(zAttributeValue theValue);
