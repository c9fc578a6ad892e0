#pragma once
// zBrowserDrop: the drag object of a folder grid. When a drag of the grid's selection begins it
// collects the dragged items (each a zDragObject: the item and the folder it comes from) and sorts
// them into flags, so that every window the rows pass over decides at once whether it takes them
// (the drop buttons of the toolbar, the folder grids). The window under the mouse stores the drop
// position and the feedback code here; the cursor shown is the one of that code while the drop is
// allowed, else the refused one (259). A press becomes a drag only once the mouse moved more than
// 2 pixels from it, so a small movement stays a click.

#include "documents/drag_object.h"
#include "platform/ui/cursor.h"
#include "platform/ui/drag_drop.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class zFolderGrid;

class zBrowserDrop : public cDragDrop {
    OV_CLASS(zBrowserDrop, cDragDrop)

    // Feedback codes, each the cursor resource shown for it: refused, the items added, moved out
    // of their source folders, a design assigned, a preview with a design.
    static constexpr uint16_t kRefusedCursor = 259;
    static constexpr uint16_t kAcceptedCursor = 260;
    static constexpr uint16_t kMoveCursor = 261;
    static constexpr uint16_t kAssignDesignCursor = 262;
    static constexpr uint16_t kPreviewCursor = 263;
    // Drop-position codes.
    enum DropCode : uint16_t { kUpperEdge = 0, kOnRow = 1, kLowerEdge = 2, kNowhere = 3 };

    // A drag of theOwner's selection.
    explicit zBrowserDrop(zFolderGrid& theOwner);
    // A drag that some other pane carries, of the objects it adds itself (no owner grid).
    explicit zBrowserDrop(cPane& thePane);
    ~zBrowserDrop() override;

    void AddObject(std::unique_ptr<zDragObject> theObject) { myObjects.push_back(std::move(theObject)); }
    const std::vector<std::unique_ptr<zDragObject>>& GetObjects() const { return myObjects; }
    const std::vector<std::unique_ptr<zDragObject>>& GetDragList() const { return myObjects; }

    // Each 0 or 1, worked out when the drag begins.
    uint16_t myHasLocalItem = 0;             // a dragged item has a local id (kind 5)
    uint16_t myHasItemInArchives = 0;        // a local dragged item is the Archives or lies within them
    uint16_t myHasItemInInbox = 0;           // a dragged service item lies in the Inbox through a local folder
    uint16_t myHasItemWithoutContent = 0;    // a dragged item lacks part of its content in the store
    uint16_t myHasSystemFolder = 0;          // a dragged local item is one of the system folders
    uint16_t myHasInboxFolder = 0;           // a dragged local item is an inbox folder
    uint16_t myMayGoIntoDiscussion = 1;      // every dragged item is a note or a discussion
    uint16_t myHasNoteMessage = 0;           // a dragged item is a note

    // The drop position, which the grid under the mouse stores.
    uint16_t myDropIndex = 0;
    uint16_t myDropCode = kNowhere;
    uint16_t myIsSameGrid = 0;

    void SetFeedbackCode(uint16_t theCode) { myFeedbackCode = theCode; }
    uint16_t GetFeedbackCode() const { return myFeedbackCode; }
    // The code of an allowed drop (260) or of a refused one.
    void SetDragCursor(bool theIsAccepted) { myFeedbackCode = theIsAccepted ? kAcceptedCursor : kRefusedCursor; }
    uint16_t GetCursorId() const { return myFeedbackCode; }

    zFolderGrid* GetOwnerGrid() const;
    zOID GetSourceFolderzOID() const;
    uint16_t GetSourceKind() const;
    // A drop into the grid the rows come from lands before the rows leave it: a place below the
    // dragged rows moves up by their number.
    void AdjustDropIndex();
    // Whether the mouse moved far enough from the press for a drag: more than 2 pixels.
    bool HasMoved(const cPoint& thePoint);
    // The cursor of a resource, loaded once; null when it cannot be made.
    cCursor* GetCursorOf(uint16_t theResource);

    int BeginDrag(const cPoint& thePressPoint) override;
    cCursor* GetCursor(const cPoint& thePoint) override;
    int MouseMoved(const cPoint& thePoint, uint16_t theFlags) override;
    // A new press: the movement is measured from it.
    void Arm(const cPoint& thePressPoint);

private:
    void ClassifyObjects();

    uint16_t myOwnerHandle = 0;   // the owner grid's handle; 0 without one
    std::vector<std::unique_ptr<zDragObject>> myObjects;
    std::map<uint16_t, std::unique_ptr<cCursor>> myCursors;
    uint16_t myFeedbackCode = kRefusedCursor;
    bool myHasStarted = false;
};
