/*
 * Adds up what a set of items costs, asks the user when the sum is above the threshold, and can
 * then file the items in the Inbox. The constructors turn their arguments into one list of ids,
 * which Confirm walks. The summing check and the single-item check both end in AskUser, which
 * first decides whether a question is needed at all. An answer of 1 therefore means go on, whether
 * the user agreed or was not asked.
 */
#include "shell/surcharge.h"

#include "documents/oid_object.h"
#include "items/inbox_folder.h"
#include "items/item_locker.h"
#include "platform/core/resource_templates.h"
#include "platform/core/string.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/message_box.h"
#include "viewers/oid_collection.h"

#include <optional>
#include <string>

namespace {

std::string SurchargeText(uint16_t theId)
{
    // The text is copied out while the list still exists; a missing list or entry gives an empty
    // string.
    std::optional<cStringListResource> list = cStringListResource::Find(zCheckSurcharge::kStringList);
    std::optional<std::string_view> text = list ? list->FindText(theId) : std::nullopt;
    return text ? std::string(*text) : std::string();
}

// The amount the user pays: a twentieth of the surcharge units.
std::string AmountText(int32_t theTotal)
{
    // For example, 25 units become 1.25.
    cDynString text;
    text.FormatDouble(double(theTotal) * 0.05);
    return std::string(text.View());
}

} // namespace

zCheckSurcharge::zCheckSurcharge(const zOID& theItem, cFrameApp* theApplication, uint16_t theAddToInbox)
    : myItems(1), myApplication(theApplication), myAddToInbox(theAddToInbox)
{
    myItems.Append(theItem);
}

// Entries that are not a zOIDObject are skipped, so the list can be shorter than the collection.
zCheckSurcharge::zCheckSurcharge(const zOIDCollection& theItems, cFrameApp* theApplication, uint16_t theAddToInbox)
    : myApplication(theApplication), myAddToInbox(theAddToInbox)
{
    myItems.Reserve(uint32_t(theItems.GetCount()));
    for (int32_t i = 0; i < theItems.GetCount(); ++i)
        if (auto* id = dynamic_cast<zOIDObject*>(theItems.GetAt(i)))
            myItems.Append(id->GetzOID());
}

zCheckSurcharge::zCheckSurcharge(const zSimplezOIDList& theItems, cFrameApp* theApplication, uint16_t theAddToInbox)
    : myItems(theItems), myApplication(theApplication), myAddToInbox(theAddToInbox)
{
}

uint16_t zCheckSurcharge::Confirm(uint16_t theMode)
{
    if (theMode == kSingleMode)
        return ConfirmSingle();
    // With surcharges 30, 0 and -1 the total is 30: the first id goes to priced, the third to
    // heldOrUnknown and the second to neither.
    int32_t total = 0;
    zSimplezOIDList priced(myItems.GetCount());
    zSimplezOIDList heldOrUnknown(myItems.GetCount());
    zItemLocker inbox(kInboxFolderzOID);
    for (const zOID& id : myItems.GetIDs()) {
        zItemLocker locker(id);
        auto* item = locker.GetPtrAs<zItem>();
        // Nothing has been filed yet, so stopping here leaves the Inbox as it was.
        if (!item)
            return 0;
        const int16_t surcharge = item->GetSurcharge(theMode);
        if (surcharge > 0) {
            // An item already in the Inbox adds nothing to the total and is not filed again.
            if (IsInInboxFolder(id))
                continue;
            if (item->IsContentHeld()) {
                heldOrUnknown.Append(id);
            } else {
                total += surcharge;
                priced.Append(id);
            }
        } else if (surcharge == -1) {
            heldOrUnknown.Append(id);
        }
    }
    // With a total of 0 this answers 1 without a question, so held or unknown items alone are
    // filed unasked.
    const uint16_t answer = AskUser(total, priced);
    auto* folder = inbox.GetPtrAs<zInboxFolder>();
    if (answer == 1 && myAddToInbox != 0 && folder) {
        // Value 0: these were just asked about, and an item already in the Inbox is refused there.
        for (const zSimplezOIDList* list : {&priced, &heldOrUnknown})
            for (const zOID& id : list->GetIDs())
                folder->AddChild(id, kEndPositionzOID, 0);
    }
    return answer;
}

uint16_t zCheckSurcharge::ConfirmSingle()
{
    if (myItems.GetCount() == 0)
        return 1;
    zItemLocker locker(myItems[0]);
    auto* item = locker.GetPtrAs<zItem>();
    // Its callers hold the item; one the store cannot give costs nothing to open.
    const int16_t surcharge = item ? item->GetSurcharge(kSingleMode) : 0;
    if (surcharge <= 0)
        return 1;
    return AskUser(surcharge, myItems);
}

// A total equal to the threshold raises no question: with a threshold of 20, a total of 20 goes on
// and 21 asks.
uint16_t zCheckSurcharge::AskUser(int32_t theTotal, const zSimplezOIDList& thePriced)
{
    if (theTotal == 0 || thePriced.GetCount() == 0)
        return 1;
    // Compared unsigned: a negative threshold widens to a number no total reaches.
    if (uint32_t(theTotal) <= uint32_t(int32_t(GetThreshold())))
        return 1;
    cMessageBox box(nullptr, kBoxTemplate);
    box.SetTitle(SurchargeText(kTitleText));
    const std::string amount = AmountText(theTotal);
    if (thePriced.GetCount() == 1) {
        box.SetText(SurchargeText(kOneItemText));
        zItemLocker locker(thePriced[0]);
        auto* item = locker.GetPtrAs<zItem>();
        box.SetArgument(1, item ? std::string(item->GetTitle().View()) : std::string());
        box.SetArgument(2, amount);
    } else {
        box.SetText(SurchargeText(kItemsText));
        box.SetArgument(1, amount);
    }
    box.SetButtonLabel(0, "Continue");
    // Only kCancel stops; any other result goes on.
    return box.Run() == kCancel ? 0 : 1;
}

bool zCheckSurcharge::IsInInboxFolder(const zOID& theItem) { return zInboxFolder::IsInInboxFolder(theItem); }

int16_t zCheckSurcharge::GetThreshold()
{
    // With the default 0, any positive total raises the question.
    return int16_t(ReadAppProfileInt("Preferences", "SurchargeThreshold", 0));
}
