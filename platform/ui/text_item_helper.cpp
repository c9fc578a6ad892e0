/*
 * Compares two rows as strings when both are cString, and otherwise leaves the order to the base
 * helper, which also supplies the row's text.
 */
#include "platform/ui/text_item_helper.h"

int cTextItemHelper::CompareItems(const cObject* theLeft, const cObject* theRight)
{
    auto* theLeftText = dynamic_cast<const cString*>(theLeft);
    auto* theRightText = dynamic_cast<const cString*>(theRight);
    if (!theLeftText || !theRightText)
        return cItemHelper::CompareItems(theLeft, theRight);
    return theLeftText->CompareText(theRightText->View());
}

void cTextItemHelper::GetItemText(const cObject* theItem, cString& theText)
{
    cItemHelper::GetItemText(theItem, theText);
}
