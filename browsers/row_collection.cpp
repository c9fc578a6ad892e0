/*
 * Draws and hit-tests browser rows through templates: a collection picks one of its zVWRow
 * subviewers for a row, and that template hands the work to its cells. The choice goes by the
 * item's class, or by its type number when a template names no class, and is kept in the row so
 * that later calls skip the search. The header variant adds a pane of its own and announces itself
 * when updated.
 */
#include "browsers/row_collection.h"

#include "browsers/browser_keys_p.h"
#include "platform/ui/bitmap.h"
#include "browsers/browser_row.h"
#include "browsers/cell_viewer.h"
#include "browsers/column_header.h"
#include "items/attribute_ids.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "platform/core/dyn_string.h"
#include "platform/ui/pane.h"

#include <algorithm>

using namespace zBrowserKeys;

// -- zVWRowCollection

void zVWRowCollection::ConstructPane()
{
    uint16_t childList = aidChildren;
    GetInheritedUShortOrDefault(zBDKey(kCHILDLISTATTRIBUTE), childList, aidChildren);
    myRowItemAttribute = childList == aidChildren ? aidRealzOID : aidTheZOID;
}

zVWRow* zVWRowCollection::GetRowTemplate(zBrowserRow& theRow)
{
    if (auto* held = dynamic_cast<zVWRow*>(theRow.GetTemplate()))
        return held;
    // An empty root has no item to match, so the first subviewer serves. If that is not a zVWRow,
    // nothing is stored and the next call tries again.
    if (theRow.IsEmptyRoot()) {
        auto* first = dynamic_cast<zVWRow*>(GetSubviewerAt(0));
        if (first)
            theRow.SetTemplate(first, first->HasKnob());
        return first;
    }
    // The row's item as the child list names it: through its Real zOID, or its own id.
    zOID shown;
    if (theRow.HasItem()) {
        zItemLocker locker(theRow.GetzOID());
        if (auto* item = locker.GetPtrAs<zItem>())
            if (const auto* id = item->GetAttribute(myRowItemAttribute).GetPointer<zOID>())
                shown = *id;
    }
    zItemLocker shownLocker(shown);
    // When the row has no item or the attribute is missing, the id stays null; without an item
    // here, only the zItem fallback can be chosen.
    const zItem* item = shownLocker.GetPtrAs<zItem>();
    zVWRow* chosen = nullptr;
    zVWRow* fallback = nullptr;
    for (int32_t i = 0; i < GetSubviewerCount() && !chosen; ++i) {
        auto* candidate = dynamic_cast<zVWRow*>(GetSubviewerAt(i));
        if (!candidate)
            continue;
        // One template without a class name moves the whole choice to item types, unless an
        // earlier template has already matched and ended the loop.
        std::unique_ptr<cDynString> className;
        if (!candidate->GetString(zBDKey(kITEMCLASSPROP), className) || !className)
            return FindTemplateByItemType(theRow);
        if (className->View() == "zItem")
            fallback = candidate;
        // The first template whose class the item is a kind of wins, so a derived class must stand
        // before its base to be reached.
        if (item && item->IsKindOf(std::string(className->View()).c_str()))
            chosen = candidate;
    }
    if (!chosen)
        chosen = fallback;
    if (chosen)
        theRow.SetTemplate(chosen, chosen->HasKnob());
    return chosen;
}

zVWRow* zVWRowCollection::FindTemplateByItemType(zBrowserRow& theRow)
{
    // Stays 0 when the item cannot be read; a template of type 0 would then match, otherwise the
    // itItem one serves.
    uint16_t type = 0;
    if (theRow.HasItem()) {
        zItemLocker locker(theRow.GetzOID());
        if (auto* item = locker.GetPtrAs<zItem>())
            type = item->GetAttribute(aidType).GetUShort();
    }
    zVWRow* chosen = nullptr;
    zVWRow* fallback = nullptr;
    for (int32_t i = 0; i < GetSubviewerCount() && !chosen; ++i) {
        auto* candidate = dynamic_cast<zVWRow*>(GetSubviewerAt(i));
        uint16_t itemType = 0;
        if (!candidate || !candidate->GetUShort(zBDKey(kITEMTYPEPROP), itemType))
            continue;
        // An exact match ends the loop, while a later itItem template replaces an earlier one as
        // fallback.
        if (itemType == type)
            chosen = candidate;
        else if (itemType == itItem)
            fallback = candidate;
    }
    if (!chosen)
        chosen = fallback;
    if (chosen)
        theRow.SetTemplate(chosen, chosen->HasKnob());
    return chosen;
}

void zVWRowCollection::DrawRow(cDeviceContext& theDC, zBrowserRow& theRow, const cRect& theRect)
{
    // Leaving before GetRowTemplate also keeps a row from storing a template too early.
    if (!IsState(VW_PANE_CONSTRUCTED_STATE))
        return;
    if (zVWRow* row = GetRowTemplate(theRow))
        row->DrawRow(theDC, theRow, theRect);
}

void zVWRowCollection::HitTestRow(zBrowserRow& theRow, const cRect& theRect, const cPoint& thePoint, uint16_t theFlags,
                                  uint16_t* theAction, uint16_t* theDragFlag)
{
    if (zVWRow* row = GetRowTemplate(theRow))
        row->HitTestRow(theRow, theRect, thePoint, theFlags, theAction, theDragFlag);
}

int32_t zVWRowCollection::GetRowWidth()
{
    uint16_t widest = 0;
    // GetWidth has already cut its result to 16 bits, so this cast loses nothing and only gives
    // std::max two equal types.
    for (int32_t i = 0; i < GetSubviewerCount(); ++i)
        if (auto* row = dynamic_cast<zVWRow*>(GetSubviewerAt(i)))
            widest = std::max(widest, uint16_t(row->GetWidth()));
    return widest;
}

int32_t zVWRowCollection::GetRowHeight()
{
    uint16_t height = 16;
    GetUShortOrDefault(zBDKey(kROWHEIGHT), height, 16);
    return height;
}

// -- zVWRow

int zVWRow::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // HasKnob is read when a row gets its template, so this notice has to arrive before then.
    if (theCommand == kCmdKnobBuilt) {
        myHasKnob = true;
        return 1;
    }
    return zVWView::HandleCommand(theCommand, theArgument, theWord);
}

zVWCell* zVWRow::GetCellAt(int32_t theIndex) const
{
    return dynamic_cast<zVWCell*>(GetSubviewerAt(theIndex));
}

void zVWRow::DrawRow(cDeviceContext& theDC, zBrowserRow& theRow, const cRect& theRect)
{
    for (int32_t i = 0; i < GetSubviewerCount(); ++i)
        if (zVWCell* cell = GetCellAt(i))
            cell->Draw(theDC, theRow, theRect);
}

void zVWRow::HitTestRow(zBrowserRow& theRow, const cRect& theRect, const cPoint& thePoint, uint16_t theFlags,
                        uint16_t* theAction, uint16_t* theDragFlag)
{
    for (int32_t i = 0; i < GetSubviewerCount(); ++i) {
        zVWCell* cell = GetCellAt(i);
        if (!cell)
            continue;
        // The rectangle depends on the row's level, so the same point can fall in different cells
        // on rows of different depth.
        const cRect rect = cell->ComputeCellRect(theRect, theRow.GetLevel());
        if (!rect.Contains(thePoint))
            continue;
        if (cell->HitTest(theRow, theFlags, theAction, theDragFlag))
            if (cPane* pane = FindPane())
                pane->Invalidate(rect, true);
    }
}

int32_t zVWRow::GetWidth()
{
    int32_t widest = 0;
    // Measured from an empty rectangle, a cell's right edge is its extent: edges at 120 and 300
    // give 300, and no cells give 0.
    for (int32_t i = 0; i < GetSubviewerCount(); ++i)
        if (zVWCell* cell = GetCellAt(i))
            widest = std::max(widest, cell->ComputeCellRect(cRect(), int16_t(cell->GetTrackedLevel())).GetRight());
    return uint16_t(widest);
}

// -- zVWColumnHeader

void zVWColumnHeader::ConstructPane()
{
    zVWRowCollection::ConstructPane();
    Placement placement;
    int32_t height = 0, width = 0;
    GetGeometryParams(placement, height, width);
    // The pane is set before the constructed state, because DrawRow starts working as soon as that
    // state is on.
    SetPane(std::make_unique<zColumnHeader>(placement.myEnclosingPane, this, this, placement.ToGeometry(width, height)));
    SetState(VW_PANE_CONSTRUCTED_STATE, true);
}

void zVWColumnHeader::Update()
{
    zVWCollection::Update();
    // The header passes itself as the argument, so a receiver can fetch the pane with
    // GetHeaderPane.
    HandleCommand(kCmdHeaderBuilt, this, 1);
    zVWView::Update();
}

zColumnHeader* zVWColumnHeader::GetHeaderPane() const
{
    return dynamic_cast<zColumnHeader*>(GetOwnPane());
}
