#pragma once
// zCheckSurcharge: before items that cost money are fetched or opened, adds up their surcharges
// and, when the total is above the user's threshold ([Preferences] SurchargeThreshold), asks
// whether to go on. The summing check can also put the items into the Inbox. Made on the
// caller's stack, asked once with Confirm (1 go on, 0 stop), then destroyed.

#include "items/simple_oid_list.h"
#include "platform/core/object.h"

#include <cstdint>

class cFrameApp;
class zOIDCollection;

class zCheckSurcharge : public cObject {
    OV_CLASS(zCheckSurcharge, cObject)

    static constexpr uint16_t kStringList = 9002;
    static constexpr uint16_t kTitleText = 3;
    static constexpr uint16_t kOneItemText = 4;
    static constexpr uint16_t kItemsText = 5;
    static constexpr uint16_t kBoxTemplate = 13645;
    static constexpr uint16_t kCancel = 3;
    // The mode that checks the first item alone and adds nothing to the Inbox.
    static constexpr uint16_t kSingleMode = 3;

    // theAddToInbox not 0: when the summing check goes on, the items it counted go to the Inbox.
    zCheckSurcharge(const zOID& theItem, cFrameApp* theApplication, uint16_t theAddToInbox);
    zCheckSurcharge(const zOIDCollection& theItems, cFrameApp* theApplication, uint16_t theAddToInbox);
    zCheckSurcharge(const zSimplezOIDList& theItems, cFrameApp* theApplication, uint16_t theAddToInbox);

    // theMode 3: the single-item check; any other: the summing check, which hands theMode to the
    // items' surcharge as its kind. An item the store cannot give stops the summing check (0).
    uint16_t Confirm(uint16_t theMode);
    uint16_t ConfirmSingle();
    // The question, for a total above the threshold and at least one priced item.
    uint16_t AskUser(int32_t theTotal, const zSimplezOIDList& thePriced);
    static bool IsInInboxFolder(const zOID& theItem);
    // [Preferences] SurchargeThreshold, 0 when absent; negative turns the question off.
    static int16_t GetThreshold();

private:
    zSimplezOIDList myItems;
    cFrameApp* myApplication;
    uint16_t myAddToInbox;
};
