/*
 * Supplies list boxes with the text, order and size of address rows. Both the comparison and the
 * shown text come from the virtual TextOf, so rows sort by what they show, and a new kind of row
 * needs only its own TextOf.
 */
#include "messaging/address_item_helper.h"

#include "messaging/address.h"

namespace {

constexpr int32_t kRowWidth = 150;

}   // namespace

int zAddressItemHelperBase::CompareItems(const cObject* theLeft, const cObject* theRight)
{
    const auto* left = dynamic_cast<const zAddress*>(theLeft);
    const auto* right = dynamic_cast<const zAddress*>(theRight);
    // One row that is not an address is enough to leave the comparison to the base class.
    if (!left || !right)
        return cItemHelper::CompareItems(theLeft, theRight);
    const int order = TextOf(*left).CompareText(TextOf(*right).View());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void zAddressItemHelperBase::GetItemText(const cObject* theItem, cString& theText)
{
    if (const auto* address = dynamic_cast<const zAddress*>(theItem))
        theText = TextOf(*address).View();
    else
        cItemHelper::GetItemText(theItem, theText);
}

void zAddressItemHelperBase::MeasureItem(const cObject*, int32_t& theWidth, int32_t& theHeight)
{
    theWidth = kRowWidth;
    theHeight = 0;   // the list's text height
}

cDynString zAddressItemHelper::TextOf(const zAddress& theAddress) const
{
    return cDynString(theAddress.GetDisplayName().View());
}

cDynString zAddressInvertedItemHelper::TextOf(const zAddress& theAddress) const
{
    // "Ann Lee" with two parts sorts and shows as "Lee, Ann"; a single-part name is unchanged.
    return theAddress.GetDisplayName().GetSortName();
}
