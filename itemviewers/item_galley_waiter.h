#pragma once
// What an item galley needs for items that are not in sight or not in the store: the waiting
// bureaucrat that stands for one child until it can be shown and then puts its item viewer in
// place, the note to the top item viewer that an item is now viewed, and the panorama that keeps
// the item viewers out of sight dormant and realises them as they scroll into view.

#include "documents/oid_object.h"
#include "itemviewers/galley_viewer.h"
#include "platform/ui/bureaucrat.h"

#include <cstdint>
#include <memory>

class zVWItemGalley;
class zWaiter;

class zItemGalleyWaiterBureaucrat : public cBureaucrat {
    OV_CLASS(zItemGalleyWaiterBureaucrat, cBureaucrat)

    static constexpr uint16_t kCmdStep = 8643, kCmdShowNow = 8645, kCmdDeleteYourself = 258, kCmdItemChanged = 8658;

    // Enters the galley's pending list, which owns it from then on.
    zItemGalleyWaiterBureaucrat(zVWItemGalley& theGalley, const zOID& theItem, int16_t thePosition,
                                const zOID& theAnchor);
    // Leaves the pending list, the waiters and the posted commands.
    ~zItemGalleyWaiterBureaucrat() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

    const zOID& GetItemzOID() const { return myItem; }
    // False when theWaiter's answer is one of the service's refusals.
    static bool IsAnswerUsable(const cObject* theWaiter);
    // Where among theGalley's subviewers the viewer of a child goes.
    static int32_t FindInsertPosition(zVWItemGalley& theGalley, const zOID& theItem, int16_t theHint,
                                      const zOID& theAnchor);

private:
    // Shows the item when it can; answers whether the bureaucrat is done with it.
    void ShowItem(cObject* theArgument);
    std::unique_ptr<zVWView> CreateItemViewer(uint16_t theIndex, const zBDElem& theTemplate);
    void FinishInsertion(zVWView& theViewer);
    // The galley stops, and its window closes, after a viewer could not be made.
    void Fail();

    zVWItemGalley* myGalley;
    zOID myItem;
    zOID myAnchor;
    int16_t myPosition;
};

// The note to the top item viewer (command 8661) that theItem is now shown in theGalley, with the
// item's unread state as it was before the viewer showed it.
class zOIDIsViewedObject : public zOIDObject {
    OV_CLASS(zOIDIsViewedObject, zOIDObject)

    zOIDIsViewedObject(const zOID& theItem, uint16_t theState, zVWItemGalley* theGalley)
        : zOIDObject(theItem), myGalley(theGalley), myState(theState)
    {
    }
    zVWItemGalley* GetGalley() const { return myGalley; }
    uint16_t GetState() const { return myState; }

private:
    zVWItemGalley* myGalley;
    uint16_t myState;
};

class zItemGalleyPanorama : public zGalleyPanorama {
    OV_CLASS(zItemGalleyPanorama, zGalleyPanorama)

    zItemGalleyPanorama(cScrollerPane& theFrame, zVWItemGalley& theViewer);
    void OnSizeChanged(int32_t theWidth, int32_t theHeight) override;
    void OnScrolled(uint16_t theOrientation, int32_t theOldPosition) override;

private:
    zVWItemGalley* myGalley;
    bool myIsBusy = false;
};
