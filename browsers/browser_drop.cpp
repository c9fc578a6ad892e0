/*
 * Carries a drag of grid rows from the press to the drop. Arm records the press, MouseMoved starts
 * the drag once the mouse has gone far enough, and BeginDrag collects the objects and sorts them
 * into flags. While the drag runs, the window under the mouse stores position and feedback here,
 * and GetCursor turns that feedback into a cursor.
 */
#include "browsers/browser_drop.h"

#include "browsers/folder_grid.h"
#include "items/inbox_folder.h"
#include "items/item_locker.h"
#include "messaging/note_message.h"
#include "platform/ui/pane.h"

#include <cmath>

namespace {

constexpr uint16_t kDiscussionFolderClass = 69;
// The system folders in the order they are tested: Drafts, Sent Mail, Inbox, Outgoing Mail,
// Mail, the address book, Downloads.
constexpr zOID kSystemFolders[] = {kMailDraftsFolderzOID, kMailSentFolderzOID, kInboxFolderzOID,
                                   kMailOutgoingFolderzOID, kMailTopFolderzOID, kPersonalAddressBookzOID,
                                   kDownloadsFolderzOID};

bool IsOrLiesWithin(zItem& theItem, const zOID& theFolder)
{
    return theItem.GetzOID() == theFolder || theItem.IsDescendantOf(theFolder, false);
}

}   // namespace

zBrowserDrop::zBrowserDrop(zFolderGrid& theOwner) : cDragDrop(theOwner), myOwnerHandle(theOwner.GetHandle()) {}

zBrowserDrop::zBrowserDrop(cPane& thePane) : cDragDrop(thePane) {}

zBrowserDrop::~zBrowserDrop() = default;

zFolderGrid* zBrowserDrop::GetOwnerGrid() const
{
    // The owner is looked up by handle at each use, and a view of another type gives null; callers
    // therefore handle a missing grid.
    return myOwnerHandle ? dynamic_cast<zFolderGrid*>(cView::FromHandle(myOwnerHandle)) : nullptr;
}

zOID zBrowserDrop::GetSourceFolderzOID() const
{
    const zFolderGrid* owner = GetOwnerGrid();
    return owner ? owner->GetFolderzOID() : zOID();
}

uint16_t zBrowserDrop::GetSourceKind() const
{
    const zFolderGrid* owner = GetOwnerGrid();
    return owner ? owner->GetFolderKind() : uint16_t(zFolderGrid::kPlainFolder);
}

// Matters only for a drop into the source grid. With rows 2 to 4 dragged (first 2, count 3) and a
// drop at 6, the index becomes 3; a drop at 1 stays, as it lies above the first dragged row. The
// result is kept from going below 0.
void zBrowserDrop::AdjustDropIndex()
{
    const zFolderGrid* owner = GetOwnerGrid();
    if (!owner || !myIsSameGrid)
        return;
    int32_t first = -1;
    int32_t last = -1;
    int32_t count = 0;
    owner->GetSelectionSpan(&first, &last, &count);
    if (count > 0 && int32_t(myDropIndex) >= first)
        myDropIndex = static_cast<uint16_t>(std::max<int32_t>(0, myDropIndex - count));
}

void zBrowserDrop::Arm(const cPoint& thePressPoint)
{
    myHasStarted = false;
    SetPressPoint(thePressPoint);
}

// Once true, the answer stays true until Arm is called, even if the mouse returns to the press
// point. The distance is cut to a whole number before the test: an offset of (2, 2) is 2.83,
// counts as 2 and is still a click, while (3, 0) starts a drag.
bool zBrowserDrop::HasMoved(const cPoint& thePoint)
{
    if (myHasStarted)
        return true;
    const double dx = static_cast<int16_t>(thePoint.GetX() - GetPressPoint().GetX());
    const double dy = static_cast<int16_t>(thePoint.GetY() - GetPressPoint().GetY());
    myHasStarted = static_cast<int32_t>(std::sqrt(dx * dx + dy * dy)) > 2;
    return myHasStarted;
}

int zBrowserDrop::MouseMoved(const cPoint& thePoint, uint16_t theFlags)
{
    if (IsDragging())
        return cDragDrop::MouseMoved(thePoint, theFlags);
    // Before the drag started the move is an ordinary one of the pane.
    if (!IsArmed() || !(theFlags & MK_LBUTTON) || !HasMoved(thePoint))
        return 0;
    // The drag starts from the press point, not from the current one, and the same move is then
    // handed on so that the window under the mouse hears of it at once.
    if (!StartDrag(GetPressPoint()))
        return 0;
    return cDragDrop::MouseMoved(thePoint, theFlags);
}

int zBrowserDrop::BeginDrag(const cPoint&)
{
    // With an owner grid the list comes from its selection; without one it holds what AddObject
    // put in beforehand.
    if (zFolderGrid* owner = GetOwnerGrid())
        owner->FillDragList(myObjects);
    ClassifyObjects();
    // Answering 0 for an empty list tells the caller there is nothing to drag.
    return myObjects.empty() ? 0 : 1;
}

void zBrowserDrop::ClassifyObjects()
{
    myHasLocalItem = myHasItemInArchives = myHasItemInInbox = myHasItemWithoutContent = 0;
    myHasSystemFolder = myHasInboxFolder = myHasNoteMessage = 0;
    // Starts at 1 and is cleared by the first item that is neither a note nor a discussion; the
    // other flags start at 0 and are set by a single matching item.
    myMayGoIntoDiscussion = 1;
    for (const auto& object : myObjects) {
        const zOID id = object->GetFirstzOID();
        if (id.IsNull())
            continue;
        zItemLocker locker(id);
        auto* item = locker.GetPtrAs<zItem>();
        if (!item)
            continue;
        if (!item->IsContentHeld())
            myHasItemWithoutContent = 1;
        if (dynamic_cast<zNoteMessage*>(item))
            myHasNoteMessage = 1;
        else if (item->GetClassID() != kDiscussionFolderClass)
            myMayGoIntoDiscussion = 0;
        if (id.GetKind() == zOID::kLocalKind) {
            myHasLocalItem = 1;
            for (const zOID& folder : kSystemFolders)
                if (id == folder)
                    myHasSystemFolder = 1;
            if (IsOrLiesWithin(*item, kArchiveFolderzOID))
                myHasItemInArchives = 1;
            if (dynamic_cast<zInboxFolder*>(item))
                myHasInboxFolder = 1;
            continue;
        }
        // A service item can have several parents. Only the local ones are followed, and one that
        // is the Inbox or lies within it settles the flag.
        for (uint16_t i = 0; i < item->GetParents().GetCount(); ++i) {
            const zOID parent = item->GetParents().Get(i);
            if (parent.GetKind() != zOID::kLocalKind)
                continue;
            zItemLocker parentLocker(parent);
            auto* folder = parentLocker.GetPtrAs<zItem>();
            if (folder && IsOrLiesWithin(*folder, kInboxFolderzOID)) {
                myHasItemInInbox = 1;
                break;
            }
        }
    }
}

cCursor* zBrowserDrop::GetCursorOf(uint16_t theResource)
{
    auto found = myCursors.find(theResource);
    // A null entry counts as found, so a resource that failed to load is not tried again.
    if (found != myCursors.end())
        return found->second.get();
    std::unique_ptr<cCursor> cursor;
    try {
        cursor = std::make_unique<cCursor>(theResource);
    } catch (const std::exception&) {
        // A missing resource gives no cursor: the current one stays.
    }
    // The plain pointer is taken before the move, which empties the local owner; the map keeps the
    // cursor alive.
    cCursor* made = cursor.get();
    myCursors[theResource] = std::move(cursor);
    return made;
}

cCursor* zBrowserDrop::GetCursor(const cPoint& thePoint)
{
    if (!HasMoved(thePoint) || !IsDragging())
        return nullptr;
    return GetCursorOf(IsAccepted() ? myFeedbackCode : kRefusedCursor);
}
