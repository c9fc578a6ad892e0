/*
 * Supplies small classes for three value types and hands zProperty four functions for each: one
 * makes an owned object from a value, one reads it, one writes it, and one gives the answer to a
 * caller. Reading and writing must treat the same fields in the same order, as nothing in the
 * bytes names them. Registering again puts the same functions back, so a test can call it whenever
 * it needs them.
 */
#pragma once
// Stand-ins for the value classes that other subsystems register for properties of value types
// 21 (an address), 22 (a list of addresses) and 23 (a link): the shapes are theirs, the classes
// are the tests'.

#include "platform/core/dyn_string.h"
#include "items/pointer_list.h"
#include "items/property.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <memory>

class TestAddress : public cObject {
    OV_CLASS(TestAddress, cObject)
    TestAddress() = default;
    explicit TestAddress(std::string_view theText) : myText(theText) {}
    cDynString myText;
};

class TestAddressList : public zPointerListOf<TestAddress> {
    OV_CLASS(TestAddressList, zPointerList)
    using zPointerListOf::zPointerListOf;

protected:
    std::unique_ptr<cObject> ReadElement(zDecompressor& theSource) override
    {
        auto address = std::make_unique<TestAddress>();
        theSource.ReadString(address->myText);
        return address;
    }
    void WriteElement(zLinearizer& theTarget, const cObject& theElement) const override
    {
        // The cast is unchecked and relies on the list holding nothing but TestAddress objects.
        theTarget.WriteString(static_cast<const TestAddress&>(theElement).myText.View());
    }
};

// zOID, icon (16), title.
class TestLink : public cObject {
    OV_CLASS(TestLink, cObject)
    zOID myTarget;
    uint16_t myIcon = 0;
    cDynString myTitle;
};

inline void RegisterTestValueClasses()
{
    zProperty::RegisterValueClass(21, {
        [](zAttributeValue v) -> std::unique_ptr<cObject> {
            // A value that carries no address gives an empty one, and a given one is copied, so
            // the property does not share the caller's object.
            const TestAddress* source = v.GetPointer<const TestAddress>();
            return std::make_unique<TestAddress>(source ? source->myText.View() : std::string_view());
        },
        [](zDecompressor& s) -> std::unique_ptr<cObject> {
            auto address = std::make_unique<TestAddress>();
            s.ReadString(address->myText);
            return address;
        },
        [](zLinearizer& t, const cObject& o) { t.WriteString(static_cast<const TestAddress&>(o).myText.View()); },
        [](cObject& o, const zOID&) -> zAttributeValue { return &o; },
    });
    // For this type the value passed in is a number, the capacity of the new list, and not a list
    // to copy.
    zProperty::RegisterValueClass(22, {
        [](zAttributeValue v) -> std::unique_ptr<cObject> { return std::make_unique<TestAddressList>(v.GetUShort()); },
        [](zDecompressor& s) -> std::unique_ptr<cObject> {
            auto list = std::make_unique<TestAddressList>();
            s.ReadObjectList(*list);
            return list;
        },
        [](zLinearizer& t, const cObject& o) { t.WriteObjectList(static_cast<const TestAddressList&>(o)); },
        [](cObject& o, const zOID& theOwner) -> zAttributeValue {
            // Types 21 and 23 answer the owned object itself. A list answers a new iterator over
            // it, bound to the owner's id and secondary index so that edits made through it mark
            // the owner.
            return new zPointerListIterator(static_cast<TestAddressList&>(o), theOwner, kSecondaryIndex);
        },
    });
    zProperty::RegisterValueClass(23, {
        [](zAttributeValue v) -> std::unique_ptr<cObject> {
            auto link = std::make_unique<TestLink>();
            if (const TestLink* source = v.GetPointer<const TestLink>()) {
                link->myTarget = source->myTarget;
                link->myIcon = source->myIcon;
                link->myTitle = source->myTitle;
            }
            return link;
        },
        [](zDecompressor& s) -> std::unique_ptr<cObject> {
            auto link = std::make_unique<TestLink>();
            // Target, icon, title: the same order as in the writer below, or the icon's two bytes
            // would be read from the wrong place.
            s.ReadzOID(link->myTarget);
            link->myIcon = s.ReadUShort();
            s.ReadString(link->myTitle);
            return link;
        },
        [](zLinearizer& t, const cObject& o) {
            const auto& link = static_cast<const TestLink&>(o);
            t.WritezOID(link.myTarget);
            t.WriteUShort(link.myIcon);
            t.WriteString(link.myTitle.View());
        },
        [](cObject& o, const zOID&) -> zAttributeValue { return &o; },
    });
}
