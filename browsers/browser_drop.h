#pragma once
// The drag object of a browser grid: the dragged items (each a zDragObject carrying the item's
// id) and six flags the browser works out when the drag begins, so that drop targets decide at
// once without looking at every item again. Its cursor is the library's 259 (refused) or 260
// (accepted).

#include "documents/drag_object.h"
#include "platform/ui/cursor.h"
#include "platform/ui/drag_drop.h"

#include <cstdint>
#include <memory>
#include <vector>

class zBrowserDrop : public cDragDrop {
    OV_CLASS(zBrowserDrop, cDragDrop)

    static constexpr uint16_t kRefusedCursor = 259;
    static constexpr uint16_t kAcceptedCursor = 260;

    explicit zBrowserDrop(cPane& theOwner) : cDragDrop(theOwner) {}

    void AddObject(std::unique_ptr<zDragObject> theObject) { myObjects.push_back(std::move(theObject)); }
    const std::vector<std::unique_ptr<zDragObject>>& GetObjects() const { return myObjects; }

    // Each 0 or 1.
    uint16_t myHasLocalItem = 0;             // a dragged item has a local id (kind 5)
    uint16_t myHasItemInInbox = 0;           // a dragged service item lies in the Inbox through a local folder
    uint16_t myHasItemInArchives = 0;        // a dragged item lies in the Archives
    uint16_t myHasItemWithoutContent = 0;    // a dragged item lacks part of its content in the store
    uint16_t myHasSystemFolder = 0;          // a dragged local item is a system folder
    uint16_t myHasInboxFolder = 0;           // a dragged item is an inbox folder

    void SetDragCursor(bool theIsAccepted) { myCursorId = theIsAccepted ? kAcceptedCursor : kRefusedCursor; }
    uint16_t GetCursorId() const { return myCursorId; }
    cCursor* GetCursor(const cPoint&) override
    {
        if (!myCursorId)
            return nullptr;
        myCursor = std::make_unique<cCursor>(myCursorId);
        return myCursor.get();
    }

private:
    std::vector<std::unique_ptr<zDragObject>> myObjects;
    uint16_t myCursorId = 0;
    std::unique_ptr<cCursor> myCursor;
};
