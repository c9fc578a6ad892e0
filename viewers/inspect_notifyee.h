#pragma once
// zInspectNotifyee: carries an open of an item across waits for the service. The item's open
// operation makes one when the item must first be brought up to date; the waiter sends it action
// 1 when its wait is over and the notifyee opens the item for real. The editorial glue makes one
// with a mode and calls Start: actions 2 to 4 fetch the item's type definition, its product
// definition and the definition that names its designs, one after the other, each continuing
// when its waiter reports back, and action 5 opens the item with the design found (mode 1:
// shows it again in its open viewer instead).
//
// The notifyees that still wait are held in one program-wide list, which owns them; each one
// leaves it when its chain ends, or when the connection that carried its wait goes.

#include "items/oid.h"
#include "platform/ui/bureaucrat.h"
#include "viewers/item_inspect.h"

#include <cstdint>

class zItem;
class zWaiter;

class zInspectNotifyee : public cBureaucrat {
    OV_CLASS(zInspectNotifyee, cBureaucrat)

    enum Action : uint16_t { kOpen = 1, kTypeDefinition = 2, kProductDefinition = 3, kNamedDefinition = 4,
                             kDesign = 5 };
    // Mode 1: action 5 shows the item again in its open viewer rather than opening it.
    static constexpr uint16_t kRebuildMode = 1;
    static constexpr uint16_t kOpenBlockedNotice = 13171, kNoTypeDefinitionNotice = 13239,
                              kNoProductDefinitionNotice = 13240, kProductNotStoredNotice = 13178,
                              kNamedNotStoredNotice = 13176, kNoDesignNotice = 13241, kNotAvailableNotice = 13258;
    // Discontinued items are not opened after their wait.
    static constexpr uint32_t kDiscontinuedFlag = 0x00040000;

    // Made by the item's open operation: mode 0, the supervisor as its owner.
    static zInspectNotifyee* Create(const zOID& theItem, const zInspectArguments& theArguments);
    // Made by the editorial glue with theMode; no owner.
    static zInspectNotifyee* Create(uint16_t theMode, const zOID& theItem, const zInspectArguments& theArguments);
    ~zInspectNotifyee() override;

    // 1 for the actions 1 to 5, 0 for anything else (which is not passed on).
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // Starts the editorial chain: the data dictionary's root is fetched, then action 2.
    void Start();
    // Action 1: opens the item, unless it was discontinued meanwhile.
    void Inspect();

    uint16_t GetMode() const { return myMode; }
    const zOID& GetItem() const { return myItem; }
    const zInspectArguments& GetArguments() const { return myArguments; }
    static size_t GetLiveCount();
    // The connection has gone, and with it every waiter: no notifyee still waiting will be told,
    // so they all go.
    static void DropAllWaiting();

private:
    zInspectNotifyee(uint16_t theMode, const zOID& theItem, const zInspectArguments& theArguments, cBureaucrat* theOwner);

    void FetchTypeDefinition();
    void FetchProductDefinition();
    void FetchNamedDefinition();
    void OpenWithDesign();
    // Fetches theID and continues with theNext when its waiter's wait is over, or at once.
    void FetchThen(const zOID& theID, uint16_t theNext);
    // Ends the chain with theNotice.
    void Fail(uint16_t theNotice);
    void Destroy();

    zOID myItem;
    zInspectArguments myArguments;
    uint16_t myMode;
};

// The item's open operation with the arguments of a viewer open: an item that may not be opened
// now (mail waiting to be sent) is refused with 13171 when the criteria have the bit 2 or 4; an
// item that is present, a surrogate (which the open fetches in its window), one asked for as the
// store has it (bit 4) or one opened after its wait is inspected at once; any other is brought up
// to date first (0x2FC0, priority 6) and opened by a zInspectNotifyee when the wait is over.
void OpenItemInViewer(zItem& theItem, const zInspectArguments& theArguments);

// The inspect of an item for the user on the desktop: a top-level open with theDesign (0 the
// item's own) and theFlags as criteria (0 counts as 1, the layout for reading); a new window
// steps through theNavigator's rows when one is given.
void OpenItemOnDesktop(zItem& theItem, int32_t theDesign, uint32_t theFlags, zNavigator* theNavigator = nullptr);
// The same open once theWaiter's wait is over (at once, with theNavigator, without a waiter).
void OpenItemOnDesktopAfter(zItem& theItem, zWaiter* theWaiter, int32_t theDesign, uint32_t theFlags,
                            zNavigator* theNavigator = nullptr);
