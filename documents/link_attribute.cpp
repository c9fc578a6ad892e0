/*
 * Builds link values from a target item, a stored record or another value, and registers these
 * operations as callbacks for the property system. Title and icon are copied at construction, so
 * later changes to the item do not reach an existing value.
 */
#include "documents/link_attribute.h"

#include "documents/link_element.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/property.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zLinkAttribute::zLinkAttribute(const zOID& theTarget) : myTarget(theTarget)
{
    zItemLocker theItem(theTarget);
    if (auto* theFound = theItem.GetPtrAs<zItem>()) {
        myTitle = theFound->GetTitle();
        myIconID = theFound->GetIconID();
    } else {
        myTitle = zLinkElement::kMissingTitle;
        myIconID = zLinkElement::kMissingIcon;
    }
}

zLinkAttribute::zLinkAttribute(zDecompressor& theSource)
{
    // Must follow the order of WriteValue: target, icon, title.
    theSource.ReadzOID(myTarget);
    myIconID = theSource.ReadUShort();
    theSource.ReadString(myTitle);
}

void zLinkAttribute::WriteValue(zLinearizer& theLinearizer) const
{
    theLinearizer.WritezOID(myTarget);
    theLinearizer.WriteUShort(myIconID);
    theLinearizer.WriteString(myTitle.View());
}

void zLinkAttribute::RegisterValueClass()
{
    zProperty::ValueClass theClass;
    theClass.myMake = [](zAttributeValue theValue) -> std::unique_ptr<cObject> {
        // With no source pointer the new value is a default one, with icon 0.
        if (auto* theSource = theValue.GetPointer<zLinkAttribute>())
            return std::make_unique<zLinkAttribute>(*theSource);
        return std::make_unique<zLinkAttribute>();
    };
    theClass.myRead = [](zDecompressor& theSource) -> std::unique_ptr<cObject> {
        return std::make_unique<zLinkAttribute>(theSource);
    };
    theClass.myWrite = [](zLinearizer& theTarget, const cObject& theObject) {
        static_cast<const zLinkAttribute&>(theObject).WriteValue(theTarget);
    };
    // Passes the address of the held object itself; the lambda makes no copy, and the id argument
    // is unused.
    theClass.myAnswer = [](cObject& theObject, const zOID&) { return zAttributeValue(&theObject); };
    zProperty::RegisterValueClass(kValueType, theClass);
}
