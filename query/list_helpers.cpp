#include "query/list_helpers.h"

#include "query/attribute_manager.h"
#include "query/domain.h"

namespace {

constexpr int32_t kRowWidth = 150;

void MeasureRow(int32_t& theWidth, int32_t& theHeight)
{
    theWidth = kRowWidth;
    theHeight = 0;   // the list's text height
}

} // namespace

int zDomainHelper::CompareItems(const cObject* theLeft, const cObject* theRight)
{
    const auto* theFirst = dynamic_cast<const zDomain*>(theLeft);
    const auto* theSecond = dynamic_cast<const zDomain*>(theRight);
    if (!theFirst || !theSecond)
        return cItemHelper::CompareItems(theLeft, theRight);
    return theFirst->GetName().CompareText(theSecond->GetName().View()) == 0 ? 0 : -1;
}

void zDomainHelper::GetItemText(const cObject* theItem, cString& theText)
{
    if (const auto* theDomain = dynamic_cast<const zDomain*>(theItem))
        theText = theDomain->GetName().View();
}

void zDomainHelper::MeasureItem(const cObject*, int32_t& theWidth, int32_t& theHeight) { MeasureRow(theWidth, theHeight); }

int zAttributeIDHelper::CompareItems(const cObject* theLeft, const cObject* theRight)
{
    const auto* theFirst = dynamic_cast<const zAidRecord*>(theLeft);
    const auto* theSecond = dynamic_cast<const zAidRecord*>(theRight);
    if (!theFirst || !theSecond)
        return cItemHelper::CompareItems(theLeft, theRight);
    return theFirst->GetAttributeID() == theSecond->GetAttributeID() ? 0 : -1;
}

void zAttributeIDHelper::GetItemText(const cObject* theItem, cString& theText)
{
    if (const auto* theRecord = dynamic_cast<const zAidRecord*>(theItem))
        theText = theRecord->GetName().View();
}

void zAttributeIDHelper::MeasureItem(const cObject*, int32_t& theWidth, int32_t& theHeight)
{
    MeasureRow(theWidth, theHeight);
}

void zAttributeListHelper::GetItemText(const cObject* theItem, cString& theText)
{
    if (const auto* theManager = dynamic_cast<const zAttributeManager*>(theItem))
        theText = theManager->GetLabel().View();
}

void zAttributeListHelper::MeasureItem(const cObject*, int32_t& theWidth, int32_t& theHeight)
{
    MeasureRow(theWidth, theHeight);
}
