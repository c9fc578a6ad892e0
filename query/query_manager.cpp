/*
 * Creates, stores, reads back and opens search forms. Both creation methods put the new item in
 * the store first, then call PostCreate on the stored item and return its id. Linearize and the
 * reading constructor mirror each other, so a change to the stored form has to be made in both.
 * Opening a form is handed to the registered zSearchDialogOpener, with an error message as the
 * fallback.
 */
#include "query/query_manager.h"

#include "items/db_constructors.h"
#include "platform/frame/error_message.h"
#include "query/search_dialog_opener.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

namespace {

// Without the application's windows there is no design tool.
constexpr uint16_t kNotAvailableYet = 13258;

} // namespace

zQueryManager::zQueryManager(uint16_t theTypeWord, bool theLocalOnly) : zItem(theTypeWord, theLocalOnly, kClassID) {}

zQueryManager::zQueryManager(const zOID& theID) : zItem(theID, kClassID) {}

zQueryManager::zQueryManager(zDecompressor& theSource) : zItem(theSource)
{
    if (theSource.IsWireForm()) {
        // It has no secondary record to fetch, and the received copy is to be kept.
        ChangeFlags(kSecondaryHeld, true);
        SetStateFlags(kChanged, true);
    }
    // The same order as in Linearize: the base item, then inside one length block the attribute
    // managers and after them the sort keys. Reading in another order would take one part's bytes
    // for another's.
    theSource.BeginLengthBlock();
    theSource.ReadObjectList(myAttributeManagers);
    zSortCriterion::ReadKeys(theSource, mySortCriteria);
    theSource.EndLengthBlock();
}

void zQueryManager::Linearize(zLinearizer& theLinearizer)
{
    zItem::Linearize(theLinearizer);
    theLinearizer.BeginLengthBlock();
    theLinearizer.WriteObjectList(myAttributeManagers);
    zSortCriterion::WriteKeys(theLinearizer, mySortCriteria);
    theLinearizer.EndLengthBlock();
}

void zQueryManager::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zQueryManager>, kClassID, zDBConstructors::Origin::FromService);
}

zOID zQueryManager::Create(uint16_t theTypeWord, bool theLocalOnly)
{
    // Ownership passes to the store here; the returned pointer is only borrowed to finish the
    // creation and to read the new id.
    zItem* theItem = AddNew(std::make_unique<zQueryManager>(theTypeWord, theLocalOnly), Secondary::Without);
    theItem->PostCreate();
    return theItem->GetzOID();
}

zOID zQueryManager::CreateWithzOID(const zOID& theID)
{
    // Checked before anything is built, so an item already stored under this id is not replaced;
    // the caller sees a null id.
    if (theID.IsInStore(kPrimaryIndex))
        return zOID();
    auto* theItem = static_cast<zItem*>(AddToStore(std::make_unique<zQueryManager>(theID)));
    theItem->PostCreate();
    return theItem->GetzOID();
}

void zQueryManager::Inspect(int16_t, int16_t, int32_t, uint16_t)
{
    zSearchDialogOpener* theOpener = zSearchDialogOpener::Get();
    // The notice appears both when no opener is registered and when the opener reports that it
    // didn't open the tool.
    if (!theOpener || !theOpener->OpenQueryManagerTool(GetzOID()))
        cErrorMessage theNotice(kNotAvailableYet);
}

const zAttributeManager* zQueryManager::FindAttributeManager(uint16_t theAttribute) const
{
    // When two managers have the same attribute id, the earlier one in the form's order is
    // returned.
    for (uint16_t i = 0; i < myAttributeManagers.GetCount(); ++i)
        if (myAttributeManagers.Get(i)->GetAttributeID() == theAttribute)
            return myAttributeManagers.Get(i);
    return nullptr;
}
