/*
 * Shows a tree of items as grid rows and keeps the screen in step with it. The navigator holds the
 * rows and the selection, the viewer draws and hit-tests a row, and this pane turns changes into
 * scrolled or invalidated areas. A structural change saves the old row count, changes the
 * navigator, takes over the new count and then moves the pixels, in that order. Requests to the
 * service return a waiter whose notices come back through HandleCommand to OnWaiterDone, which
 * updates the rows from the answer.
 */
#include "browsers/browser_grid.h"

#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/column_header.h"
#include "browsers/grid_row_viewer.h"
#include "documents/drag_object.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/simple_oid_list.h"
#include "items/transferable.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/ui/command_status.h"
#include "platform/ui/device_context.h"
#include "platform/ui/show_message.h"
#include "platform/ui/system_metrics.h"
#include "protocol/circuit_manager.h"
#include "protocol/list_response.h"
#include "protocol/replicate_waiter.h"
#include "protocol/small_responses.h"
#include "protocol/status_response.h"
#include "protocol/waiter.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Stands for the right and bottom edge in RepaintFrom, so it must lie beyond any real row
// position.
constexpr int32_t kFarEdge = 1000000;

}   // namespace

zBrowserGrid::zBrowserGrid(cView* theEnclosure, cBureaucrat* theSupervisor, zGridRowViewer* theViewer,
                           const cPaneGeometry& theGeometry)
    : cGridPane(theEnclosure, theSupervisor, theGeometry, kHorizontalUnit,
                theViewer ? std::max(1, theViewer->GetRowHeight()) : 16),
      myViewer(theViewer)
{
    myPendingRows.reserve(16);
    SetColumnWidth(kHorizontalUnit);
    if (myViewer)
        SetRowHeight(std::max(1, myViewer->GetRowHeight()));
    // One row even before a navigator exists: the count includes the blank row that
    // SetRowCountFromNavigator also adds after the real ones.
    SetRowCount(1);
    RecomputeColumns();
    ApplySizes();
}

zBrowserGrid::~zBrowserGrid()
{
    // The member is cleared before the cursor is deleted, so a notice that reaches the grid during
    // the call finds no navigator and returns early.
    if (myNavigator && myCursor != -1) {
        zBrowserNavigator* navigator = myNavigator;
        myNavigator = nullptr;
        navigator->DeleteCursorOfClient(myCursor);
    }
    if (IsConnected())
        if (zCircuitManager* manager = zCircuitManager::Get())
            manager->ForgetBureaucrat(this);
}

// -- set-up

void zBrowserGrid::AttachNavigator(zBrowserNavigator* theNavigator)
{
    myNavigator = theNavigator;
    // The cursor ties this grid to the navigator; its number is needed again to notify the others
    // of a selection change and to delete it in the destructor.
    if (myNavigator)
        myCursor = myNavigator->CreateCursor(0, this, zOID(), nullptr, nullptr);
}

void zBrowserGrid::SetHeaderPane(zColumnHeader* theHeader)
{
    myHeaderHandle = theHeader ? theHeader->GetHandle() : 0;
    InvalidateHeaderStrip();
}

zColumnHeader* zBrowserGrid::GetHeaderPane() const
{
    // The header is kept as a handle and looked up at each use. A handle of 0 or a view of another
    // type is meant to end as null, which callers test for.
    return dynamic_cast<zColumnHeader*>(cView::FromHandle(myHeaderHandle));
}

void zBrowserGrid::InvalidateHeaderStrip()
{
    if (zColumnHeader* header = GetHeaderPane()) {
        header->SyncExtent();
        header->Invalidate(cRect(0, 0, GetRowWidth(), GetRowHeight()), true);
    }
}

void zBrowserGrid::SetFolder(const zOID& theFolder)
{
    // Must be set before the request: RequestFromService compares the item with myFolder to decide
    // whether a waiter the viewer already has can be used.
    myFolder = theFolder;
    zWaiter* waiter = nullptr;
    RequestFromService(theFolder, 1, &waiter);
    if (!myNavigator)
        return;
    // The top row is built for a null folder too, so that old rows do not stay; the waiter is null
    // when nothing was asked of the service.
    myNavigator->BuildTopRow(GetChildListAttribute(), GetChildCountAttribute(), waiter);
    if (theFolder.IsNull())
        return;
    InvalidateAll(true);
    SetRowCountFromNavigator();
    InvalidateHeaderStrip();
}

// -- geometry

uint16_t zBrowserGrid::GetChildListAttribute() const
{
    return myViewer ? myViewer->GetChildListAttribute() : zGridRowViewer::kDefaultChildListAttribute;
}

uint16_t zBrowserGrid::GetChildCountAttribute() const
{
    return myViewer ? myViewer->GetChildCountAttribute() : zGridRowViewer::kDefaultChildCountAttribute;
}

int32_t zBrowserGrid::GetRowWidth() const
{
    return myViewer ? myViewer->GetRowWidth() : 0;
}

cRect zBrowserGrid::GetCellRect(int32_t theColumn, int32_t theRow) const
{
    cRect rect = cGridPane::GetCellRect(theColumn, theRow);
    // The column is ignored: a cell is the whole row, from 0 to the row width, and only top and
    // bottom come from the base class.
    return cRect(0, rect.GetTop(), GetRowWidth(), rect.GetBottom());
}

void zBrowserGrid::RecomputeColumns()
{
    // The division drops a partial column. A width below one unit, or no viewer, gives 0 and
    // leaves the previous column count in place.
    if (const int32_t columns = GetRowWidth() / kHorizontalUnit; columns != 0)
        SetColumnCount(columns);
}

void zBrowserGrid::SetRowCountFromNavigator()
{
    const int32_t rows = myNavigator ? myNavigator->GetRowCount() : 0;
    RecomputeColumns();
    // One blank row follows the real ones, so 12 navigator rows give a count of 13. Code that
    // needs a real row therefore compares with GetRowCount() - 1.
    SetRowCount(rows + 1);
    // The sizes take effect without a redraw of their own: only the real rows are invalidated.
    SetScrollUnits(GetColumnWidth(), GetRowHeight());
    SetDocumentRect(0, cRect(0, 0, GetColumnCount() * GetColumnWidth(), GetRowCount() * GetRowHeight()));
    OnRowCountChanged(rows);
    if (rows > 0)
        Invalidate(cRect(0, 0, GetColumnPosition(GetColumnCount()), GetRowPosition(rows)), true);
}

void zBrowserGrid::SaveRowCount()
{
    // Has to run before the navigator changes: GetVisibleRows uses this count to tell which rows
    // the screen still shows while the pixels are being moved.
    mySavedRowCount = myNavigator ? myNavigator->GetRowCount() : 0;
}

void zBrowserGrid::GetVisibleRows(int32_t* theFirst, int32_t* theLast) const
{
    const cRect visible = GetVisibleRect();
    // With a row height of 20 and a visible area 100 high starting at 40, first is 2 and last is 2
    // + 5 - 1 = 6. If only 3 rows were saved, they fill 60 of the 100 and last becomes 2; with
    // none saved it is -1. The product is taken in 64 bits so that a long list cannot overflow it.
    const int32_t first = std::max(0, visible.GetTop() / GetRowHeight());
    int32_t last = first + visible.GetHeight() / GetRowHeight() - 1;
    if (static_cast<int64_t>(mySavedRowCount) * GetRowHeight() < visible.GetHeight())
        last = mySavedRowCount - 1;
    if (theFirst)
        *theFirst = first;
    if (theLast)
        *theLast = last;
}

// Leaves the view alone when the whole row is already visible; the bottom edge is exclusive, hence
// the - 1 in the test.
void zBrowserGrid::ScrollToRow(int32_t theIndex)
{
    const cRect row = GetCellRect(0, theIndex);
    const cRect visible = GetVisibleRect();
    const auto isInside = [&](int32_t theY) { return theY >= visible.GetTop() && theY < visible.GetBottom(); };
    if (isInside(row.GetTop()) && isInside(row.GetBottom() - 1))
        return;
    // Near the end a scroll to the row would leave empty space below. With a count of 21 and 5
    // rows fitting, row 10 has 11 remaining and is scrolled to, while row 18 has 3 remaining and
    // the view goes to the end instead.
    const int32_t remaining = GetRowCount() - theIndex;
    const int32_t fit = std::max(1, GetClientRect().GetHeight() / GetRowHeight());
    if (remaining >= fit)
        cGridPane::ScrollToRow(theIndex);
    else
        ScrollToEnd();
}

// -- repainting

void zBrowserGrid::InvalidateRow(int32_t theIndex, bool theErase)
{
    // Callers pass the result of GetRowIndex unchecked, and -1 stands for a row that is not on
    // screen.
    if (theIndex < 0)
        return;
    Invalidate(GetCellRect(0, theIndex), theErase);
}

bool zBrowserGrid::RepaintItem(const zOID& theItem)
{
    if (!myNavigator)
        return false;
    // The same item can stand in several rows, so each index found is repainted; false means that
    // no row shows it.
    std::vector<int32_t> indices;
    if (!myNavigator->FindRowsOfzOID(theItem, indices))
        return false;
    for (int32_t index : indices)
        RepaintRowAt(index);
    return true;
}

void zBrowserGrid::RepaintRow(zBrowserRow* theRow)
{
    if (myNavigator)
        RepaintRowAt(myNavigator->GetRowIndex(theRow));
}

void zBrowserGrid::RepaintRowAt(int32_t theIndex)
{
    zBrowserRow* row = myNavigator ? myNavigator->GetRowAt(theIndex) : nullptr;
    if (!row)
        return;
    InvalidateRow(theIndex);
    // Paints the row at once, before the work below may change the rows around it.
    Update();
    // A row still waiting for its load is prepared anew; if that leaves it collapsed, it is
    // expanded so that the children that arrived appear.
    if (row->IsLoadRequested()) {
        row->Prepare();
        if (row->GetExpansionState() == zBrowserRow::kCollapsed)
            ExpandRow(row);
    }
}

void zBrowserGrid::RepaintRowOf(zBrowserRow* theRow)
{
    if (myNavigator)
        RepaintFrom(myNavigator->GetRowIndex(theRow));
}

void zBrowserGrid::RepaintFrom(int32_t theIndex)
{
    // Covers the row and everything below it, unlike RepaintRow, which touches a single row.
    if (theIndex >= 0)
        Invalidate(cRect(0, GetRowPosition(theIndex), kFarEdge, kFarEdge), true);
}

void zBrowserGrid::InvalidateTo(int32_t theFirstRow, bool theErase)
{
    const cRect visible = GetVisibleRect();
    // The right edge is the larger of view and row width, so the strip beside narrow rows is
    // cleaned as well.
    Invalidate(cRect(0, GetRowPosition(theFirstRow), std::max(visible.GetRight(), GetRowWidth()), visible.GetBottom()), theErase);
}

void zBrowserGrid::RepaintSelection()
{
    if (!myNavigator)
        return;
    for (zBrowserRow* row : myNavigator->GetSelection())
        InvalidateRow(myNavigator->GetRowIndex(row));
}

// -- drawing

void zBrowserGrid::DrawCell(cDeviceContext& theDC, int32_t theColumn, int32_t theRow)
{
    (void)theColumn;
    if (!myNavigator || !myViewer || theRow >= GetRowCount())
        return;
    zBrowserRow* row = myNavigator->GetRowAt(theRow);
    if (!row)
        return;
    // Drawing prepares the row first, so rows that are not painted do not cost this work.
    row->Prepare();
    myViewer->DrawRow(theDC, *row, GetCellRect(0, theRow));
}

void zBrowserGrid::DrawBand(cDeviceContext& theDC, int32_t theFirst, int32_t theLast)
{
    // A row is one drawing unit, whatever the columns.
    for (int32_t row = theFirst; row <= theLast; ++row)
        DrawCell(theDC, 0, row);
}

// -- structural changes

void zBrowserGrid::InsertRow(const zOID& theItem, zBrowserRow* theParent, uint16_t theMode, int32_t theNumber)
{
    if (!myNavigator)
        return;
    // Pending paint is finished while the screen still matches the old rows; otherwise the scroll
    // that follows would move areas not yet drawn.
    Update();
    SaveRowCount();
    zBrowserRow* parent = theParent ? theParent : myNavigator->GetTopRow();
    const int32_t at = myNavigator->InsertRow(theItem, parent, theMode, theNumber);
    SetRowCountFromNavigator();
    // An index of -1 means the new row is not on screen, for example below a collapsed parent, so
    // no pixels move.
    if (at != -1)
        RowsInserted(at, 1);
}

void zBrowserGrid::RemoveRow(zBrowserRow* theRow)
{
    if (!myNavigator || !theRow)
        return;
    Update();
    SaveRowCount();
    // The index must be read before the removal, because afterwards theRow is no longer among the
    // rows and must not be used.
    const int32_t at = myNavigator->GetRowIndex(theRow);
    myNavigator->RemoveRow(theRow);
    SetRowCountFromNavigator();
    if (at != -1)
        RowsRemoved(at, 1);
}

// Opens a row's children, asks the service for them unless a load is already marked, and then
// shows the result through ShowRowsBelow. The children known locally appear at once; those that
// arrive later come in through OnWaiterDone.
void zBrowserGrid::ExpandRow(zBrowserRow* theRow)
{
    if (!myNavigator || !theRow)
        return;
    SaveRowCount();
    const int16_t level = myNavigator->GetDeepestShownLevel();
    int32_t added = 0;
    // Walks down from the top row while opening rows, so the children just added are visited in
    // turn and the row count is read anew at each step. With levels 1, 2, 3, 2, 1 the walk ends at
    // the last row, the first one not deeper than the top. Each row with no load marked is
    // requested as a whole tree and marked, so that it is not asked for twice.
    if (IsDiscussionTop(*theRow)) {
        // The top of a discussion opens its whole thread.
        for (int32_t at = myNavigator->GetRowIndex(theRow); at >= 0 && at < myNavigator->GetRowCount(); ++at) {
            zBrowserRow* row = myNavigator->GetRowAt(at);
            if (row != theRow && row->GetLevel() <= theRow->GetLevel())
                break;
            if (row->GetExpansionState() != zBrowserRow::kCollapsed)
                continue;
            added += myNavigator->ExpandRow(row);
            if (!row->IsLoadRequested()) {
                RequestzOID(row->GetRealzOID(), kWholeTree);
                row->SetLoadRequested(true);
            }
        }
    } else {
        added = myNavigator->ExpandRow(theRow);
        if (!theRow->IsLoadRequested())
            RequestzOID(theRow->GetRealzOID(), 1);
    }
    // The deepest level shown affects the column layout, so a change of it reaches the header and
    // rows that were not opened themselves.
    const bool levelChanged = myNavigator->GetDeepestShownLevel() != level;
    if (levelChanged) {
        RecomputeColumns();
        InvalidateHeaderStrip();
    }
    theRow->MarkItem(true);
    // Undoes the mark that OnNavigatorUpdated puts on a row.
    theRow->SetRemoved(false);
    ShowRowsBelow(theRow, levelChanged, added);
}

// theCount is signed: positive for rows added below theRow, negative for rows taken away. Zero
// goes to RowsRemoved, which ignores it. The caller must have called SaveRowCount before changing
// the navigator.
void zBrowserGrid::ShowRowsBelow(zBrowserRow* theRow, bool theLevelChanged, int32_t theCount)
{
    SetRowCountFromNavigator();
    const int32_t index = myNavigator->GetRowIndex(theRow);
    if (theLevelChanged) {
        // The indentation of every row may change with the deepest level: all is drawn anew.
        if (zColumnHeader* header = GetHeaderPane())
            header->InvalidateAll(true);
        InvalidateAll(true);
        return;
    }
    InvalidateRow(index);
    if (theCount > 0)
        RowsInserted(index + 1, theCount);
    else
        RowsRemoved(index + 1, -theCount);
}

void zBrowserGrid::CollapseRow(zBrowserRow* theRow)
{
    if (!myNavigator || !theRow)
        return;
    SaveRowCount();
    const int16_t level = myNavigator->GetDeepestShownLevel();
    const int32_t removed = myNavigator->CollapseRow(theRow);
    const bool levelChanged = myNavigator->GetDeepestShownLevel() != level;
    if (levelChanged) {
        RecomputeColumns();
        InvalidateHeaderStrip();
    }
    // The count is passed negated: 4 rows hidden below row 7 become RowsRemoved(8, 4).
    ShowRowsBelow(theRow, levelChanged, -removed);
}

void zBrowserGrid::CollapseAllRows()
{
    if (!myNavigator)
        return;
    // The count is read at each step because every collapse shortens the list. The navigator is
    // called directly, without CollapseRow's scrolling, and one repaint at the end covers all the
    // changes.
    for (int32_t at = 0; at < myNavigator->GetRowCount(); ++at)
        if (zBrowserRow* row = myNavigator->GetRowAt(at); row->GetExpansionState() == zBrowserRow::kExpanded)
            myNavigator->CollapseRow(row);
    RecomputeColumns();
    InvalidateHeaderStrip();
    SetRowCountFromNavigator();
    if (zColumnHeader* header = GetHeaderPane())
        header->Repaint(1);
    Repaint(1);
}

void zBrowserGrid::ExpandAllRows()
{
    if (!myNavigator)
        return;
    // A single whole-tree request for the folder covers the rows below; the mark on the top row
    // records that it is under way.
    if (RequestzOID(myFolder, kWholeTree))
        if (zBrowserTopRow* top = myNavigator->GetTopRow())
            top->SetLoadRequested(true);
    // Newly opened children follow their parent in the list, so the forward walk reaches them too
    // and opens level after level.
    for (int32_t at = 0; at < myNavigator->GetRowCount(); ++at)
        if (zBrowserRow* row = myNavigator->GetRowAt(at); row->GetExpansionState() == zBrowserRow::kCollapsed)
            ExpandRow(row);
}

bool zBrowserGrid::IsFolderLoaded() const
{
    const zBrowserTopRow* top = myNavigator ? myNavigator->GetTopRow() : nullptr;
    // This is the top row's load mark, which ExpandAllRows sets and OnRequestEnded clears on a
    // folder's row; it does not tell whether rows have arrived.
    return top && top->IsLoadRequested();
}

void zBrowserGrid::InsertChildRows(const std::vector<zOID>& theItems, zBrowserRow* theParent)
{
    if (!myNavigator || !theParent)
        return;
    SaveRowCount();
    // Numbers 0, 1, 2 and so on put the children in front of existing ones, in the order of the
    // list. The count is saved and set once for the whole batch rather than for each row.
    int32_t number = 0;
    for (const zOID& item : theItems)
        myNavigator->InsertRow(item, theParent, zBrowserNavigator::kAsChildNumber, number++);
    SetRowCountFromNavigator();
    // Below a hidden or unexpanded parent the rows exist in the navigator but change nothing on
    // screen.
    if (theParent->IsShown() && theParent->GetExpansionState() == zBrowserRow::kExpanded)
        RowsInserted(myNavigator->GetRowIndex(theParent) + 1, static_cast<int32_t>(theItems.size()));
}

void zBrowserGrid::ReloadRowChildren(zBrowserRow* theRow)
{
    if (!myNavigator || !theRow)
        return;
    SaveRowCount();
    const bool isTop = theRow == myNavigator->GetTopRow();
    // The top row itself is not displayed, so -1 is used for it and its first child lies at row 0.
    const int32_t index = isTop ? -1 : myNavigator->GetRowIndex(theRow);
    // The pixels go before the reload, while the old child count can still be read. The grid's row
    // count is not set here; in OnWaiterDone, InsertChildRows follows through AddListedRows and
    // does that.
    if (theRow->GetExpansionState() == zBrowserRow::kExpanded && (isTop || index >= 0))
        RowsRemoved(index + 1, theRow->GetChildCount());
    myNavigator->ReloadChildren(theRow);
}

namespace {

// theRow's children in step with its list, then the same below each of them; answers whether a
// selected row went.
bool ResyncChildren(zBrowserGrid& theGrid, zBrowserRow& theRow)
{
    if (!theRow.HasChildList())
        return false;
    const std::vector<zOID> listed = theRow.ListChildIDs();
    bool selectedWent = false;
    // Runs backwards because each removal shifts the children after it. The selected state is read
    // before RemoveRow, which ends the use of the child.
    for (int32_t at = theRow.GetChildCount() - 1; at >= 0; --at) {
        zBrowserRow* child = theRow.GetChildAt(at);
        if (child && std::find(listed.begin(), listed.end(), child->GetzOID()) == listed.end()) {
            selectedWent = selectedWent || child->IsSelected();
            theGrid.RemoveRow(child);
        }
    }
    // Each missing id goes to its place in the list, or to the end if fewer children exist: with A
    // and C present and A, B, C listed, B enters at 1. Children already there are not reordered.
    for (size_t k = 0; k < listed.size(); ++k)
        if (!theRow.FindChild(listed[k]))
            theGrid.InsertRow(listed[k], &theRow, zBrowserNavigator::kAsChildNumber,
                              std::min<int32_t>(int32_t(k), theRow.GetChildCount()));
    // The recursive call stands left of the ||, so it runs for each child even after a selected
    // row is known to have gone.
    for (int32_t at = 0; at < theRow.GetChildCount(); ++at)
        if (zBrowserRow* child = theRow.GetChildAt(at))
            selectedWent = ResyncChildren(theGrid, *child) || selectedWent;
    return selectedWent;
}

}   // namespace

// Brings the whole tree in line with the stored lists and answers whether a selected row was
// removed, so that the caller can react to the lost selection.
bool zBrowserGrid::ResyncRows()
{
    zBrowserRow* top = myNavigator ? myNavigator->GetTopRow() : nullptr;
    if (!top)
        return false;
    const bool selectedWent = ResyncChildren(*this, *top);
    SetRowCountFromNavigator();
    RecomputeColumns();
    InvalidateHeaderStrip();
    InvalidateAll(true);
    return selectedWent;
}

// Moves the rows theFirst to theLast by theDelta rows, downwards when positive. The strip left
// free is not repainted here on the copying path; RowsInserted and RowsRemoved invalidate it.
void zBrowserGrid::ScrollRows(int32_t theFirst, int32_t theLast, int32_t theDelta)
{
    if (theLast < theFirst || theDelta == 0)
        return;
    const cRect band(0, GetRowPosition(theFirst), GetColumnCount() * GetColumnWidth(), GetRowPosition(theLast + 1));
    if (CanCopyPixels()) {
        ScrollRect(band, 0, theDelta * GetRowHeight());
        return;
    }
    // When pixels cannot be copied, the old and the new place are redrawn together. With rows 20
    // high, rows 3 to 5 and a delta of 2, the band 60 to 120 moves to 100 to 160 and the area 60
    // to 160 is invalidated.
    const int32_t top = std::min(band.GetTop(), band.GetTop() + theDelta * GetRowHeight());
    const int32_t bottom = std::max(band.GetBottom(), band.GetBottom() + theDelta * GetRowHeight());
    Invalidate(cRect(band.GetLeft(), top, band.GetRight(), bottom), true);
}

// Runs after the navigator has the new rows, but measures the screen by the saved count. With 10
// rows fitting from row 0 and 3 rows inserted at 4, the rows from 4 on move down by 3 and rows 4
// to 6 are redrawn.
void zBrowserGrid::RowsInserted(int32_t theFirst, int32_t theCount)
{
    if (theFirst < 0 || theCount <= 0)
        return;
    int32_t first = 0;
    int32_t last = 0;
    GetVisibleRows(&first, &last);
    const int32_t fit = std::max(1, GetClientRect().GetHeight() / GetRowHeight());
    if (theFirst < first || theFirst > first + fit)
        return;
    // A row appended behind the last one has theFirst above last; the maximum keeps the band at
    // one row instead of an empty range.
    ScrollRows(theFirst, std::max(last, theFirst), theCount);
    // New rows below the view need no redraw, so a large insertion is cut at the bottom of the
    // view.
    const int32_t lastNew = std::min(theFirst + theCount - 1, first + fit);
    Invalidate(cRect(0, GetRowPosition(theFirst), std::max(GetRowWidth(), GetVisibleRect().GetRight()), GetRowPosition(lastNew + 1)), true);
}

void zBrowserGrid::RowsRemoved(int32_t theFirst, int32_t theCount)
{
    if (theFirst < 0 || theCount <= 0)
        return;
    int32_t first = 0;
    int32_t last = 0;
    GetVisibleRows(&first, &last);
    if (theFirst + theCount <= first || theFirst > last)
        return;
    // When the removed block reaches past the last visible row, nothing below it can be moved up,
    // so the rest of the view is redrawn.
    if (theFirst + theCount > last) {
        InvalidateTo(theFirst, true);
        return;
    }
    // With rows 0 to 9 visible and 2 removed at 3, rows 5 to 9 move up by 2, and the area from row
    // 8 down is redrawn.
    ScrollRows(theFirst + theCount, last, -theCount);
    InvalidateTo(last - theCount + 1, true);
}

// -- the service

void zBrowserGrid::RequestFromService(const zOID& theItem, int16_t theCount, zWaiter** theWaiter)
{
    zWaiter* waiter = nullptr;
    if (IsConnected() && !theItem.IsNull()) {
        if (theItem == myFolder && myViewer)
            waiter = myViewer->FindWaiterFor(theItem);
        if (!waiter) {
            zItemLocker locker(theItem);
            if (auto* item = locker.GetPtrAs<zItem>()) {
                waiter = item->Replicate(kFolderLoadFlags, static_cast<uint16_t>(theCount), kRequestPriority);
                if (waiter && myViewer)
                    myViewer->KeepWaiter(waiter);
            }
        }
        if (waiter)
            waiter->AddBureaucratNotifyee(this, kCmdWaiterDone, 3);
    }
    if (theWaiter)
        *theWaiter = waiter;
    // With no connection, a null id or no waiter, no notice will follow, so the end of loading is
    // announced here; whoever waits for it would otherwise go on waiting.
    if (!waiter)
        SendSelf(kCmdLoadEnded);
}

bool zBrowserGrid::RequestzOID(const zOID& theItem, int16_t theCount)
{
    zWaiter* waiter = nullptr;
    RequestFromService(theItem, theCount, &waiter);
    // True means that a request is under way, new or shared, not that anything has arrived.
    return waiter != nullptr;
}

// Asks again for the expanded rows and the folder, then for the content of the selected items, and
// closes the tree. The collapse has to come last, because the first loop chooses its rows by their
// expanded state.
void zBrowserGrid::RefreshGrid(bool theShift)
{
    if (!myNavigator)
        return;
    // Shift adds the bit 0x1000 to both sets of flags: 0x2000 becomes 0x3000.
    const uint16_t high = theShift ? 0x3000 : 0x2000;
    const uint16_t flags = kRefreshFlags | high;
    const uint16_t contentFlags = kRefreshContentFlags | high;
    const auto replicate = [&](const zOID& theItem, uint16_t theFlags, bool theNotify) {
        if (!IsConnected())
            return;
        zItemLocker locker(theItem);
        auto* item = locker.GetPtrAs<zItem>();
        zWaiter* waiter = item ? item->Replicate(theFlags, 1, kRequestPriority) : nullptr;
        if (!waiter)
            return;
        if (myViewer)
            myViewer->KeepWaiter(waiter);
        // Only the list requests report back; the grid is not notified for the content of the
        // selected rows.
        if (theNotify)
            waiter->AddBureaucratNotifyee(this, kCmdWaiterDone, 3);
    };
    // The loops run over copies, so a change to the navigator's lists during a request cannot
    // invalidate the iteration.
    for (zBrowserRow* row : std::vector<zBrowserRow*>(myNavigator->GetRows()))
        if (row->GetExpansionState() == zBrowserRow::kExpanded)
            replicate(row->GetzOID(), flags, true);
    replicate(myFolder, flags, true);
    for (zBrowserRow* row : std::vector<zBrowserRow*>(myNavigator->GetSelection()))
        if (row->HasItem())
            replicate(row->GetzOID(), contentFlags, false);
    CollapseAllRows();
}

void zBrowserGrid::OnWaiterDone(zWaiter& theWaiter)
{
    auto* replicate = dynamic_cast<zReplicateWaiter*>(&theWaiter);
    // A replicate waiter names the item that was asked for; for other waiters the id that arrived
    // is used.
    const zOID item = replicate ? replicate->GetItem() : theWaiter.GetArrivedzOID();
    if (!item.IsNull() && myNavigator) {
        RepaintItem(item);
        myNavigator->NoteRowChanged(myNavigator->FindRowByzOID(item));
    }
    zServiceMessage* answer = theWaiter.GetAnswer();
    if (auto* list = dynamic_cast<zListResponse*>(answer)) {
        // An answer about another list of the same folder does not belong to these rows. Removals
        // go first, because the places for added rows are applied to the children that remain.
        if (list->IsSameList(GetChildListAttribute())) {
            RemoveListedRows(*list);
            AddListedRows(*list);
        }
    } else if (auto* status = dynamic_cast<zStatusResponseSM*>(answer); status && status->GetStatus() == kStatusUnavailable) {
        OnItemUnavailable(status->GetzOID(), theWaiter);
    } else if (auto* unavailable = dynamic_cast<zItemUnavailableSM*>(answer)) {
        OnItemUnavailable(unavailable->GetzOID(), theWaiter);
    }
    // A waiter can report while it is still busy, so the closing steps wait for the notice that
    // finds it finished. A nonzero status then adds the load-failed notice.
    if (!theWaiter.IsBusy()) {
        OnRequestEnded(&theWaiter);
        SendSelf(kCmdLoadEnded);
        if (theWaiter.GetStatus() != 0)
            cErrorMessage notice(kLoadFailedNotice);
    }
}

void zBrowserGrid::RemoveListedRows(const zListResponse& theAnswer)
{
    zBrowserRow* folder = myNavigator ? myNavigator->FindFolderRow(theAnswer.GetFolder()) : nullptr;
    if (!folder)
        return;
    // A contents answer replaces the whole list, so the children are reloaded here and filled in
    // by AddListedRows; other list answers name the removed ids one by one.
    if (dynamic_cast<const zListContentsSM*>(&theAnswer)) {
        ReloadRowChildren(folder);
        return;
    }
    const zSimplezOIDList& removed = theAnswer.GetRemovedIds();
    for (const zOID& id : std::vector<zOID>(removed.GetIDs().begin(), removed.GetIDs().end()))
        if (zBrowserRow* child = zBrowserNavigator::FindChildRow(folder, id))
            RemoveRow(child);
    if (removed.GetCount() != 0) {
        SetRowCountFromNavigator();
        InvalidateAll(true);
    }
}

void zBrowserGrid::AddListedRows(const zListResponse& theAnswer)
{
    zBrowserRow* folder = myNavigator ? myNavigator->FindFolderRow(theAnswer.GetFolder()) : nullptr;
    if (!folder)
        return;
    if (dynamic_cast<const zListContentsSM*>(&theAnswer)) {
        // For a full contents answer the ids are read from the stored folder, not from the
        // message. They are copied inside the inner block, so the lock is released before rows are
        // inserted.
        std::vector<zOID> listed;
        {
            zItemLocker locker(theAnswer.GetFolder());
            if (auto* item = locker.GetPtrAs<zItem>())
                listed = item->GetChildIDs();
        }
        InsertChildRows(listed, folder);
        return;
    }
    const zSimplezOIDList& added = theAnswer.GetAddedIds();
    const ListOfUSHORT& places = theAnswer.GetPositions();
    const std::vector<zOID> ids(added.GetIDs().begin(), added.GetIDs().end());
    for (size_t k = 0; k < ids.size(); ++k) {
        // Places come from the service: one counted from 1 that lies in the folder's children
        // (or just past them) is taken; a missing or impossible one appends.
        const int32_t count = folder->GetChildCount();
        // A service place of 3 becomes index 2. A place of 0, or no place at all, gives -1 and
        // appends, as does place 9 in a folder of 4 children. The child count is read for each id
        // because every insertion raises it.
        const int32_t place = k < places.GetCount() ? int32_t(places.Get(uint16_t(k))) - 1 : -1;
        if (place < 0 || place > count) {
            InsertRow(ids[k], folder, zBrowserNavigator::kLastChild, 0);
            continue;
        }
        // A row that already stands at the named place is kept, so a repeated answer does not
        // double it.
        if (place < count && folder->GetChildAt(place)->GetzOID() == ids[k])
            continue;
        InsertRow(ids[k], folder, zBrowserNavigator::kAsChildNumber, place);
    }
}

// The unavailable item is looked for among the rows of the folder the waiter had asked for; the
// same item below other folders keeps its row.
void zBrowserGrid::OnItemUnavailable(const zOID& theItem, zWaiter& theWaiter)
{
    auto* replicate = dynamic_cast<zReplicateWaiter*>(&theWaiter);
    zBrowserRow* folder = replicate && myNavigator ? myNavigator->FindFolderRow(replicate->GetItem()) : nullptr;
    if (zBrowserRow* child = zBrowserNavigator::FindChildRow(folder, theItem))
        RemoveRow(child);
}

void zBrowserGrid::OnRequestEnded(zWaiter* theWaiter)
{
    auto* waiter = dynamic_cast<zReplicateWaiter*>(theWaiter);
    if (!waiter || !myNavigator)
        return;
    const zOID folderID = waiter->GetItem();
    zBrowserRow* row = myNavigator->FindFolderRow(folderID);
    std::vector<zOID> listed;
    {
        // The folder counts as read once its request ends, through its row if it has one, else on
        // the item itself. The child ids are copied so that the lock ends before rows are removed.
        zItemLocker locker(folderID);
        auto* item = locker.GetPtrAs<zItem>();
        if (row)
            row->MarkItem(true);
        else if (item)
            item->SetRead(true);
        if (item)
            listed = item->GetChildIDs();
    }
    if (!row)
        return;
    // Clears the mark so that a later expansion may ask the service again.
    row->SetLoadRequested(false);
    // Goes backwards because RemoveRow shifts the later children. Only rows that have a null
    // holder and whose id is in the folder's list are taken out.
    for (int32_t at = row->GetChildCount() - 1; at >= 0; --at) {
        zBrowserRow* child = row->GetChildAt(at);
        if (child && child->GetHolder().IsNull() && std::find(listed.begin(), listed.end(), child->GetzOID()) != listed.end()) {
            RemoveRow(child);
            Update();
        }
    }
}

bool zBrowserGrid::IsDiscussionTop(const zBrowserRow& theRow) const
{
    // A viewer that uses the default child-count attribute has no discussion threads, and its rows
    // expand one level at a time. Otherwise the top is a discussion folder whose parent is missing
    // or is not one.
    if (GetChildCountAttribute() == zGridRowViewer::kDefaultChildCountAttribute || !theRow.IsDiscussionFolder())
        return false;
    return !theRow.GetParent() || !theRow.GetParent()->IsDiscussionFolder();
}

// -- notices

void zBrowserGrid::OnCursorChanged(zNavigatorCursor& theCursor)
{
    if (!myNavigator)
        return;
    const auto& selection = myNavigator->GetSelection();
    // A selection change arrives in two steps. The pending notice stores the rows selected before
    // it; the second adds the rows selected now, so that both old and new ones are redrawn. With
    // row 3 selected first and row 5 after, 3 and 5 are invalidated.
    if (theCursor.IsPending()) {
        myPendingRows.assign(selection.begin(), selection.end());
        return;
    }
    myPendingRows.insert(myPendingRows.end(), selection.begin(), selection.end());
    if (!selection.empty())
        ScrollToRow(myNavigator->GetRowIndex(selection.front()));
    for (zBrowserRow* row : myPendingRows)
        InvalidateRow(myNavigator->GetRowIndex(row));
    myPendingRows.clear();
}

int32_t zBrowserGrid::OnNavigatorUpdated(zNavigatorCursor& theCursor)
{
    if (!myNavigator)
        return -1;
    const int32_t index = myNavigator->IndexOfzOID(theCursor.GetCurrentzOID());
    if (index < 0)
        return -1;
    // The row stays in the tree and is only marked; ExpandRow takes the mark off again. The result
    // is the row's index, or -1 when the current item has no row.
    myNavigator->GetRowAt(index)->SetRemoved(true);
    InvalidateRow(index);
    return index;
}

// Handles two kinds of notice: a plain drag object says that an item itself changed, while a
// child-list change names child, parent, neighbour and a code that tells removal (nonzero) from
// insertion (0).
void zBrowserGrid::OnChildListChanged(const cObject& theChange)
{
    const auto* drag = dynamic_cast<const zDragObject*>(&theChange);
    if (!drag || !myNavigator)
        return;
    const auto* change = dynamic_cast<const zChildListChangeObject*>(drag);
    if (!change) {
        // A child changed in the store (read, or replaced by a newer copy): its rows are drawn anew.
        RepaintItem(drag->GetFirstzOID());
        return;
    }
    const zOID& parentID = change->GetSecondzOID();
    const zOID& child = change->GetFirstzOID();
    zBrowserRow* parent = myNavigator->FindFolderRow(parentID);
    if (!parent)
        parent = myNavigator->FindRowByzOID(parentID);
    if (!parent)
        return;
    if (change->GetCode() != 0) {
        if (zBrowserRow* row = parent->FindChild(child)) {
            // The row may have been selected, so the selection is announced as changed after it
            // goes.
            RemoveRow(row);
            SendSelf(kCmdSelectionChanged);
        } else {
            // No row exists for the child, so only the parent's state can be out of date. When the
            // stored child count is 0, its expansion is set back to undecided.
            uint16_t count = 0;
            if (parent->HasItem()) {
                zItemLocker locker(parent->GetzOID());
                if (auto* item = locker.GetPtrAs<zItem>())
                    count = item->GetAttribute(myNavigator->GetChildCountAttribute()).GetUShort();
            }
            if (count == 0)
                parent->SetExpansionState(zBrowserRow::kUndecided);
        }
    } else {
        // The neighbour gives the place: null means first, kEndPositionzOID last, and a known row
        // the place after it, so a neighbour at index 2 gives 3. An unknown neighbour appends, but
        // only when the parent has its child list; otherwise no row is made.
        const zOID& neighbour = change->GetThirdzOID();
        if (neighbour.IsNull())
            InsertRow(child, parent, zBrowserNavigator::kFirstChild, 0);
        else if (neighbour == kEndPositionzOID)
            InsertRow(child, parent, zBrowserNavigator::kAsChildNumber, parent->GetChildCount());
        else if (zBrowserRow* after = parent->FindChild(neighbour))
            InsertRow(child, parent, zBrowserNavigator::kAsChildNumber, parent->GetIndexOfChild(after) + 1);
        else if (parent->HasChildList())
            InsertRow(child, parent, zBrowserNavigator::kAsChildNumber, parent->GetChildCount());
    }
    RepaintItem(child);
}

// -- selection

void zBrowserGrid::ClearGridSelection()
{
    if (!myNavigator)
        return;
    // A copy, because ClearSelection empties the navigator's list before the rows can be
    // invalidated.
    const std::vector<zBrowserRow*> selected = myNavigator->GetSelection();
    myNavigator->ClearSelection();
    for (zBrowserRow* row : selected)
        InvalidateRow(myNavigator->GetRowIndex(row));
}

void zBrowserGrid::SelectOnly(zBrowserRow* theRow, bool theNotify)
{
    if (!myNavigator || !theRow)
        return;
    const int32_t index = myNavigator->GetRowIndex(theRow);
    // A row that is already selected leaves the rest of the selection untouched, so pressing one
    // of several selected rows does not reduce them to one. The notice below is sent in either
    // case.
    if (!theRow->IsSelected()) {
        // The browser above clears the selection; without one the grid does.
        if (SendSelf(kCmdClearSelection) == 0)
            ClearGridSelection();
        myNavigator->SelectRow(theRow);
        InvalidateRow(index);
    }
    if (theNotify)
        SendSelf(kCmdSelectionChanged);
}

// Does nothing in this class, so its Shift selections leave the selected rows as they were.
void zBrowserGrid::ExtendSelection(zBrowserRow*, bool) {}

void zBrowserGrid::ToggleSelection(zBrowserRow* theRow, bool theNotify)
{
    if (!myNavigator || !theRow)
        return;
    const int32_t index = myNavigator->GetRowIndex(theRow);
    if (theRow->IsSelected()) {
        myNavigator->DeselectRow(theRow);
    } else {
        // In screen order: after the nearest selected row above, else first.
        zBrowserRow* anchor = nullptr;
        // The order matters because MoveSelection takes the front and back of the selection as its
        // highest and lowest row. With rows 2 and 5 selected, toggling 4 finds 2 as anchor and
        // gives 2, 4, 5.
        for (int32_t at = index - 1; at >= 0 && !anchor; --at)
            if (zBrowserRow* above = myNavigator->GetRowAt(at); above->IsSelected())
                anchor = above;
        if (anchor)
            myNavigator->SelectRowAfter(anchor, theRow);
        else
            myNavigator->SelectRowAt(0, theRow);
    }
    InvalidateRow(index);
    if (theNotify)
        SendSelf(kCmdSelectionChanged);
}

void zBrowserGrid::MoveSelection(bool theShift, bool theUp)
{
    if (!myNavigator || myNavigator->GetRowCount() == 0)
        return;
    const auto& selection = myNavigator->GetSelection();
    zBrowserRow* target = nullptr;
    if (selection.empty()) {
        // With nothing selected, moving up begins at the last row and moving down at the first.
        target = myNavigator->GetRowAt(theUp ? myNavigator->GetRowCount() - 1 : 0);
    } else {
        zBrowserRow* start = theUp ? selection.front() : selection.back();
        target = start;
        const int32_t step = theUp ? -1 : 1;
        // Rows without an item are skipped. If none with an item follows, target stays the
        // starting row, so at either end the selection does not wrap round.
        for (int32_t at = myNavigator->GetRowIndex(start) + step; at >= 0 && at < myNavigator->GetRowCount(); at += step)
            if (zBrowserRow* row = myNavigator->GetRowAt(at); row->HasItem()) {
                target = row;
                break;
            }
    }
    if (theShift)
        ExtendSelection(target, true);
    else
        SelectOnly(target, true);
    ScrollToRow(myNavigator->GetRowIndex(target));
}

void zBrowserGrid::SelectEnd(bool theShift, bool theFirst)
{
    // The scroll command runs first, even when there is no row to select.
    HandleCommand(theFirst ? kCmdFirstRow : kCmdLastRow, nullptr, 1);
    if (!myNavigator || myNavigator->GetRowCount() == 0)
        return;
    zBrowserRow* row = myNavigator->GetRowAt(theFirst ? 0 : myNavigator->GetRowCount() - 1);
    if (theShift)
        ExtendSelection(row, true);
    else
        SelectOnly(row, true);
}

// Carries out what the viewer's hit test decided; the row may be gone or moved afterwards, so
// callers should not rely on its index. Unlisted actions do nothing.
void zBrowserGrid::OnRowHit(zBrowserRow* theRow, uint16_t theAction, uint16_t)
{
    switch (theAction) {
    case zGridRowViewer::kExpand: ExpandRow(theRow); break;
    case zGridRowViewer::kCollapse: CollapseRow(theRow); break;
    case zGridRowViewer::kSelectOnly: SelectOnly(theRow, true); break;
    case zGridRowViewer::kExtend: ExtendSelection(theRow, true); break;
    case zGridRowViewer::kToggle: ToggleSelection(theRow, true); break;
    default: break;
    }
}

void zBrowserGrid::ShowItemCount(bool theShift, bool, uint16_t theKey)
{
    // Only F11 acts, and only when the Browser entry under QA in the application profile is
    // nonzero. F12 comes here as well and has no effect.
    if (theKey != VK_F11 || ReadAppProfileInt("QA", "Browser", 0) == 0 || !myNavigator)
        return;
    const std::vector<zBrowserRow*> rows = theShift ? myNavigator->GetSelection() : myNavigator->GetRows();
    const std::string text = std::to_string(rows.size()) + " item(s)";
    if (ShowMessage(text, "Browser QA", MB_OKCANCEL) != IDOK)
        return;
    for (zBrowserRow* row : rows) {
        if (!row->HasItem())
            continue;
        // The title is copied under the lock, which ends before the message box waits for the
        // user. Cancel at any box ends the list.
        cDynString title;
        {
            zItemLocker locker(row->GetzOID());
            if (auto* item = locker.GetPtrAs<zItem>())
                title = item->GetTitle();
        }
        if (ShowMessage(title.View(), "Browser QA", MB_OKCANCEL) != IDOK)
            return;
    }
}

// GetKeyState sets the high bit while the key is down, which makes its signed 16-bit result
// negative.
bool zBrowserGrid::IsShiftDown() { return GetKeyState(VK_SHIFT) < 0; }

bool zBrowserGrid::IsControlDown() { return GetKeyState(VK_CONTROL) < 0; }

// -- commands, keys and the mouse

int zBrowserGrid::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdWaiterDone:
        if (auto* waiter = dynamic_cast<zWaiter*>(theArgument))
            OnWaiterDone(*waiter);
        return 1;
    case kCmdCursorMoved:
        if (auto* cursor = dynamic_cast<zNavigatorCursor*>(theArgument))
            OnCursorChanged(*cursor);
        return 1;
    case kCmdCursorUpdated:
        if (auto* cursor = dynamic_cast<zNavigatorCursor*>(theArgument))
            OnNavigatorUpdated(*cursor);
        return 1;
    // The other cursors of the navigator are told first, under this grid's own cursor number; the
    // command then goes on to the base class rather than ending here.
    case kCmdSelectionChanged:
        if (myNavigator)
            myNavigator->NotifyOtherCursors(myCursor);
        return cGridPane::HandleCommand(theCommand, theArgument, theWord);
    case kCmdIgnored:
        return 1;
    case kCmdChildListChanged:
        if (theArgument)
            OnChildListChanged(*theArgument);
        return 1;
    case kCmdRefresh:
        RefreshGrid(IsShiftDown());
        return 1;
    default:
        return cGridPane::HandleCommand(theCommand, theArgument, theWord);
    }
}

void zBrowserGrid::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    cGridPane::UpdateCommandState(theStatus, theWord);
    // Set after the base call, so refresh is enabled whatever the base class decided.
    theStatus.Enable(kCmdRefresh);
}

int zBrowserGrid::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    const bool shift = IsShiftDown();
    const bool hasSelection = myNavigator && !myNavigator->GetSelection().empty();
    switch (theKey) {
    case VK_UP:
    case VK_DOWN:
        MoveSelection(shift, theKey == VK_UP);
        return 1;
    case VK_HOME:
    case VK_END:
        SelectEnd(shift, theKey == VK_HOME);
        return 1;
    // Return and Delete count as handled even without a selection, so they do not reach the base
    // class.
    case VK_RETURN:
        if (hasSelection)
            SendSelf(kCmdOpen);
        return 1;
    case VK_DELETE:
        if (hasSelection)
            SendSelf(kCmdDelete);
        return 1;
    case VK_F9:
        RefreshGrid(shift);
        return 1;
    case VK_F11:
    case VK_F12:
        ShowItemCount(shift, IsControlDown(), theKey);
        return 1;
    default:
        return cGridPane::HandleKey(theKey, theRepeat, theFlags);
    }
}

int zBrowserGrid::HandleRowPress(const cPoint& thePoint, uint16_t theFlags, uint16_t* theDragFlag)
{
    myLastMouseKeys = theFlags;
    int32_t column = 0;
    int32_t index = 0;
    // The last grid row is the blank one, so a press on it counts as a press on empty space: with
    // a count of 13, index 12 is empty. The browser above is asked to clear the selection, and the
    // grid does it only if nobody answers.
    if (!HitTest(thePoint, &column, &index) || index >= GetRowCount() - 1) {
        if (ClearsSelectionOnEmptyClick())
            if (SendSelf(kCmdClearSelection) == 0)
                ClearGridSelection();
        return 0;
    }
    zBrowserRow* row = myNavigator ? myNavigator->GetRowAt(index) : nullptr;
    if (!row || !myViewer)
        return 0;
    uint16_t action = zGridRowViewer::kNoAction;
    // This is the value the caller receives unless the hit test changes it. theDragFlag is written
    // only when a row was hit, so the caller must set it beforehand.
    uint16_t drag = 2;
    myViewer->HitTestRow(*row, GetCellRect(0, index), thePoint, theFlags ? theFlags : myLastMouseKeys, &action, &drag);
    OnRowHit(row, action, drag);
    if (theDragFlag)
        *theDragFlag = drag;
    return 1;
}

int zBrowserGrid::OnMouseDown(const cPoint& thePoint, uint16_t theFlags)
{
    // The row is handled before the base class sees the press, so the selection is already up to
    // date by then; the base call follows whether or not a row was hit.
    HandleRowPress(thePoint, theFlags, nullptr);
    return cGridPane::OnMouseDown(thePoint, theFlags);
}
