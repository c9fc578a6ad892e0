/*
 * Handles selection, expansion, outgoing drags and incoming drops for a grid of folder rows. For a
 * drop, DropHitTest turns the mouse point into a row and an edge code, which are stored in the
 * drag object; LookUpDrop then combines the folder kinds and the held keys into a preparation and
 * an action and checks that the target permits them. DragOver uses the answer for the cursor,
 * while Drop asks again and carries the action out, filing items through AddItemsToFolder. The
 * code and index must be stored before CanAcceptDrag, LookUpDrop or GetDropTarget run, since these
 * read them from the drag object.
 */
#include "browsers/folder_grid.h"

#include "browsers/browser_drop.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/item_place_p.h"
#include "bookdesign/bd_item.h"
#include "bookdesign/book_design_id.h"
#include "items/item.h"
#include "items/folder.h"
#include "items/inbox_folder.h"
#include "items/item_locker.h"
#include "items/item_services.h"
#include "items/mail_box_folder.h"
#include "items/transferable.h"
#include "platform/ui/application.h"
#include "platform/ui/device_context.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/system_metrics.h"
#include "query/query_manager.h"
#include "store/object_store_settings.h"
#include "viewers/viewer_window.h"
#include "platform/ui/win_constants.h"

zFolderGrid::zFolderGrid(cView* theEnclosure, cBureaucrat* theSupervisor, zGridRowViewer* theViewer,
                         const cPaneGeometry& theGeometry)
    : zBrowserGrid(theEnclosure, theSupervisor, theViewer, theGeometry), myDrop(std::make_unique<zBrowserDrop>(*this))
{
}

zFolderGrid::~zFolderGrid()
{
    // The pane must let go of the drag object here: myDrop is destroyed after this body but before
    // the base classes, which would otherwise be left with a dangling pointer while they shut
    // down.
    SetDragSource(nullptr);
}

// The result indexes kPreparations and kActions, so a new kind needs a row and a column in both
// tables and wider bounds in GetPreparation and GetAction. The class is tested before the place,
// so an inbox folder lying below the archive folder still counts as kInboxFolder. A folder that
// yields no item counts as plain.
uint16_t zFolderGrid::GetFolderKind() const
{
    zItemLocker locker(GetFolderzOID());
    auto* folder = locker.GetPtrAs<zItem>();
    if (!folder)
        return kPlainFolder;
    if (folder->GetClassID() == kInboxFolderClass)
        return kInboxFolder;
    const zOID& id = folder->GetzOID();
    if (id == kArchiveFolderzOID || folder->IsDescendantOf(kArchiveFolderzOID, false))
        return kArchivesFolder;
    if (id.GetKind() == zOID::kLocalKind && (id == kCustomFolderzOID || folder->IsDescendantOf(kCustomFolderzOID, false)))
        return kCustomFolder;
    return kPlainFolder;
}

void zFolderGrid::FillDragList(std::vector<std::unique_ptr<zDragObject>>& theList) const
{
    theList.clear();
    if (!GetNavigator())
        return;
    // The second id is the row's own parent, not the grid's folder, so a row dragged from inside
    // an expanded folder is later taken out of that folder.
    for (const zBrowserRow* row : GetNavigator()->GetSelection())
        theList.push_back(std::make_unique<zDragObject>(row->GetzOID(), row->GetParentzOID()));
}

// Any of the three pointers may be null. First and last rest on the selection being kept in row
// order, which ExtendSelection maintains. The span may have gaps: with rows 2, 5 and 6 selected
// the answers are 2, 6 and 3.
void zFolderGrid::GetSelectionSpan(int32_t* theFirst, int32_t* theLast, int32_t* theCount) const
{
    int32_t first = -1;
    int32_t last = -1;
    int32_t count = 0;
    if (zBrowserNavigator* navigator = GetNavigator(); navigator && !navigator->GetSelection().empty()) {
        first = navigator->GetRowIndex(navigator->GetSelection().front());
        last = navigator->GetRowIndex(navigator->GetSelection().back());
        count = static_cast<int32_t>(navigator->GetSelection().size());
    }
    if (theFirst)
        *theFirst = first;
    if (theLast)
        *theLast = last;
    if (theCount)
        *theCount = count;
}

void zFolderGrid::ToggleExpansionOfSelection()
{
    if (!GetNavigator())
        return;
    // The loop runs over a copy because expanding or collapsing may change the selection. The
    // index is asked before the row itself is read, so a row that an earlier round took out of the
    // grid is passed over.
    for (zBrowserRow* row : std::vector<zBrowserRow*>(GetNavigator()->GetSelection())) {
        if (GetNavigator()->GetRowIndex(row) < 0)
            continue;
        if (row->GetExpansionState() == zBrowserRow::kExpanded)
            CollapseRow(row);
        else if (row->GetExpansionState() == zBrowserRow::kCollapsed)
            ExpandRow(row);
    }
}

// Three cases, by where the pressed row lies against the first and last selected rows: above them
// or below them the range is filled up to it, between them the selection is cut off behind it. The
// new rows are inserted at their proper places, because other methods take the front and back of
// the selection as its first and last row.
void zFolderGrid::ExtendSelection(zBrowserRow* theRow, bool theNotify)
{
    zBrowserNavigator* navigator = GetNavigator();
    if (!navigator || !theRow)
        return;
    const auto& selection = navigator->GetSelection();
    if (selection.empty()) {
        SelectOnly(theRow, theNotify);
        return;
    }
    // The indices are taken once, before any change: selection is a reference to the navigator's
    // live list, so its front and back move as rows are added or removed.
    const int32_t t = navigator->GetRowIndex(theRow);
    const int32_t f = navigator->GetRowIndex(selection.front());
    const int32_t l = navigator->GetRowIndex(selection.back());
    if (t < 0 || f < 0 || l < 0)
        return;
    // Kept as a pointer because front() changes with the first row inserted before it. With rows 5
    // and 8 selected and row 3 pressed, 3 and then 4 go before row 5, then 6 goes after 5 and 7
    // after 6, giving 3 to 8 in order.
    zBrowserRow* firstSelected = selection.front();
    if (t < f) {
        for (int32_t i = t; i < l; ++i) {
            zBrowserRow* row = navigator->GetRowAt(i);
            if (row->IsSelected())
                continue;
            if (i < f)
                navigator->SelectRowBefore(firstSelected, row);
            else
                navigator->SelectRowAfter(navigator->GetRowAt(i - 1), row);
            InvalidateRow(i);
        }
    } else if (t > l) {
        // Starts at the first selected row so that gaps are filled too. With 2 and 4 selected and
        // 6 pressed, 3 is put after 2, row 4 is passed over, and 5 and 6 are appended. Row i - 1
        // is selected by the time it serves as the anchor.
        for (int32_t i = f + 1; i <= t; ++i) {
            zBrowserRow* row = navigator->GetRowAt(i);
            if (row->IsSelected())
                continue;
            if (i < l)
                navigator->SelectRowAfter(navigator->GetRowAt(i - 1), row);
            else
                navigator->SelectRow(row);
            InvalidateRow(i);
        }
    } else {
        // Nothing is added in this case: with rows 2 to 7 selected, a press on row 4 drops 5, 6
        // and 7 and leaves 2 to 4.
        for (int32_t i = t + 1; i <= l; ++i)
            if (zBrowserRow* row = navigator->GetRowAt(i); row->IsSelected()) {
                navigator->DeselectRow(row);
                InvalidateRow(i);
            }
    }
    if (theNotify)
        SendSelf(kCmdSelectionChanged);
}

// A press in a window makes it the active one before the press acts, as the window system does,
// so that the commands the press raises go to this window.
void zFolderGrid::ActivateOwnWindow()
{
    // Only the nearest enclosing viewer window counts; the walk ends there whether or not it had
    // to be activated.
    for (cView* view = GetParent(); view; view = view->GetParent())
        if (auto* window = dynamic_cast<zViewerWindow*>(view)) {
            cMDIFrame* frame = cApplication::GetCurrent() ? cApplication::GetCurrent()->GetMDIFrame() : nullptr;
            if (frame && frame->GetActiveChild() != window)
                window->Activate();
            return;
        }
}

int zFolderGrid::OnMouseDown(const cPoint& thePoint, uint16_t theFlags)
{
    ActivateOwnWindow();
    // HandleRowPress answers through this value: 1 arms a drag at the pressed point, 0 takes the
    // drag source away, and the initial 2, if left alone, keeps the source as it was. This is
    // settled before the pane handles the press, so the pane already sees the right source.
    uint16_t drag = 2;
    HandleRowPress(thePoint, theFlags, &drag);
    if (drag == 1) {
        SetDragSource(myDrop.get());
        myDrop->Arm(thePoint);
    } else if (drag == 0) {
        SetDragSource(nullptr);
    }
    return cGridPane::OnMouseDown(thePoint, theFlags);
}

int zFolderGrid::OnDoubleClick(const cPoint& thePoint, uint16_t theFlags)
{
    ActivateOwnWindow();
    // The open command acts on the selection, so without one the double click is left to the base
    // grid.
    if (GetNavigator() && !GetNavigator()->GetSelection().empty()) {
        SendSelf(kCmdOpen);
        return 1;
    }
    return zBrowserGrid::OnDoubleClick(thePoint, theFlags);
}

int zFolderGrid::HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags)
{
    if (theChar == ' ') {
        ToggleExpansionOfSelection();
        return 1;
    }
    return zBrowserGrid::HandleChar(theChar, theRepeat, theFlags);
}

// -- dropping on the grid

namespace {

// The tables by [source kind][target kind], one character per modifier state: P nothing, M move;
// R refuse, D add, m add (move cursor), a add (add cursor), S assign a design, V preview with it.
constexpr const char* kPreparations[4][4] = {
    {"PMPPPPPP", "PPPPPPPP", "PPPPPPPP", "PPPPPPPP"},
    {"PMPPPPPP", "PMMMMMMM", "PMMMMMMM", "MMPPPPPP"},
    {"PPPPPPPP", "PPPPPPPP", "MPPPPPPP", "PPPPPPPP"},
    {"PMPPPPPP", "MPPPPPPP", "PPPPPPPP", "PPPPPPPP"},
};
// Each string has eight characters, one for each result of GetModifierState. Plain to plain reads
// D for no key, V for Control (2) and S for Shift+Control (4). V stands only in the columns 2, 3
// and 6, which PreviewWithDesign maps to its opening modes; a V elsewhere would open with mode 0.
constexpr const char* kActions[4][4] = {
    {"DDVVSRVR", "DDVVDDVD", "aaVVaaVa", "DDVVDDVD"},
    {"DDVVRRVR", "DDVVSRVR", "aaVVaaVa", "DDVVSRVR"},
    {"RRRRRRRR", "RRRRRRRR", "DRRRRRRR", "RRRRRRRR"},
    {"DDRRRRRR", "DDVVRRVR", "DDDDDDDD", "mmVVmmVm"},
};
// The local folders nothing is dropped into, and the service's member directory.
const zOID kClosedFolders[] = {kMailTopFolderzOID, kMailDraftsFolderzOID, kMailOutgoingFolderzOID,
                               kMailSentFolderzOID, kDownloadsFolderzOID, kPersonalAddressBookzOID,
                               kMemberDirectorySerfzOID};
constexpr uint16_t kListFolderClass = 75, kDiscussionFolderClass = 69;
// Height of the strips along a row's top and bottom that mean "between rows". A row must be more
// than 6 units high to keep a middle part that accepts a drop onto it.
constexpr uint16_t kBand = 3;

// Answers 0 when the id yields no item, which matches none of the class numbers it is compared
// with.
uint16_t ClassOf(const zOID& theID)
{
    zItemLocker locker(theID);
    auto* item = locker.GetPtrAs<zItem>();
    return item ? item->GetClassID() : 0;
}

}   // namespace

uint16_t zFolderGrid::GetModifierState()
{
    // GetKeyState is negative while a key is down. The combinations are tested from three keys to
    // two, so the last line is reached with at most one key held; tested the other way round,
    // Shift+Alt would come out as 3 instead of 5.
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    if (shift && control && alt)
        return 7;
    if (control && alt)
        return 6;
    if (shift && alt)
        return 5;
    if (shift && control)
        return 4;
    return alt ? 3 : control ? 2 : shift ? 1 : 0;
}

zFolderGrid::Preparation zFolderGrid::GetPreparation(uint16_t theSource, uint16_t theTarget, uint16_t theModifiers)
{
    // The bounds keep the lookup inside the 4 by 4 by 8 table. GetAction has the same limits, so a
    // kind out of range is refused there as well.
    if (theSource > 3 || theTarget > 3 || theModifiers > 7)
        return kPrepareNothing;
    return kPreparations[theSource][theTarget][theModifiers] == 'M' ? kPrepareMove : kPrepareNothing;
}

zFolderGrid::Action zFolderGrid::GetAction(uint16_t theSource, uint16_t theTarget, uint16_t theModifiers)
{
    if (theSource > 3 || theTarget > 3 || theModifiers > 7)
        return kRefuse;
    switch (kActions[theSource][theTarget][theModifiers]) {
    case 'D':
        return kAddToFolder;
    case 'm':
        return kAddToFolderMoveCursor;
    case 'a':
        return kAddToFolderAddCursor;
    case 'S':
        return kAssignDesign;
    case 'V':
        return kPreviewWithDesign;
    default:
        return kRefuse;
    }
}

// A Shift drag from plain to plain gives kPrepareMove with kAddToFolder, so 261; without keys it
// gives kPrepareNothing, so 260. Inbox to inbox prepares nothing but still answers 261 through
// kAddToFolderMoveCursor, since AddItemsToFolder moves such items anyway. For assigning and
// previewing the preparation has no influence.
uint16_t zFolderGrid::GetFeedbackCode(Preparation thePreparation, Action theAction)
{
    if (thePreparation == kPrepareMove && theAction == kAddToFolder)
        return 261;
    if (thePreparation == kPrepareNothing && theAction == kAddToFolderMoveCursor)
        return 261;
    if (thePreparation == kPrepareNothing && (theAction == kAddToFolder || theAction == kAddToFolderAddCursor))
        return 260;
    if (theAction == kPreviewWithDesign)
        return 263;
    if (theAction == kAssignDesign)
        return 262;
    return 0;
}

uint16_t zFolderGrid::DropHitTest(const cPoint& thePoint, int32_t* theIndex) const
{
    const int32_t rows = GetNavigator() ? int32_t(GetNavigator()->GetRows().size()) : 0;
    int32_t column = 0, row = -1;
    // A point outside the rows, or the point (-1, -1), means the place behind the last row. In an
    // empty grid this makes the index -1, which callers must allow for.
    if ((thePoint.GetX() == -1 && thePoint.GetY() == -1) || !HitTest(thePoint, &column, &row) || row >= rows) {
        *theIndex = rows - 1;
        return zBrowserDrop::kLowerEdge;
    }
    *theIndex = row;
    // For a row from 40 to 60, y 40 to 42 is the upper edge, 43 to 56 the row itself and 57 to 59
    // the lower edge.
    const cRect rect = GetCellRect(0, row);
    const int32_t y = thePoint.GetY(), top = rect.GetTop(), bottom = rect.GetBottom();
    if (y >= (row == 0 ? top : top - kBand) && y < top + kBand)
        return zBrowserDrop::kUpperEdge;
    if (y >= top + kBand && y < bottom - kBand)
        return zBrowserDrop::kOnRow;
    if (y >= bottom - kBand && y < (row == rows - 1 ? bottom : bottom + kBand))
        return zBrowserDrop::kLowerEdge;
    return zBrowserDrop::kNowhere;
}

int32_t zFolderGrid::GetMarkLine(const cPoint& thePoint) const
{
    // Needs its own test, since DropHitTest would take (-1, -1) for the place behind the last row
    // and a line would be drawn there.
    if (thePoint.GetX() == -1 && thePoint.GetY() == -1)
        return -1;
    int32_t index = -1;
    const uint16_t code = DropHitTest(thePoint, &index);
    if (code == zBrowserDrop::kUpperEdge)
        return index;
    if (code == zBrowserDrop::kLowerEdge)
        return index + 1;
    return -1;
}

void zFolderGrid::DrawDropMark(int32_t theLine)
{
    if (theLine < 0 || !HasWindow())
        return;
    cDeviceContext dc(*this);
    // Drawing with XOR a second time over the same line restores what was below it, so the same
    // call both shows and erases the mark. Calls must therefore come in pairs for one line.
    const int old = dc.SetROP2(R2_XORPEN);
    const cRect rect = GetCellRect(0, theLine);
    dc.MoveTo(rect.GetLeft(), rect.GetTop());
    dc.LineTo(rect.GetRight(), rect.GetTop());
    dc.SetROP2(old);
}

void zFolderGrid::MoveDropMark(const cPoint& thePoint)
{
    // The old line is not stored but worked out again from the last point and the present rows.
    // The mark therefore has to be taken away before the rows change, as Drop does.
    const int32_t old = GetMarkLine(myLastDragPoint), now = GetMarkLine(thePoint);
    if (old != now) {
        DrawDropMark(old);
        DrawDropMark(now);
    }
    myLastDragPoint = thePoint;
}

bool zFolderGrid::CanAcceptDrag(const cPoint&, zBrowserDrop& theDrag)
{
    if (theDrag.GetObjects().empty() || theDrag.myDropCode == zBrowserDrop::kNowhere)
        return false;
    // Within its own grid a selected row is itself being dragged, so it cannot also be the folder
    // that receives the drag.
    if (theDrag.GetOwnerGrid() == this && theDrag.myDropCode == zBrowserDrop::kOnRow && GetNavigator()) {
        const zBrowserRow* row = GetNavigator()->GetRowAt(theDrag.myDropIndex);
        if (row && row->IsSelected())
            return false;
    }
    return true;
}

// The upper edge of row 5 is turned into the lower edge of row 4, so both halves of a gap give one
// answer. If row 5 lies deeper than row 4, the items become the first children of row 4; otherwise
// they go into row 4's parent, behind row 4. Before the first row, or where no row is found, the
// target is the grid's own folder with no neighbour.
void zFolderGrid::GetDropTarget(const zBrowserDrop& theDrag, zOID* theTarget, zOID* theNeighbour,
                                int32_t* theIndex) const
{
    *theTarget = *theNeighbour = zOID();
    zBrowserNavigator* navigator = GetNavigator();
    int32_t index = int16_t(theDrag.myDropIndex);
    const uint16_t code = theDrag.myDropCode;
    if (code == zBrowserDrop::kUpperEdge)
        --index;
    const int32_t count = navigator ? int32_t(navigator->GetRows().size()) : 0;
    zBrowserRow* row = navigator && index >= 0 ? navigator->GetRowAt(index) : nullptr;
    zBrowserRow* next = navigator && index + 1 >= 0 ? navigator->GetRowAt(index + 1) : nullptr;
    // An index past the end falls back to the last row, so the items go behind it rather than to
    // the front of the folder.
    if (!row && index >= count && count > 0) {
        index = count - 1;
        row = navigator->GetRowAt(index);
    }
    if (code == zBrowserDrop::kOnRow && row) {
        *theTarget = row->GetzOID();
        index = -1;
    } else if (index == -1 || !row) {
        *theTarget = GetFolderzOID();
    } else if (next && row->GetLevel() < next->GetLevel()) {
        *theTarget = row->GetzOID();
    } else {
        *theTarget = row->GetParentzOID();
        *theNeighbour = row->GetzOID();
    }
    *theIndex = index;
}

// Answers for the drag as a whole: one item that would nest too deep or form a cycle refuses all
// of them. The answer is only a forecast, as AddItemsToFolder can still fail for single items.
bool zFolderGrid::MayAddToFolder(const zBrowserDrop& theDrag) const
{
    zOID target, neighbour;
    int32_t index = 0;
    GetDropTarget(theDrag, &target, &neighbour, &index);
    zItemLocker locker(target);
    auto* folder = locker.GetPtrAs<zFolder>();
    if (!folder || !folder->IsModifiable())
        return false;
    const bool inArchives = IsOrLiesWithin(target, kArchiveFolderzOID);
    if (theDrag.myHasItemWithoutContent && inArchives)
        return false;
    const bool editorial = zItemServices::Get().IsEditorialMode();
    const uint16_t source = theDrag.GetSourceKind();
    if (!editorial && theDrag.myHasLocalItem) {
        if (!IsLocalzOID(target))
            return false;
        if (source == kCustomFolder && IsOrLiesWithin(target, kInboxFolderzOID))
            return false;
        if (source == kInboxFolder && IsOrLiesWithin(target, kCustomFolderzOID))
            return false;
    }
    // Works in both directions: a discussion folder takes only drags marked as fit for it, and a
    // drag holding a note message goes into no other class of folder.
    if (folder->GetClassID() == kDiscussionFolderClass ? !theDrag.myMayGoIntoDiscussion : theDrag.myHasNoteMessage != 0)
        return false;
    for (const zOID& closed : kClosedFolders)
        if (target == closed)
            return false;
    if (!theDrag.myHasSystemFolder && (neighbour == kMailTopFolderzOID || neighbour == kDownloadsFolderzOID))
        return false;
    // An index of -1 here means a drop onto the inbox folder's row or in front of its first row;
    // both are refused, while a place behind a row is accepted.
    if (target == kInboxFolderzOID && index == -1)
        return false;
    // With a maximum of 5, a target at depth 4 passes and one at depth 5 is refused. Zero or less
    // closes the archives altogether, and a maximum above 65536 switches this depth test off.
    if (inArchives) {
        const int32_t maximum = zObjectStoreSettings::Get().myMaxItemDepth;
        if (maximum <= 0)
            return false;
        if (maximum <= 65536 && int32_t(folder->GetLocalDepth()) >= maximum)
            return false;
    }
    for (const auto& object : theDrag.GetObjects()) {
        // An item already in the target is only being reordered, so its depth does not change and
        // it cannot form a new cycle.
        if (object->GetSecondzOID() == target)
            continue;
        const uint16_t answer = folder->CanAddChild(object->GetFirstzOID());
        if (answer == zFolder::kTooDeep || answer == zFolder::kWouldCycle)
            return false;
    }
    return true;
}

bool zFolderGrid::LookUpDrop(zBrowserDrop& theDrag, Preparation& thePreparation, Action& theAction) const
{
    const uint16_t modifiers = GetModifierState();
    // The target kind is that of the folder this grid shows, even when the drop is onto a row; the
    // row's own folder is examined later, in the check for the chosen action.
    const uint16_t source = theDrag.GetSourceKind(), target = GetFolderKind();
    thePreparation = GetPreparation(source, target, modifiers);
    theAction = GetAction(source, target, modifiers);
    switch (theAction) {
    case kAddToFolder:
    case kAddToFolderMoveCursor:
    case kAddToFolderAddCursor:
        return MayAddToFolder(theDrag);
    case kAssignDesign:
        return MayAssignDesign(theDrag);
    case kPreviewWithDesign:
        return MayPreviewWithDesign(theDrag);
    default:
        return false;
    }
}

namespace {

// The one item of a drag that holds exactly one; null otherwise.
const zDragObject* SingleDragged(const zBrowserDrop& theDrag)
{
    return theDrag.GetObjects().size() == 1 ? theDrag.GetObjects().front().get() : nullptr;
}

}   // namespace

bool zFolderGrid::MayAssignDesign(const zBrowserDrop& theDrag) const
{
    const zDragObject* dragged = SingleDragged(theDrag);
    if (!dragged || !zItemServices::Get().IsEditorialMode() || !IsConnected())
        return false;
    zOID target, neighbour;
    int32_t index = 0;
    GetDropTarget(theDrag, &target, &neighbour, &index);
    zItemLocker targetLocker(target);
    zItemLocker draggedLocker(dragged->GetFirstzOID());
    auto* item = draggedLocker.GetPtrAs<zItem>();
    return targetLocker.GetPtrAs<zFolder>() && (dynamic_cast<zBDItem*>(item) || dynamic_cast<zQueryManager*>(item));
}

// The target is not looked at here; PreviewWithDesign finds it and answers 0 when there is no
// item.
bool zFolderGrid::MayPreviewWithDesign(const zBrowserDrop& theDrag) const
{
    const zDragObject* dragged = SingleDragged(theDrag);
    if (!dragged || !zItemServices::Get().IsEditorialMode())
        return false;
    zItemLocker draggedLocker(dragged->GetFirstzOID());
    return draggedLocker.GetPtrAs<zBDItem>() != nullptr;
}

int zFolderGrid::AssignDesign(const zBrowserDrop& theDrag)
{
    zOID target, neighbour;
    int32_t index = 0;
    GetDropTarget(theDrag, &target, &neighbour, &index);
    zItemLocker targetLocker(target);
    // SingleDragged is used without a null test, so this may be called only after MayAssignDesign
    // has agreed, which guarantees exactly one dragged item.
    zItemLocker draggedLocker(SingleDragged(theDrag)->GetFirstzOID());
    auto* folder = targetLocker.GetPtrAs<zFolder>();
    auto* item = draggedLocker.GetPtrAs<zItem>();
    if (!folder || !item)
        return 0;
    const bool marked = folder->SetBusy();
    // MayAssignDesign lets through book designs and query managers only, so whatever is not a book
    // design is set as the query manager.
    if (dynamic_cast<zBDItem*>(item))
        folder->SetDesignID(zBookDesignID(item->GetzOID()).GetNumber());
    else
        folder->SetQueryManager(item->GetzOID());
    folder->Commit(kSystemTaskManagerzOID);
    // The busy mark is taken off only if SetBusy reported success here, so a mark that was already
    // set stays with its holder.
    if (marked)
        folder->ClearBusy();
    RepaintItem(target);
    return 1;
}

int zFolderGrid::PreviewWithDesign(const zBrowserDrop& theDrag)
{
    zOID target, neighbour;
    int32_t index = 0;
    GetDropTarget(theDrag, &target, &neighbour, &index);
    zItemLocker targetLocker(target);
    auto* item = targetLocker.GetPtrAs<zItem>();
    if (!item)
        return 0;
    constexpr uint16_t kControl = 2, kAlt = 3, kControlAlt = 6;
    // The keys are read again after LookUpDrop has read them; if they were released in between,
    // the item opens with mode 0.
    const uint16_t modifiers = GetModifierState();
    const uint16_t mode = modifiers == kControl ? 1 : modifiers == kAlt ? 2 : modifiers == kControlAlt ? 4 : 0;
    item->Open(-1, -1, zBookDesignID(SingleDragged(theDrag)->GetFirstzOID()).GetNumber(), mode);
    return 1;
}

int zFolderGrid::DragOver(const cPoint& thePoint, cDragDrop& theDrag)
{
    auto* drag = dynamic_cast<zBrowserDrop*>(&theDrag);
    if (!drag)
        return 0;
    int32_t index = -1;
    drag->myDropCode = DropHitTest(thePoint, &index);
    // The -1 of an empty grid is stored as 0, because the field is unsigned. GetDropTarget then
    // has no row to work with and takes the grid's own folder.
    drag->myDropIndex = uint16_t(std::max<int32_t>(index, 0));
    Preparation preparation = kPrepareNothing;
    Action action = kRefuse;
    if (!CanAcceptDrag(thePoint, *drag) || !LookUpDrop(*drag, preparation, action)) {
        // The insertion line follows the mouse over refused places too; a refusal shows in the
        // answer 0, and the feedback code is not touched.
        MoveDropMark(thePoint);
        return 0;
    }
    drag->SetFeedbackCode(GetFeedbackCode(preparation, action));
    MoveDropMark(thePoint);
    return 1;
}

void zFolderGrid::DragLeave(cDragDrop&)
{
    MoveDropMark(cPoint(-1, -1));
    myLastDragPoint = cPoint(-1, -1);
}

int zFolderGrid::Drop(const cPoint& thePoint, cDragDrop& theDrag)
{
    auto* drag = dynamic_cast<zBrowserDrop*>(&theDrag);
    // Comes first, even for a foreign drag, so that no line stays behind and it is erased while
    // the rows still lie where it was drawn.
    MoveDropMark(cPoint(-1, -1));
    if (!drag)
        return 0;
    int32_t index = -1;
    drag->myDropCode = DropHitTest(thePoint, &index);
    drag->myDropIndex = uint16_t(std::max<int32_t>(index, 0));
    drag->myIsSameGrid = drag->GetOwnerGrid() == this ? 1 : 0;
    // The drop asks the drag-over's questions again: the keys or the store may have changed.
    Preparation preparation = kPrepareNothing;
    Action action = kRefuse;
    if (!CanAcceptDrag(thePoint, *drag) || !LookUpDrop(*drag, preparation, action))
        return 0;
    // A design drop files nothing: the dragged item stays where it is, whatever the table's
    // preparation, since an item moved out of its only folder is lost to the store.
    if (action == kAssignDesign)
        return AssignDesign(*drag);
    if (action == kPreviewWithDesign)
        return PreviewWithDesign(*drag);
    zOID target, neighbour;
    GetDropTarget(*drag, &target, &neighbour, &index);
    std::vector<std::pair<zOID, zOID>> items;
    for (const auto& object : drag->GetObjects())
        items.emplace_back(object->GetFirstzOID(), object->GetSecondzOID());
    // Adding only some of the items still counts as a successful drop; 0 is answered when none
    // went in.
    const int32_t added = AddItemsToFolder(items, target, neighbour, preparation == kPrepareMove);
    if (drag->myDropCode == zBrowserDrop::kOnRow)
        RepaintItem(target);
    return added > 0 ? 1 : 0;
}

namespace {

// An inbox folder takes an item from another inbox folder over (it stays in The List) and takes
// one out of a mail box; from anywhere else it adds it. Added before it leaves its source, the
// item is never in no folder, where the store would queue it for deletion.
bool TakeIntoInbox(zInboxFolder& theInbox, const zOID& theItem, const zOID& theSource, const zOID& theNeighbour)
{
    zItemLocker source(theSource);
    if (theSource == theInbox.GetzOID()) {
        // A reorder in place: the item is put back at the end when its new place refuses it.
        if (!theInbox.BaseRemoveChild(theItem))
            return false;
        if (theInbox.BaseAddChild(theItem, theNeighbour))
            return true;
        theInbox.BaseAddChild(theItem, kEndPositionzOID);
        return false;
    }
    // Whether the item leaves its source depends on the kind of source alone, not on the keys:
    // dragged from a plain folder it stays there too, even with Shift held.
    if (source.GetPtrAs<zInboxFolder>())
        return theInbox.MoveChild(source, theNeighbour, theItem);
    // When the add fails, the mail box has not been touched and still holds the item.
    if (!theInbox.AddChild(theItem, theNeighbour, 1))
        return false;
    if (auto* box = source.GetPtrAs<zMailBoxFolder>())
        box->RemoveChild(theItem);
    return true;
}

}   // namespace

int32_t zFolderGrid::AddItemsToFolder(const std::vector<std::pair<zOID, zOID>>& theItems, const zOID& theTarget,
                                      zOID theNeighbour, bool theMove)
{
    zItemLocker locker(theTarget);
    auto* folder = locker.GetPtrAs<zFolder>();
    if (!folder)
        return 0;
    const uint16_t targetClass = folder->GetClassID();
    const bool inArchives = IsOrLiesWithin(theTarget, kArchiveFolderzOID);
    // A neighbour that moves too is no place to put the others after: the nearest row before it
    // that stays is.
    const auto isMoved = [&theItems, &theTarget](const zOID& theID) {
        for (const auto& [item, source] : theItems)
            if (item == theID && source == theTarget)
                return true;
        return false;
    };
    // An inbox folder moves what it takes within itself, also without Shift.
    const bool moves = theMove || targetClass == zInboxFolder::kClassID;
    // Dragging B of A, B, C to the gap below B names B as its own neighbour, and B would be gone
    // by the time it is put back. The walk up to B finds A as the last child that stays, so B goes
    // after A. If none before it stays, the neighbour becomes null and the items go first.
    if (moves && !theNeighbour.IsNull() && isMoved(theNeighbour)) {
        const auto& children = folder->GetChildList().GetIDs();
        zOID before;
        for (const zOID& child : children) {
            if (child == theNeighbour)
                break;
            if (!isMoved(child))
                before = child;
        }
        theNeighbour = before;
    }
    int32_t added = 0;
    for (const auto& [item, source] : theItems) {
        // A folder of this class takes nothing from another of the same class, nor from itself;
        // the item is skipped without being counted.
        if (targetClass == kListFolderClass && ClassOf(source) == kListFolderClass)
            continue;
        if (auto* inbox = dynamic_cast<zInboxFolder*>(folder); inbox && targetClass == zInboxFolder::kClassID) {
            if (TakeIntoInbox(*inbox, item, source, theNeighbour)) {
                ++added;
                theNeighbour = item;
            }
            continue;
        }
        zOID filed = item;
        bool ok = false;
        const bool reorder = theMove && source == theTarget;
        // Within one folder the item has to leave its old place before it can take the new one. If
        // it cannot be removed, it is left where it is.
        if (reorder && !folder->RemoveChild(item))
            continue;
        // The archives receive a duplicate, never the dragged item itself, except when it is only
        // reordered inside its folder. With theMove the original still leaves its source further
        // down, once the duplicate is in place.
        if (inArchives && !reorder) {
            zItemLocker sourceItem(item);
            auto* original = sourceItem.GetPtrAs<zItem>();
            if (!original)
                continue;
            zOID copy;
            original->Duplicate(copy, theTarget, theNeighbour.IsNull() ? zOID() : theNeighbour, true,
                                zFolder::kNoDepthLimit);
            zItemLocker made(copy);
            auto* copied = copy.IsNull() ? nullptr : made.GetPtrAs<zItem>();
            if (!copied)
                continue;
            const bool marked = copied->SetBusy();
            copied->Commit(kSystemTaskManagerzOID);
            if (marked)
                copied->ClearBusy();
            filed = copy;
            // Duplicate was given the target and may have filed the copy already, so it is added
            // only when the folder does not hold it yet.
            ok = folder->HasChild(copy) || folder->AddChild(copy, theNeighbour, 1);
        } else {
            ok = folder->AddChild(item, theNeighbour, 1);
        }
        if (!ok) {
            // A reorder that could not put the item back in its new place puts it at the end.
            if (reorder)
                folder->AddChild(item, kEndPositionzOID, 1);
            continue;
        }
        if (!(inArchives && !reorder))
            folder->QueueAddItemTask(filed, theNeighbour);
        // Runs only after the item has been added, so a failed add leaves it in its source. A
        // reorder is left out, as removing the item here would undo the add.
        if (theMove && !reorder && !source.IsNull()) {
            zItemLocker sourceLocker(source);
            if (auto* sourceFolder = sourceLocker.GetPtrAs<zFolder>(); sourceFolder && sourceFolder->RemoveChild(item))
                sourceFolder->QueueRemoveItemTask(item);
        }
        ++added;
        // The next item goes behind this one, which keeps the dragged order: A and B dropped after
        // X give X, A, B. A skipped item leaves the neighbour as it was.
        theNeighbour = filed;
    }
    return added;
}
